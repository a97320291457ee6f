/*
 * Lists the open query windows in tab order and runs commands on the rows the user selects. The
 * constructor builds the controls, fills the list and binds buttons, menu entries and list events
 * to shared handlers, so a button and its menu entry run the same code. Each row stores a raw
 * window pointer, which the handlers check against the main frame's live windows before using it.
 * Refilling drops the selection, so FillList is followed by SelectActiveWindow and then
 * UpdateButtons, whose enabling follows the number of selected rows.
 */
#include "app/ui/WindowsDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

#include "app/ui/MainFrame.h"
#include "querywin/WindowMenuLabels.h"
#include "common/ui/ControlHelpers.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/KorvaneDoc.h"

CWindowsDlg::CWindowsDlg(CMainFrame* frame)
    : wxDialog(frame, wxID_ANY, "Windows", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_pMainFrame(frame) {
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(new wxStaticText(this, wxID_ANY, "Select &window(s):"), 0, wxBOTTOM, 4);
  m_list = new wxListCtrl(this, kList, wxDefaultPosition, wxSize(460, 260), wxLC_REPORT);
  left->Add(m_list, 1, wxEXPAND);
  top->Add(left, 1, wxEXPAND | wxALL, 10);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  const std::pair<int, const char*> texts[] = {
      {kActivate, "&Activate"},           {kSave, "&Save"},          {kCloseWindows, "Cl&ose Window(s)"},
      {kCascade, "&Cascade"},             {kTileHorizontally, "Tile &Horizontally"},
      {kTileVertically, "&Tile Vertically"}, {kMinimize, "&Minimize"}, {wxID_OK, "Close"}};
  for (const auto& [id, text] : texts) buttons->Add(new wxButton(this, id, text), 0, wxEXPAND | wxBOTTOM, 4);
  top->Add(buttons, 0, wxTOP | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);
  // There is no Cancel button, so Escape is tied to the Close button, which carries wxID_OK.
  SetEscapeId(wxID_OK);

  // Two columns sharing the list's width 60 to 40.
  const int width = m_list->GetClientSize().x;
  // Multiplying before dividing keeps the integer maths exact to the pixel: a client width of 457
  // gives 274 and 182, so rounding can leave a pixel unused but never makes the columns wider than
  // the list.
  m_list->AppendColumn("Data Source", wxLIST_FORMAT_LEFT, width * 60 / 100);
  m_list->AppendColumn("File name", wxLIST_FORMAT_LEFT, width * 40 / 100);

  // The columns must exist before rows are added. The selection handlers are not bound yet, so the
  // button states are set by an explicit call.
  FillList();
  SelectActiveWindow();
  UpdateButtons();
  // Selection and keyboard focus are separate states in a list control; the focus is put on the
  // selected row so that arrow keys start there. Without a selected row the result is -1 and
  // nothing is scrolled.
  const long first = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (first >= 0) {
    m_list->SetItemState(first, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    m_list->EnsureVisible(first);
  }
  m_list->SetFocus();
  CentreOnParent();

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnActivate(); }, kActivate);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSave(); }, kSave);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCloseWindows(); }, kCloseWindows);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnArrange(0); }, kCascade);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnArrange(1); }, kTileHorizontally);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnArrange(2); }, kTileVertically);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnActivate(); }, kMenuActivate);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSave(); }, kMenuSave);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCloseWindows(); }, kMenuClose);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnArrange(0); }, kMenuCascade);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnArrange(1); }, kMenuTileHorizontally);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnArrange(2); }, kMenuTileVertically);
  // Skip lets the control's own handling go on. Moving a selection can raise both events, so
  // UpdateButtons may run more than once for one click; it only reads the current count, so that
  // does no harm.
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { e.Skip(); UpdateButtons(); });
  m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent& e) { e.Skip(); UpdateButtons(); });
  m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnActivate(); });
  m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { SortByColumn(e.GetColumn()); });
  Bind(wxEVT_CONTEXT_MENU, &CWindowsDlg::OnContextMenu, this);
  Bind(wxEVT_CHAR_HOOK, &CWindowsDlg::OnCharHook, this);
}

// Walks the notebook pages and looks up the query window that owns each one. A page without such a
// window, or whose window has no child frame, gets no row, so row numbers can differ from page
// numbers. A null notebook gives an empty list.
void CWindowsDlg::FillList() {
  m_list->Freeze();
  m_list->DeleteAllItems();
  // The notebook's order: the order of the tabs.
  wxAuiNotebook* book = m_pMainFrame->GetNotebook();
  for (size_t i = 0; book && i < book->GetPageCount(); ++i) {
    IQueryWindow* window = nullptr;
    for (IQueryWindow* w : m_pMainFrame->m_childFrames)
      if (w->GetFrameWindow() == book->GetPage(i)) window = w;
    CChildFrame* f = window ? window->GetChildFrame() : nullptr;
    if (f == nullptr) continue;
    std::string dataSource, fileName;
    kv::windowmenu::SplitWindowTitle(window->GetDocumentTitle().utf8_string(), window->GetDocumentPath().utf8_string(),
                                     dataSource, fileName);
    dataSource = kv::windowmenu::StateMark(f->m_bCancelPending, f->m_bExecuting) + dataSource;
    const int row = InsertListViewRow(dataSource + "|" + fileName + "|", m_list, -1, -1);
    if (row >= 0) m_list->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(window));
  }
  m_list->Thaw();
  m_list->Refresh();
}

// Also clears the other rows. Without an active window no row matches, and the list ends up with
// nothing selected.
void CWindowsDlg::SelectActiveWindow() {
  IQueryWindow* active = m_pMainFrame->GetActiveQueryWindow();
  for (long i = 0; i < m_list->GetItemCount(); ++i) {
    const bool isActive = reinterpret_cast<IQueryWindow*>(m_list->GetItemData(i)) == active;
    m_list->SetItemState(i, isActive ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
  }
}

int CWindowsDlg::GetSelectedCount() const { return m_list->GetSelectedItemCount(); }

// With one row selected Activate, Save and Close are on; with three, Activate goes off and the
// arranging buttons come on. OnContextMenu repeats these limits for its entries, so change both
// together.
void CWindowsDlg::UpdateButtons() {
  const int n = GetSelectedCount();
  auto enable = [this](int id, bool on) {
    if (wxWindow* w = FindWindow(id)) w->Enable(on);
  };
  enable(kCloseWindows, n >= 1);
  enable(kSave, n >= 1);
  enable(kCascade, n >= 2);
  enable(kTileHorizontally, n >= 2);
  enable(kTileVertically, n >= 2);
  enable(kActivate, n == 1);
  // Tabs are never minimised.
  enable(kMinimize, false);
}

std::vector<IQueryWindow*> CWindowsDlg::SelectedWindows() const {
  std::vector<IQueryWindow*> windows;
  for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
       i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    windows.push_back(reinterpret_cast<IQueryWindow*>(m_list->GetItemData(i)));
  return windows;
}

// Compares pointer values only and never dereferences the argument, so it may be called with a
// window that has already been destroyed.
bool CWindowsDlg::Exists(IQueryWindow* window) const {
  const auto& all = m_pMainFrame->m_childFrames;
  return std::find(all.begin(), all.end(), window) != all.end();
}

// Double-click and Enter reach this without passing a disabled button, hence the count check,
// which also guarantees that front() has an element. If the window is gone the dialog stays open.
void CWindowsDlg::OnActivate() {
  if (GetSelectedCount() != 1) return;
  wxBusyCursor wait;
  IQueryWindow* window = SelectedWindows().front();
  if (Exists(window)) {
    m_pMainFrame->ActivateChildFrame(window);
    EndModal(wxID_OK);
  }
  if (IQueryWindow* active = m_pMainFrame->GetActiveQueryWindow()) active->RefreshPanes();
}

// Stops at the first row whose window is gone, has no document or is not saved; rows after it are
// left alone, earlier saves stand. The row's texts are read again because saving can change the
// title and path.
void CWindowsDlg::OnSave() {
  wxBusyCursor wait;
  for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
       i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
    auto* window = reinterpret_cast<IQueryWindow*>(m_list->GetItemData(i));
    CChildFrame* f = Exists(window) ? window->GetChildFrame() : nullptr;
    if (f == nullptr || !f->m_pDocument) break;
    m_pMainFrame->ActivateChildFrame(window);
    if (!f->m_pDocument->SaveQuery()) break;
    std::string dataSource, fileName;
    kv::windowmenu::SplitWindowTitle(window->GetDocumentTitle().utf8_string(), window->GetDocumentPath().utf8_string(),
                                     dataSource, fileName);
    m_list->SetItem(i, 0, wxString::FromUTF8(dataSource));
    m_list->SetItem(i, 1, wxString::FromUTF8(fileName));
  }
  Raise();
}

void CWindowsDlg::OnCloseWindows() {
  wxBusyCursor wait;
  m_list->Freeze();
  std::vector<IQueryWindow*> selected = SelectedWindows();
  // Goes from the last selected row to the first. With A, B and C selected, C closes first; if B
  // stays open, A is never asked.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    if (!Exists(*it)) continue;
    (*it)->RequestClose();
    // Lets queued events run first, so that a close completed through them is seen by the check
    // below.
    wxTheApp->ProcessPendingEvents();
    // Still there: the user kept it (a cancelled save question); the windows before it stay.
    if (Exists(*it)) break;
    m_pMainFrame->ShowConnectionCount();
  }
  // FillList freezes and thaws the list itself; freezes nest, so the list stays frozen until the
  // outer Thaw.
  FillList();
  SelectActiveWindow();
  UpdateButtons();
  m_list->Thaw();
  if (m_pMainFrame->m_childFrames.empty()) EndModal(wxID_OK);
}

void CWindowsDlg::OnArrange(int how) {
  if (GetSelectedCount() < 2) return;
  wxBusyCursor wait;
  std::vector<IQueryWindow*> shown;
  for (IQueryWindow* w : SelectedWindows())
    if (Exists(w)) shown.push_back(w);
  // Read before arranging. With A active and B and C chosen, B becomes the active one.
  IQueryWindow* active = m_pMainFrame->GetActiveQueryWindow();
  // The active window stays active when it is among the chosen ones, else the first of them.
  if (std::find(shown.begin(), shown.end(), active) == shown.end() && !shown.empty()) active = shown.front();
  m_pMainFrame->ArrangeWindowSet(shown, how);
  if (active) m_pMainFrame->ActivateChildFrame(active);
  if (IQueryWindow* a = m_pMainFrame->GetActiveQueryWindow()) a->RefreshPanes();
  Raise();
}

// One direction flag serves both columns, so each valid click reverses it, even on the other
// header.
void CWindowsDlg::SortByColumn(int column) {
  if (column < 0 || column > 1) return;
  wxBusyCursor wait;
  m_bSortAscending = !m_bSortAscending;
  CListCtrlSorter sorter(m_list, column);
  sorter.Sort(m_bSortAscending);
}

void CWindowsDlg::OnContextMenu(wxContextMenuEvent& event) {
  if (event.GetEventObject() != m_list && wxFindFocusDescendant(this) != m_list) {
    event.Skip();
    return;
  }
  wxPoint point = event.GetPosition();
  GetListContextMenuPoint(point, m_list);
  wxMenu menu;
  const int n = GetSelectedCount();
  menu.Append(kMenuActivate, "&Activate")->Enable(n == 1);
  menu.Append(kMenuSave, "&Save")->Enable(n >= 1);
  menu.Append(kMenuClose, "Cl&ose Window(s)")->Enable(n >= 1);
  menu.AppendSeparator();
  menu.Append(kMenuCascade, "&Cascade")->Enable(n >= 2);
  menu.Append(kMenuTileHorizontally, "Tile &Horizontally")->Enable(n >= 2);
  menu.Append(kMenuTileVertically, "&Tile Vertically")->Enable(n >= 2);
  menu.Append(kMenuMinimize, "&Minimize")->Enable(false);
  // PopupMenu expects client coordinates, while the event's position is in screen coordinates.
  PopupMenu(&menu, ScreenToClient(point));
}

// The hook sees keys before the focused control does. Ctrl+A is consumed here by returning without
// Skip; everything else, Escape included, is passed on.
void CWindowsDlg::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == 'A' && event.GetModifiers() == wxMOD_CONTROL && wxFindFocusDescendant(this) == m_list) {
    for (long i = 0; i < m_list->GetItemCount(); ++i) m_list->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    UpdateButtons();
    return;
  }
  event.Skip();
}
