/*
 * Runs the result area of a query window, where grids and one text view lie over the same space.
 * For each result set OnCreateResultGrid makes a grid, OnSetGridRows grows it and
 * OnResultGridFilled registers it: until then it is m_pFilling, afterwards a member of m_gridList
 * that navigation can reach. Failures on the way are added to the run's messages and shown by
 * ShowResultsAfterStep. The caption is also state, as it tells whether messages or a grid are on
 * show. The run data is shared with the workers, so its message and error strings are touched
 * under m_lock.
 */
#include "results/ui/ResultPanes.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/stc/stc.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/ErrorText.h"
#include "common/ResourceGuard.h"
#include "common/StringHelpers.h"
#include "exec/ErrorTags.h"
#include "platform/sysinfo/ui/WindowCounter.h"
#include "platform/text/Utf8.h"
#include "platform/text/ui/WxText.h"
#include "results/ResultViewRules.h"

namespace {
// CaptionIsMessages compares the caption with this text to learn what is showing, so a new wording
// must be used wherever the caption is set.
constexpr const char* kMessages = "Messages";
// Contains "Results grid #" and so counts as a grid caption, although no grid exists yet.
constexpr const char* kNoGridCaption = "Results grid #0 of 0; 0 row(s); 0 col(s)";
// OnCreateResultGrid puts this text into the run's error after a resource failure, and
// ShowResultsAfterStep searches for it there to choose the status text.
constexpr const char* kIgnoringPending =
    "Ignoring pending results and/or unexecuted batches, if any...";

// A hidden parent of grids that have not been shown yet. Nothing in it is ever shown, so it
// takes no part in the program's idle passes (tab order, updates); it holds a bounded number of
// grids, as adding a child walks the lists of its siblings; it counts as its grids, one window
// each, without being walked through.
class GridHolder : public wxWindow, public kv::sysinfo::ui::CountedAsGroup {
 public:
  static constexpr std::size_t kGrids = 128;

  explicit GridHolder(wxWindow* parent) {
    // Hidden before it is created, so the window does not appear even for a moment.
    Hide();
    Create(parent, wxID_ANY, wxPoint(0, 0), wxSize(1, 1));
  }
  bool Full() const { return GetChildren().size() >= kGrids; }
  bool SendIdleEvents(wxIdleEvent&) override { return false; }
  bool AcceptsFocus() const override { return false; }
  uint32_t WindowsInGroup() const override { return 1 + static_cast<uint32_t>(GetChildren().size()); }
};

// Runs a pane operation; a failure leaves the pane as far as it got.
template <class F>
void Guarded(F fn) {
  // A return inside the function passed in leaves just that function; the caller goes on after
  // Guarded.
  try {
    fn();
  } catch (...) {
  }
}
}  // namespace

ResultPanes::ResultPanes(wxWindow* view, wxStyledTextCtrl* text,
                         std::shared_ptr<QueryRunData> data, IResultPaneOwner& owner)
    : m_view(view), m_viewAlive(view), m_text(text), m_data(std::move(data)), m_owner(owner) {
  m_view->Bind(wxEVT_SIZE, &ResultPanes::OnViewSize, this);
  if (m_text) m_text->SetReadOnly(true);
}

ResultPanes::~ResultPanes() {
  // The grids are children of the view and go with it.
  // The view may be gone already when the panes outlive their window.
  if (m_viewAlive) m_view->Unbind(wxEVT_SIZE, &ResultPanes::OnViewSize, this);
  m_gridList.clear();
}

void ResultPanes::OnViewSize(wxSizeEvent& event) {
  // Skipping lets other handlers of the view's size event run too.
  event.Skip();
  LayOut();
}

// --- bookkeeping

CMSHFlexGrid* ResultPanes::Grid(int number) const {
  // Numbers count from 1, as in the captions. 0 or a number past the list gives null, and a grid
  // still being filled has no number.
  if (number < 1 || number > static_cast<int>(m_gridList.size())) return nullptr;
  return m_gridList[static_cast<std::size_t>(number - 1)];
}

CMSHFlexGrid* ResultPanes::FindGrid(GridStore* store) const {
  if (!store) return nullptr;
  // The grid being filled is not in the list yet, so it is looked at separately.
  if (m_pFilling && m_pFilling->Store().get() == store) return m_pFilling;
  for (CMSHFlexGrid* g : m_gridList)
    if (g->Store().get() == store) return g;
  return nullptr;
}

// Gives the rows without the header, or -1 when there is no grid. For the grid a running query is
// writing to, the count comes from the run and not from the control, which may lag behind: 101
// rows there give 100, and 0 gives 0 instead of -1.
long ResultPanes::GridDataRows(CMSHFlexGrid* grid) const {
  if (!grid) return -1;
  if (m_data->m_bExecuting.load()) {
    QueryRunData::Guard guard(m_data->m_lock);
    if (m_data->m_queryContext.pGrid && m_data->m_queryContext.pGrid == grid->Store())
      return std::max(m_data->m_queryContext.nGridRows - 1, 0);
  }
  return grid->Store()->HasRows() != 0 ? static_cast<long>(grid->GetRowCount() - 1) : 0;
}

std::string ResultPanes::GridCaption(int number, int count, long rows, long cols) {
  char text[160];
  std::snprintf(text, sizeof text, "Results grid #%d of %d; %lu row(s); %lu col(s)", number, count,
                static_cast<unsigned long>(rows), static_cast<unsigned long>(cols));
  return text;
}

void ResultPanes::SetCaption(const std::string& caption) {
  m_strResultCaption = caption;
  m_owner.SetResultInfoText(caption);
}

std::string ResultPanes::CurrentGridCaption() const {
  // A current number of 0 means that no grid has been chosen, as with a single grid, and stands
  // for the first.
  const int number = m_nCurrentGrid == 0 ? 1 : m_nCurrentGrid;
  CMSHFlexGrid* grid = Grid(number);
  if (!grid || !grid->IsShown()) return {};
  const long rows = GridDataRows(grid);
  if (rows < 0) return {};
  return GridCaption(number, m_nGridCount, rows, grid->GetColCount() - 1);
}

int ResultPanes::TextLineCount() const { return m_text ? m_text->GetLineCount() : 0; }

bool ResultPanes::CaptionIsMessages() const { return EqualsNoCase(m_strResultCaption, kMessages); }
bool ResultPanes::CaptionIsGrid() const {
  return m_strResultCaption.find("Results grid #") != std::string::npos;
}

// --- layout

void ResultPanes::FitOverView(wxWindow* w) {
  if (w && m_view) w->SetSize(m_view->GetClientSize());
}

void ResultPanes::LayOut() {
  // Hidden grids are not resized here; they are fitted when they are brought up.
  if (m_pActiveGrid && m_pActiveGrid->IsShown()) FitOverView(m_pActiveGrid);
  if (m_text && m_text->IsShown()) FitOverView(m_text);
}

wxWindow* ResultPanes::Holder() {
  auto* holder = static_cast<GridHolder*>(m_holder.get());
  // A full holder stays a child of the view with its grids, and a new one takes the grids that
  // follow. DestroyResultGrids finds the earlier ones among the view's children.
  if (!holder || holder->Full()) {
    holder = new GridHolder(m_view);
    m_holder = holder;
  }
  return holder;
}

void ResultPanes::BringIntoView(CMSHFlexGrid* grid) {
  if (grid && m_view && grid->GetParent() != m_view) grid->Reparent(m_view);
}

// Returns true when the view holds the whole text afterwards. ShowTextResults relies on a false
// result to try again with a shorter text, so a failure must not pass as success.
bool ResultPanes::SetViewText(const std::string& text) {
  if (!m_text) return false;
  bool taken = false;
  try {
    // The bytes go in as they are (each byte that is not UTF-8 as U+FFFD, as everywhere): a
    // wide string on the way would take four times the text's size, which a text of hundreds
    // of megabytes does not leave.
    std::string valid;
    const char* bytes = text.c_str();
    if (!kv::IsValidUtf8(text)) {
      valid = kv::ToValidUtf8(text);
      bytes = valid.c_str();
    }
    // The view takes a text up to its first NUL.
    const auto length = static_cast<long long>(std::strlen(bytes));
    for (int attempt = 1; attempt <= 2 && !taken; ++attempt) {
      // Scintilla refuses changes by the program too while a document is read-only, so the lock is
      // lifted for the change and set again at the end.
      m_text->SetReadOnly(false);
      m_text->SetTextRaw(bytes);
      // Comparing lengths in bytes finds a text that was taken in part or not at all, even when no
      // exception came.
      taken = m_text->GetLength() == length;
      // A view whose document an earlier failure left unchangeable takes nothing: it gets a
      // new document and the text once more.
      if (!taken) RenewTextDocument();
    }
  } catch (const std::exception&) {
    // Memory ran out in the middle of the change: the document keeps part of the text (its
    // lines not counted) and takes no change any more.
    RenewTextDocument();
  }
  m_text->SetReadOnly(true);
  return taken;
}

void ResultPanes::RenewTextDocument() {
  // The document's own settings go over to the new one; the old one is released with the
  // memory it holds.
  const int codePage = m_text->GetCodePage();
  // The settings are read before the document is replaced, since afterwards the getters would
  // answer for the new one.
  const int tabWidth = m_text->GetTabWidth();
  const bool useTabs = m_text->GetUseTabs();
  const int eolMode = m_text->GetEOLMode();
  // A null pointer makes Scintilla create an empty document.
  m_text->SetDocPointer(nullptr);
  m_text->SetCodePage(codePage);
  m_text->SetTabWidth(tabWidth);
  m_text->SetUseTabs(useTabs);
  m_text->SetEOLMode(eolMode);
  // A new document collects undo steps by default, which would keep further copies of large texts
  // in memory.
  m_text->SetUndoCollection(false);
}

void ResultPanes::UpdateMeasuring(CMSHFlexGrid& grid) {
  if (!m_host) return;
  m_host->SetCharWidths(grid.MeasuredCharWidths());
}

// --- the workers' requests

long ResultPanes::OnCreateResultGrid(int columns) {
  // Cleared first and set again at the very end of a successful creation, so OnResultGridFilled
  // does not register a grid whose setup failed.
  m_bGridAddPending = false;
  if (!m_view || m_view->IsBeingDeleted()) return 0;
  long result = 0;
  bool resourceFailure = false;
  std::string error;
  int count = 0;
  {
    QueryRunData::Guard guard(m_data->m_lock);
    count = m_nGridCount;
  }
  if (count >= 0x7FFFFFFE) {
    result = -1;
    error = "Number of results grid generated reached the maximum (signed) int value (INT_MAX).";
  } else if (std::string warning; !CheckGuiResourceUsage(warning)) {
    result = -1;
    error = warning;
    resourceFailure = true;
  }
  if (result == 0) {
    try {
      auto store = std::make_shared<GridStore>(columns == 0 ? 2 : columns);
      {
        QueryRunData::Guard guard(m_data->m_lock);
        // The run lets go of the previous store first, so it does not still point there if making
        // the new grid fails.
        m_data->m_queryContext.pGrid.reset();
      }
      // The run's first grid is shown as it fills; the others wait until they are shown.
      wxWindow* parent = m_nGridCount == 0 ? m_view : Holder();
      auto* grid = new CMSHFlexGrid(parent, store, wxRect(wxPoint(0, 0), m_view->GetClientSize()));
      grid->Hide();
      {
        QueryRunData::Guard guard(m_data->m_lock);
        m_data->m_queryContext.pGrid = store;
      }
      // Noted before the remaining setup, so that hiding and destroying the grids reach this one
      // even if a later step throws.
      m_pFilling = grid;
      if (m_nGridCount == 0) {
        m_pActiveGrid = grid;
        FitOverView(grid);
      }
      grid->ApplyCreationSettings(m_owner.GridFont(), m_owner.DefaultGridFace(),
                                  m_owner.DefaultGridPoints());
      if (m_gridCreated) m_gridCreated(*grid);
      // Read after ApplyCreationSettings, because the row height depends on the font set there.
      m_nGridRowHeightPx = grid->RowHeightPx();
      m_data->m_nTwipsPerPixelX = grid->TwipsPerPixelX();
      const unsigned perPage =
          static_cast<unsigned>(m_view->GetClientSize().y / std::max(m_nGridRowHeightPx, 1));
      // Kept between 7 and 16: a view 600 pixels high with rows of 20 gives 30 and is cut to 16,
      // one of 100 pixels gives 5 and is raised to 7.
      m_data->m_nGridRowsPerPage = static_cast<int>(std::clamp(perPage, 7u, 16u));
      const unsigned widthLimit =
          static_cast<unsigned>(wxSystemSettings::GetMetric(wxSYS_SCREEN_X) * 0.055);
      // 5.5 percent of the screen's width, within 7 to 256: 1920 pixels give 105, and 5120 would
      // give 281 and are cut to 256.
      m_data->m_nGridColWidthLimit = static_cast<int>(std::clamp(widthLimit, 7u, 256u));
      m_nMaxGridRows = grid->MaxRowCount();
      UpdateMeasuring(*grid);
      m_bGridAddPending = true;
    } catch (const std::exception& e) {
      result = -1;
      error = std::string("Grid control creation failed.\r\n") +
              (*e.what() ? e.what() : kUnknownErrorText);
    }
  }
  if (result == -1) {
    {
      QueryRunData::Guard guard(m_data->m_lock);
      std::string& strError = m_data->m_queryContext.strError;
      strError = error;
      if (!strError.empty()) strError += "\r\n\r\n";
      strError += resourceFailure ? kIgnoringPending : m_data->m_strResourceWarning;
      // TagErrorText works on a copy, so strError stays as it is for SelectErrorText, which looks
      // for its lines later.
      std::string tagged = strError;
      if (!m_data->m_strMessages.empty()) m_data->m_strMessages += "\n\n";
      m_data->m_strMessages += TagErrorText(tagged, m_data.get(), m_data->m_queryContext.nBatchStart);
    }
    // Called after the guard has ended, as ShowResultsAfterStep takes m_lock itself.
    ShowResultsAfterStep(true);
  }
  return result;
}

// Sets the row count of the grid being written to and returns 0, or -1 when it failed. Too high a
// page file usage fails the call before the grid is touched, unless memoryStop is above 0: then
// the rows are still set, and the usage is reported as a warning with the result 0.
long ResultPanes::OnSetGridRows(std::int64_t rows, int memoryStop) {
  long result = 0;
  bool failed = false, warned = false;
  std::string error;
  const int usage = GetPageFileUsage();
  if (PageFileUsageExceeds(usage, m_nPageFileLimit)) {
    char text[96];
    std::snprintf(text, sizeof text, "Page file usage exceeds %d%%.", usage);
    error = std::string("[Application specific] ") + text;
    const std::string snapshot = GetMemoryUsageSnapshot();
    if (!snapshot.empty()) error += "\r\n" + snapshot;
    if (memoryStop > 0)
      warned = true;
    else
      failed = true;
  }
  CMSHFlexGrid* grid = m_pFilling ? m_pFilling : nullptr;
  if (!failed) {
    try {
      if (!grid) {
        // Grown after registration: the grid of the run context.
        std::shared_ptr<GridStore> store;
        {
          QueryRunData::Guard guard(m_data->m_lock);
          store = m_data->m_queryContext.pGrid;
        }
        grid = FindGrid(store.get());
      }
      // The empty exception leads to the handler below, so a missing grid is treated like a
      // failure of the control; the message is then taken from GetLastErrorMessage.
      if (!grid) throw std::runtime_error("");
      grid->SetRedraw(false);
      // Compared as unsigned: a negative count asks for the most rows.
      std::int64_t want = rows;
      // With a maximum of 1000, both -1 and 1000 ask for 1000 rows, 0 and 1 ask for 2, and 500
      // stays 500. The least of 2 keeps one row under the header.
      if (rows < 0 || rows >= m_nMaxGridRows)
        want = m_nMaxGridRows;
      else if (rows < 2)
        want = 2;
      grid->SetRowCount(want);
      grid->SetRedraw(true);
      grid->Refresh();
      // Reaching the maximum already counts as a failure, although the rows have been set, so the
      // caller gets -1.
      if (grid->GetRowCount() >= m_nMaxGridRows) {
        failed = true;
        error = "Number of grid rows exceed the maximum (signed) int value (INT_MAX).";
      }
    } catch (...) {
      failed = true;
      error = GetLastErrorMessage();
      HideResultGrids();
      m_data->m_queryContext.bFatalGridError = true;
      if (error.empty()) error = kUnknownErrorText;
      error = Trim(error) + "\r\n\r\n[Application specific] Fatal error.";
      const std::string snapshot = GetMemoryUsageSnapshot();
      if (!snapshot.empty()) error += "\r\n" + snapshot;
    }
  }
  if (failed) result = -1;
  if (failed || warned) {
    m_owner.SetLowMemory();
    if (grid && !Fatal()) grid->SetRedraw(true);
    if (!error.empty()) {
      {
        QueryRunData::Guard guard(m_data->m_lock);
        std::string& strError = m_data->m_queryContext.strError;
        strError = error + "\r\n\r\n" + m_data->m_strResourceWarning;
        std::string tagged = strError;
        if (!m_data->m_strMessages.empty()) m_data->m_strMessages += "\n\n";
        m_data->m_strMessages +=
            TagErrorText(tagged, m_data.get(), m_data->m_queryContext.nBatchStart);
      }
      ShowResultsAfterStep(true);
    }
  }
  return result;
}

// Any value but 0 turns redrawing on, but only 1 completes the grid, with its widths, rows and
// registration. Returns -1 when no grid belongs to the store.
long ResultPanes::OnResultGridFilled(int filled, GridStore* store) {
  CMSHFlexGrid* grid = FindGrid(store);
  if (!grid) return -1;
  Guarded([&] { grid->SetRedraw(filled != 0); });
  if (filled == 1) {
    grid->ApplyStoreWidths(grid->TwipsPerPixelX());
    grid->SyncRows();
    // Both conditions hold just once for a grid, so a later call for the same store updates widths
    // and rows without listing it twice.
    if (m_bGridAddPending && grid == m_pFilling) {
      m_bGridAddPending = false;
      m_pFilling = nullptr;
      m_gridList.push_back(grid);
      m_nGridCount = static_cast<int>(m_gridList.size());
      // The first grid comes up by itself only while the caption is a grid caption; if messages
      // are on show they stay, and the grid waits in the list.
      if (m_nGridCount == 1 && CaptionIsGrid()) {
        FitOverView(grid);
        // Asked before the text is hidden, because hiding a window takes the focus from it.
        const bool focusHere = m_view->HasFocus() || (m_text && m_text->HasFocus());
        if (m_text) m_text->Hide();
        grid->Raise();
        grid->Show();
        if (focusHere) grid->SetFocus();
        grid->Refresh();
        grid->Update();
      } else if (m_nGridCount == 2 && m_nCurrentGrid == 0) {
        // A second grid makes stepping possible: the current number goes from 0 to 1, which turns
        // CanNext true, and the window's commands are updated at once instead of at the next idle
        // time.
        m_nCurrentGrid = 1;
        if (wxWindow* top = wxGetTopLevelParent(m_view)) top->UpdateWindowUI(wxUPDATE_UI_RECURSE);
      }
    }
  }
  return 0;
}

long ResultPanes::OnShowResults() {
  ShowResultsAfterStep(false);
  return 0;
}

// --- navigation

bool ResultPanes::CanPrevious() const { return !Fatal() && m_nCurrentGrid >= 2; }
// With 3 grids, number 1 can go on and number 3 cannot. Number 0, a single grid, has no next one.
bool ResultPanes::CanNext() const {
  return !Fatal() && m_nCurrentGrid > 0 && m_nCurrentGrid < m_nGridCount;
}
bool ResultPanes::CanGoTo() const { return CanPrevious() || CanNext(); }

void ResultPanes::OnPrevious() {
  if (!CanPrevious()) return;
  --m_nCurrentGrid;
  ShowResultPane(Grid(m_nCurrentGrid), m_nCurrentGrid);
}
void ResultPanes::OnNext() {
  if (!CanNext()) return;
  ++m_nCurrentGrid;
  ShowResultPane(Grid(m_nCurrentGrid), m_nCurrentGrid);
}
void ResultPanes::OnFirst() {
  if (!CanPrevious()) return;
  m_nCurrentGrid = 1;
  ShowResultPane(Grid(1), 1);
}
void ResultPanes::OnLast() {
  if (!CanNext()) return;
  m_nCurrentGrid = m_nGridCount;
  ShowResultPane(Grid(m_nGridCount), m_nGridCount);
}
void ResultPanes::GoToGrid(int number) {
  if (Fatal() || m_nGridCount == 0) return;
  // Numbers outside the range go to the nearest grid: with 5 grids, 0 leads to 1 and 99 to 5.
  m_nCurrentGrid = std::clamp(number, 1, m_nGridCount);
  ShowResultPane(Grid(m_nCurrentGrid), m_nCurrentGrid);
}

bool ResultPanes::CanToggleMessages() const {
  if (Fatal()) return false;
  std::size_t length;
  {
    QueryRunData::Guard guard(m_data->m_lock);
    length = m_data->m_strMessages.size();
  }
  return length > 0 && (m_data->m_bExecuting.load() || m_nGridCount > 0);
}

bool ResultPanes::IsMessagesChecked() const {
  QueryRunData::Guard guard(m_data->m_lock);
  return CaptionIsMessages() && !m_data->m_strMessages.empty() && m_owner.IsOutputVisible();
}

void ResultPanes::OnMessagesOrResultsGrid() {
  if (Fatal()) return;
  Guarded([&] {
    // Messages in a hidden output area count as not shown, so the command brings them up instead
    // of switching to the grid.
    if (!CaptionIsMessages() || !m_owner.IsOutputVisible()) {
      ShowMessagesPane();
      m_owner.ActivateResultPane();
    } else {
      // Saved before either branch empties the text, which would lose the selection.
      SaveMessagesSelection();
      const int number = m_nCurrentGrid == 0 ? 1 : m_nCurrentGrid;
      if (CMSHFlexGrid* grid = Grid(number)) {
        ShowResultPane(grid, number);
      } else {
        SetViewText("");
        // This caption counts as a grid caption, so the first grid registered later shows itself
        // without another command.
        SetCaption(kNoGridCaption);
      }
    }
    m_view->Refresh();
  });
}

// --- showing

void ResultPanes::ShowResultPane(CMSHFlexGrid* grid, int number) {
  if (!grid) return;
  Guarded([&] {
    const long rows = GridDataRows(grid);
    if (rows < 0) return;
    m_owner.ClosePrintPreview();
    if (!m_owner.IsOutputVisible()) m_owner.ShowOutputRow();
    wxWindowUpdateLocker freeze(m_view);
    // Must come before the text is emptied and before the caption changes: the first would lose
    // the selection, the second would hide that messages were on show.
    if (CaptionIsMessages()) SaveMessagesSelection();
    SetViewText("");
    if (m_text) m_text->Hide();
    if (m_gridList.size() > 1)
      for (CMSHFlexGrid* g : m_gridList)
        if (g != grid) g->Hide();
    m_pActiveGrid = grid;
    // A grid not shown before may still sit in a hidden holder, where showing it would have no
    // visible effect.
    BringIntoView(grid);
    FitOverView(grid);
    grid->SetRedraw(true);
    grid->Raise();
    grid->Show();
    grid->SetFocus();
    grid->Refresh();
    m_owner.ActivateResultPane();
    SetCaption(GridCaption(number, m_nGridCount, rows, grid->GetColCount() - 1));
  });
}

void ResultPanes::ShowCurrentResultsGrid() {
  // Updates the grid on show and does not switch to it: with text results, no grid or the messages
  // on show, nothing happens.
  if (m_data->m_bResultsInText.load() || m_nGridCount == 0 || !CaptionIsGrid()) return;
  Guarded([&] {
    const int number = m_nCurrentGrid == 0 ? 1 : m_nCurrentGrid;
    CMSHFlexGrid* grid = Grid(number);
    if (!grid) return;
    if (!grid->IsShown()) {
      if (m_text) m_text->Hide();
      BringIntoView(grid);
      FitOverView(grid);
      grid->Raise();
      grid->Show();
    }
    wxWindow* focus = wxWindow::FindFocus();
    // The grid takes the focus when it was in the view, the text or one of the grid's own child
    // windows, so someone typing in the editor keeps it.
    if (focus == m_view || focus == m_text || (focus && focus->GetParent() == grid))
      grid->SetFocus();
    grid->SetRedraw(true);
    // The rows are taken over from the store before they are counted for the caption below.
    grid->SyncRows();
    grid->Refresh();
    const long rows = grid->Store()->HasRows() != 0 ? static_cast<long>(grid->GetRowCount() - 1) : 0;
    SetCaption(GridCaption(number, m_nGridCount, rows, grid->GetColCount() - 1));
  });
}

void ResultPanes::ShowMessagesPane() {
  Guarded([&] {
    m_owner.ClosePrintPreview();
    if (!m_owner.IsOutputVisible()) m_owner.ShowOutputRow();
    HideResultGrids();
    std::string copy = m_data->MessagesCopy();
    if (m_data->m_bTrimTrailingWsc.load()) copy = TrimRight(copy);
    if (m_text) {
      m_text->Show();
      FitOverView(m_text);
      if (!copy.empty()) {
        wxWindowUpdateLocker freeze(m_text);
        SetViewText(copy);
        m_nMessagesShown = copy.size();
        // Both at -1 mean that the caret stood at the end when the messages were left, so the view
        // follows to the new end. Other values restore the selection as it was.
        if (m_nMessagesSelStart == -1 && m_nMessagesSelEnd == -1)
          m_text->GotoPos(m_text->GetLastPosition());
        else
          m_text->SetSelection(m_nMessagesSelStart, m_nMessagesSelEnd);
      }
    }
    SetCaption(kMessages);
    m_view->Refresh();
  });
}

void ResultPanes::SaveMessagesSelection() {
  if (!m_text) return;
  long start = 0, end = 0;
  m_text->GetSelection(&start, &end);
  // A caret at the very end is stored as -1 and not as a position, because the messages may have
  // grown by the time they are shown again.
  if (start == end && end == m_text->GetLastPosition()) {
    m_nMessagesSelStart = m_nMessagesSelEnd = -1;
  } else {
    m_nMessagesSelStart = static_cast<int>(start);
    m_nMessagesSelEnd = static_cast<int>(end);
  }
}

// Takes the text by value so that it can be cut in place, and returns the number of lines the view
// shows, or 0 without a text view.
int ResultPanes::ShowTextResults(std::string text) {
  int lines = 0;
  Guarded([&] {
    if (!m_owner.IsOutputVisible()) m_owner.ShowOutputRow();
    HideResultGrids();
    if (!m_text) return;
    m_text->Show();
    FitOverView(m_text);
    wxWindowUpdateLocker freeze(m_text);
    // The size before shortening is kept for m_nMessagesShown, so that RefreshMessagesText does
    // not take the part cut off for new text.
    const std::size_t size = text.size();
    // Once memory has run out, no line of the text shown is longer than the view can draw: a
    // value line of a one-column result (its values joined) is shown up to that length.
    const bool memoryStop = ReportsMemoryStop(text);
    if (memoryStop) ShortenTextResults(text, HeadWithShortLines(text, kLongestLineAfterMemoryStop));
    if (!SetViewText(text)) {
      // The view cannot hold the whole text (memory has run out; the text may be what took
      // it): it shows as much of the text's start as it can, then the run's last report. The
      // text is cut where it lies, as there may be no room for a copy.
      const std::size_t whole = text.size();
      if (!memoryStop) ShortenTextResults(text, HeadWithShortLines(text, kLongestLineAfterMemoryStop));
      // If nothing was cut, the same text would fail again, so the loop below starts without
      // another try.
      if (text.size() == whole || !SetViewText(text)) {
        // Each round keeps half as much of the start: for 1000000 bytes it tries 500000, then
        // 250000, down to 0, where it stops whether or not the view took the text.
        for (std::size_t head = text.size() / 2;; head /= 2) {
          ShortenTextResults(text, head);
          if (SetViewText(text) || head == 0) break;
        }
      }
    }
    // The text shows from its start and its first column, whatever the view showed before (the
    // end of the text as it grew, far right on a long line).
    m_text->SetXOffset(0);
    m_text->SetFirstVisibleLine(0);
    m_nMessagesShown = size;
    lines = m_text->GetLineCount();
    m_view->Refresh();
  });
  return lines;
}

void ResultPanes::RefreshMessagesText() {
  Guarded([&] {
    std::string copy =
        m_data->m_bResultsInText.load() ? m_data->TextResultsCopy() : m_data->MessagesCopy();
    // Only sizes are compared: a text no longer than the one shown counts as unchanged, which
    // saves replacing it at each call.
    if (copy.size() <= m_nMessagesShown) return;
    if (m_data->m_bTrimTrailingWsc.load()) copy = TrimRight(copy);
    m_nMessagesShown = copy.size();
    if (copy.empty() || !m_text) return;
    // Scroll position and selection are read now, as replacing the text resets them.
    const int first = m_text->GetFirstVisibleLine();
    long start = 0, end = 0;
    m_text->GetSelection(&start, &end);
    const bool atEnd = start == end && end == m_text->GetLastPosition();
    SetViewText(copy);
    // A caret at the end follows the new text; otherwise the reader stays at the same lines with
    // the same selection.
    if (atEnd) {
      m_text->GotoPos(m_text->GetLastPosition());
    } else {
      m_text->SetSelection(start, end);
      m_text->SetFirstVisibleLine(first);
    }
  });
}

// Brings up the messages, or, if they are on show already, updates them. With refreshOnly, which
// the failing worker requests pass, the text is replaced if it has grown; without it, the messages
// are added after what the view holds.
void ResultPanes::ShowResultsAfterStep(bool refreshOnly) {
  wxBusyCursor wait;
  m_owner.SetLowMemory();
  Guarded([&] {
    std::string error;
    {
      QueryRunData::Guard guard(m_data->m_lock);
      error = m_data->m_queryContext.strError;
    }
    if (!m_data->m_queryContext.bMemoryStop.load() && Fatal() &&
        error.find(kIgnoringPending) != std::string::npos) {
      m_bMemoryStopShown = true;
      m_owner.SetStatusText(std::string("Memory exception occurred.") + " " + kIgnoringPending);
    }
    m_owner.ClosePrintPreview();
    if (CaptionIsMessages()) {
      if (refreshOnly) {
        RefreshMessagesText();
      } else if (m_text) {
        std::string copy = m_data->MessagesCopy();
        if (m_data->m_bTrimTrailingWsc.load()) copy = TrimRight(copy);
        m_text->SetReadOnly(false);
        m_text->AppendText(WxFromUtf8(copy));
        m_text->SetReadOnly(true);
      }
    } else {
      ShowMessagesPane();
    }
    m_owner.BringToFront();
    // Comes last because it searches the text that the steps above have put into the view.
    m_data->m_queryContext.bErrorShown = SelectErrorText();
  });
}

// Selects the run's last error in the text, from its first line to its last, and tells whether it
// did. An error without a line break is not looked for.
bool ResultPanes::SelectErrorText() {
  std::string error;
  {
    QueryRunData::Guard guard(m_data->m_lock);
    error = m_data->m_queryContext.strError;
  }
  if (error.empty() || error.find('\n') == std::string::npos || !m_text) return false;
  bool found = false;
  Guarded([&] {
    const int end = m_text->GetLastPosition();
    m_text->GotoPos(end);
    const std::string firstLine = Trim(error.substr(0, error.find('\n')));
    int endFirst = 0;
    // A search from the end back to 0 finds the latest occurrence, so an equal error from an
    // earlier batch is passed over.
    const int start = m_text->FindText(end, 0, WxFromUtf8(firstLine), wxSTC_FIND_MATCHCASE,
                                       &endFirst);
    if (start < 0) return;
    {
      QueryRunData::Guard guard(m_data->m_lock);
      // Trailing line ends are removed so that the last line is not empty: "a\r\nb\r\n" gives "b".
      m_data->m_queryContext.strError = TrimRight(m_data->m_queryContext.strError);
      error = m_data->m_queryContext.strError;
    }
    // If trimming leaves a single line, rfind gives npos and npos + 1 is 0, so that whole line is
    // looked for.
    const std::string lastLine = Trim(error.substr(error.rfind('\n') + 1));
    int endLast = 0;
    // Searches forward from the end of the first line, so the selection cannot run backwards. If
    // this fails, nothing is selected and the caret stays at the end.
    const int last = m_text->FindText(endFirst, end, WxFromUtf8(lastLine),
                                      wxSTC_FIND_MATCHCASE, &endLast);
    if (last < 0) return;
    m_text->SetSelection(start, endLast);
    found = true;
  });
  if (m_text) m_text->Update();
  return found;
}

// --- clearing

void ResultPanes::ClearResults(bool destroy) {
  Guarded([&] {
    wxWindowUpdateLocker freeze(m_view);
    if (destroy)
      DestroyResultGrids();
    else
      HideResultGrids();
    SetViewText("");
    // 0 and not -1, so the next messages open at their start and do not follow the end.
    m_nMessagesSelStart = m_nMessagesSelEnd = 0;
    if (m_text) {
      m_text->SetSelection(0, 0);
      m_text->Show();
      FitOverView(m_text);
    }
    m_bGridAddPending = false;
    m_nCurrentGrid = 0;
  });
  m_view->Refresh();
}

void ResultPanes::SetRunData(std::shared_ptr<QueryRunData> data) {
  ClearResults(true);
  m_bMemoryStopShown = false;
  // Set back to 0, as a new run's text may be shorter than the old one and would otherwise count
  // as unchanged.
  m_nMessagesShown = 0;
  m_data = std::move(data);
  // With this caption the new run's first grid does not show itself when it is registered.
  SetCaption("Messages");
}

void ResultPanes::DestroyResultGrids() {
  wxWindowUpdateLocker freeze(m_view);
  std::vector<CMSHFlexGrid*> grids;
  // The list is emptied before the grids go, so a lookup made while they are being destroyed finds
  // no dead pointer.
  grids.swap(m_gridList);
  // A run ended in the middle of a result set leaves a grid that is not in the list and has to be
  // added.
  if (m_pFilling) grids.push_back(m_pFilling);
  m_pFilling = nullptr;
  for (CMSHFlexGrid* g : grids) Guarded([g] { g->Destroy(); });
  // The holders are empty now; the next run makes what it needs.
  std::vector<wxWindow*> holders;
  // The holders are collected first, because destroying a child changes the list being walked.
  for (wxWindow* child : m_view->GetChildren())
    if (dynamic_cast<GridHolder*>(child)) holders.push_back(child);
  // The holders go after the grids: a window deletes its children, which would leave dead pointers
  // among the grids still to be destroyed.
  for (wxWindow* holder : holders) Guarded([holder] { holder->Destroy(); });
  m_holder = nullptr;
  m_nGridCount = 0;
  m_pActiveGrid = nullptr;
  m_view->Refresh();
}

void ResultPanes::HideResultGrids() {
  for (CMSHFlexGrid* g : m_gridList) g->Hide();
  if (m_pFilling) m_pFilling->Hide();
}

void ResultPanes::ClearAllResultGrids() {
  // Only registered grids are emptied; one still being filled keeps its cells.
  for (CMSHFlexGrid* g : m_gridList) g->ClearGrid();
}
