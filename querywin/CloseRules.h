#pragma once
// The rules by which a query window refuses, questions or allows a close request.
#include <string>

namespace kv::closerules {

struct State {
  bool connected = false;  // the window is not marked disconnected
  bool executing = false;
  bool findInFilesRunning = false;
  bool cancelPending = false;
  bool canceled = false;
  // The cancel has waited past the time the server takes to answer one.
  bool cancelUnanswered = false;
  // The user agreed to leave a cancel the server does not answer: the window closes without
  // waiting for it.
  bool leaveWithoutWaiting = false;
};

enum class Prompt {
  None,
  CancelInProgress,        // information
  AskLeaveWithoutWaiting,  // yes/no/cancel: yes closes now, no once the cancel has ended
  AskCancelRun,            // yes/no: yes cancels the batch (publishing included)
  AskStopFindInFiles,      // yes/no: yes stops the search
};

// What the window says before it decides (the first rule that applies).
Prompt PromptFor(const State& s);

// Whether the close may go on (to the commit prompt and the close itself), judged on the
// state after the prompt was answered. A "yes" to the cancel question never closes in the
// same attempt; a "yes" to leaving an unanswered cancel does.
bool MayProceed(const State& s);

std::string PromptText(Prompt p);

}  // namespace kv::closerules
