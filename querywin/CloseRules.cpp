/*
 * Decides, from a snapshot of the window's state, what to say to a close request and whether the
 * close goes on. PromptFor picks the message and PromptText words it; MayProceed is asked
 * afterwards with the state as the answer left it. Nothing is kept between the calls, so the
 * caller must pass fresh flags each time.
 */
#include "querywin/CloseRules.h"

namespace kv::closerules {

Prompt PromptFor(const State& s) {
  if (s.executing && !s.findInFilesRunning && s.cancelPending && s.connected)
    return s.cancelUnanswered ? Prompt::AskLeaveWithoutWaiting : Prompt::CancelInProgress;
  // The rule above leaves out searches, so a running search that is not yet canceled lands here
  // even with a cancel pending; `executing` then picks the question.
  if ((s.executing && !s.cancelPending && s.connected) || (s.findInFilesRunning && !s.canceled))
    return s.executing ? Prompt::AskCancelRun : Prompt::AskStopFindInFiles;
  return Prompt::None;
}

bool MayProceed(const State& s) {
  if (!s.connected) return true;
  if (s.leaveWithoutWaiting && !s.findInFilesRunning) return true;
  // In a connected window `canceled` blocks on its own, even when nothing runs any more, until the
  // flag is cleared.
  return !(s.executing || s.findInFilesRunning || s.cancelPending || s.canceled);
}

std::string PromptText(Prompt p) {
  switch (p) {
    case Prompt::CancelInProgress:
      return "The requested operation cannot be completed while an attempt to cancel a query "
             "batch is in progress.";
    case Prompt::AskLeaveWithoutWaiting:
      return "The server does not answer the attempt to cancel the query batch.\n\nDo you want to "
             "close without waiting for it? Yes closes now and leaves the query batch to end on "
             "its own; No closes once the cancel has ended.";
    case Prompt::AskCancelRun:
      return "The requested operation cannot be completed while a query batch is running. Do "
             "you want to cancel the query batch?";
    case Prompt::AskStopFindInFiles:
      return "The requested operation cannot be completed while a Find in Files operation is in "
             "progress. Do you want to stop the Find in Files operation?";
    case Prompt::None:
      break;
  }
  return {};
}

}  // namespace kv::closerules
