// The query window's Arrange commands (its Window menu and its Quick Windows drop-down): the
// windows in one state (running, canceled, with pending transactions, with Find in Files
// results, connected, disconnected) are brought forward by the main frame, which walks its list
// of windows.
#include <wx/utils.h>

#include "common/WindowQueries.h"
#include "common/ui/CommandState.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/QueryWindowIds.h"

namespace {

struct ArrangeCommand {
  int id;
  WindowConditions condition;
};

WindowConditions Only(bool WindowConditions::*flag) {
  WindowConditions c;
  c.*flag = true;
  return c;
}

const std::vector<ArrangeCommand>& ArrangeCommands() {
  static const std::vector<ArrangeCommand> commands = {
      {qwid::kArrangeRunningQueries, Only(&WindowConditions::executing)},
      {qwid::kArrangeCanceledQueries, Only(&WindowConditions::canceled)},
      {qwid::kArrangePendingTransactions, Only(&WindowConditions::pendingTransaction)},
      {qwid::kArrangeFindInFilesResults, Only(&WindowConditions::findInFilesResults)},
      {qwid::kArrangeConnected, Only(&WindowConditions::connected)},
      {qwid::kArrangeDisconnected, Only(&WindowConditions::disconnected)},
  };
  return commands;
}

}  // namespace

void CChildFrame::BindArrangeCommands() {
  auto arranger = [this]() -> IWindowArranger* { return dynamic_cast<IWindowArranger*>(m_pMainFrame); };
  Bind(wxEVT_MENU, [arranger](wxCommandEvent&) {
    wxBusyCursor wait;
    if (IWindowArranger* a = arranger()) QuickArrangeAllWindows(*a);
  }, qwid::kArrangeAll);
  Bind(wxEVT_UPDATE_UI, [arranger](wxUpdateUIEvent& e) { e.Enable(arranger() != nullptr); }, qwid::kArrangeAll);
  for (const ArrangeCommand& c : ArrangeCommands()) {
    const WindowConditions condition = c.condition;
    Bind(wxEVT_MENU, [arranger, condition](wxCommandEvent&) {
      wxBusyCursor wait;
      if (IWindowArranger* a = arranger()) QuickArrangeWindows(*a, condition, true);
    }, c.id);
    // Offered when this window, or any other, is in the state.
    Bind(wxEVT_UPDATE_UI, [this, arranger, condition](wxUpdateUIEvent& e) {
      if (arranger() == nullptr) {
        e.Enable(false);
        return;
      }
      if (QueryWindowMatches(*this, condition)) {
        e.Enable(true);
        return;
      }
      std::vector<IQueryWindowState*> states;
      for (IQueryWindow* w : m_pMainFrame->QueryWindows())
        if (CChildFrame* f = w->GetChildFrame()) states.push_back(f);
      e.Enable(AnyChildFrameMatches(states, condition));
    }, c.id);
  }
}
