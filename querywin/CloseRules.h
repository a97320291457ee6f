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
};

enum class Prompt {
  None,
  CancelInProgress,   // information
  AskCancelRun,       // yes/no: yes cancels the batch (publishing included)
  AskStopFindInFiles, // yes/no: yes stops the search
};

// What the window says before it decides (the first rule that applies).
Prompt PromptFor(const State& s);

// Whether the close may go on (to the commit prompt and the close itself), judged on the
// state after the prompt was answered. A "yes" above never closes in the same attempt.
bool MayProceed(const State& s);

std::string PromptText(Prompt p);

}  // namespace kv::closerules
