/*
 * Takes the menu commands, keys and mouse actions of a query window's result pane and carries them
 * out on the grid in view or, when none is, on the messages text. The object pushes itself onto
 * the view's event handler chain, and a command meant for the other kind of content is skipped so
 * that a later handler can have it. The grid is looked up afresh in the host's panes, and the host
 * supplies the run data, status text, text search and file opening. Work on cells goes through a
 * GridCells view and a GridRange to helpers that build the copy, export, search or sizing result.
 * Runs continue on other threads, so run data is read under its lock, and sorting and printing
 * wait until the grid is filled. A find cycle keeps its starting cell between calls until a key, a
 * click or a failed search resets it.
 */
#include "results/ui/ResultView.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/print.h>
#include <wx/progdlg.h>
#include <wx/stc/stc.h>
#include <wx/utils.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "common/ErrorText.h"
#include "common/ResourceGuard.h"
#include "common/StringHelpers.h"
#include "common/ui/LinkOpening.h"
#include "common/ui/MessageBox.h"
#include "common/ui/Printing.h"
#include "common/ui/WarningBeep.h"
#include "exec/ErrorNavigation.h"
#include "exec/ExcelPublisher.h"
#include "exec/QueryRunData.h"
#include "exec/ui/ExportDialogEx.h"
#include "platform/fs/AtomicFile.h"
#include "platform/registry/Profile.h"
#include "platform/shell/ShellLaunch.h"
#include "platform/spreadsheet/XlsxWorkbook.h"
#include "results/ColumnSizing.h"
#include "results/GridMenuRules.h"
#include "results/GridSort.h"
#include "results/MessageNavigation.h"
#include "results/ResultViewRules.h"
#include "results/ui/EditGridFindDlg.h"
#include "results/ui/GridPrintout.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ResultClipboard.h"
#include "results/ui/ResultPanes.h"
#include "results/ui/ResultViewIds.h"

namespace {

constexpr const char* kPleaseWait = "Please wait...";
constexpr const char* kGridFindSection = "Options\\Results\\Grid\\Find";
constexpr const char* kExportSection = "Grid\\Export Options";
constexpr const char* kFindOptionsSection = "Options\\Environment\\Find and Replace";

// Read from the profile at each call, so a changed setting counts from the next message on;
// without a stored value the messages are shown.
bool DisplayInfoMessages() { return kv::GetProfileInt(kFindOptionsSection, "Display Info Messages", 1) != 0; }

// The folder part of a path, its last "/" included.
std::string FolderOf(const std::string& path) {
  // A path without a slash has no folder part and gives an empty string; "/home/a/x.txt" gives
  // "/home/a/".
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Every line end of the text as CR LF.
std::string WithCrLf(std::string_view text) {
  std::string out;
  // The extra thirty-second part leaves room for one added byte per 32 characters; a text with
  // shorter lines merely makes the string grow once more.
  out.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A CR with the LF after it is one line end, so the LF is stepped over; a lone CR is a line
    // end of its own. "a\rb\r\nc\n" becomes "a\r\nb\r\nc\r\n", and a text that already has CR LF
    // comes out unchanged.
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// Returns a reference to one set of options for the whole process, so a search text entered over
// one grid serves F3 over another. The profile is read only on the first call; later changes are
// made through the reference.
GridFindOptions& SharedGridFind() {
  static GridFindOptions options = [] {
    GridFindOptions o;
    o.text = kv::GetProfileString(kGridFindSection, "Find_0", "");
    o.matchCase = kv::GetProfileInt(kGridFindSection, "Match Case", 0) != 0;
    o.wholeCell = kv::GetProfileInt(kGridFindSection, "Match Entire Cell Contents", 0) != 0;
    o.byRows = kv::GetProfileInt(kGridFindSection, "Search by Rows", 1) != 0;
    return o;
  }();
  return options;
}

// Bindings asks the host for its panes, so the messages' double-click is bound only when the host
// can already give them here. Pushing the handler puts this object ahead of the view's own event
// handling.
CResultView::CResultView(wxWindow* view, IResultViewHost& host)
    : m_view(view), m_viewAlive(view), m_host(host) {
  Bindings();
  m_view->PushEventHandler(this);
}

CResultView::~CResultView() {
  // The view can be destroyed before this object; the weak reference is then null and there is no
  // handler chain left to leave.
  if (m_viewAlive) m_view->RemoveEventHandler(this);
}

// --- state

CMSHFlexGrid* CResultView::ShownGrid() const {
  // The panes keep their active grid while the messages are in view, so being active is not
  // enough: the grid must be shown as well. Null means that the text is in view or that there are
  // no panes, and the commands choose their branch by it.
  ResultPanes* panes = m_host.Panes();
  CMSHFlexGrid* grid = panes ? panes->ActiveGrid() : nullptr;
  return grid && grid->IsShown() ? grid : nullptr;
}

wxStyledTextCtrl* CResultView::Text() const {
  ResultPanes* panes = m_host.Panes();
  return panes ? panes->Text() : nullptr;
}

bool CResultView::GridHasRows() const {
  // Both the store and the grid must have rows: a store can already hold rows that the grid does
  // not show yet.
  CMSHFlexGrid* grid = ShownGrid();
  return grid && grid->Store()->HasRows() != 0 && grid->ShownRows() > 0;
}

bool CResultView::Fatal() const {
  // The flag is atomic and is read without the run data's lock, so this can be called often, as
  // the menu state updates do. Without run data nothing counts as fatal.
  std::shared_ptr<QueryRunData> data = m_host.RunData();
  return data && data->m_queryContext.bFatalGridError.load();
}

GridCells CResultView::ShownCells() const {
  CMSHFlexGrid* grid = ShownGrid();
  return grid ? grid->Cells() : GridCells();
}

GridRange CResultView::SelectionRange() const {
  CMSHFlexGrid* grid = ShownGrid();
  if (!grid) return {};
  // The current cell and the selection's end cell are opposite corners, in whichever direction the
  // user dragged.
  GridRange range = GridRange::Between(grid->CurrentRow(), grid->CurrentCol(), grid->SelEndRow(),
                                       grid->SelEndCol());
  // Data rows run from 1 to ShownRows and columns from 0, the row numbers, to ColCount - 1, so
  // both ends are cut to the last valid index. With 10 rows shown, a selection that ends at row 12
  // ends at row 10.
  range.lastRow = std::min<std::int64_t>(range.lastRow, grid->ShownRows());
  range.lastCol = std::min(range.lastCol, grid->ColCount() - 1);
  return range;
}

void CResultView::ShowErrorIfAny(const std::string& text) {
  if (!text.empty()) ShowError(text);
}

// An empty text gives the general unknown-error message, which is how the catch-all handlers
// report an exception they cannot read.
void CResultView::ShowError(const std::string& text) {
  KvMessageBox(wxString::FromUTF8(text.empty() ? kUnknownErrorText : text), wxOK | wxICON_STOP, m_view);
}

// Shows the warning itself, so a caller that gets false has only to return.
bool CResultView::MemoryOk() {
  std::string warning;
  if (CheckMemoryUsage(warning)) return true;
  ShowError(warning);
  return false;
}

void CResultView::ReportNotFound(const std::string& sought) {
  // The choice is read once, because it decides both the wording of the message and where it
  // appears: in a box, or in the status bar with a beep.
  const bool box = DisplayInfoMessages();
  const std::string text = TextNotFoundMessage(sought, box);
  if (box) {
    KvMessageBox(wxString::FromUTF8(text), wxOK | wxICON_INFORMATION, m_view);
  } else {
    WarningBeep();
    m_host.SetMainStatusText(text);
  }
}

// --- commands and keys

void CResultView::Bindings() {
  // Pairs a command's handler with the test that enables its menu item. Exceptions end here as
  // message boxes, so that none of them escapes into the event loop.
  auto command = [this](int id, void (CResultView::*run)(), bool (CResultView::*can)() const) {
    Bind(wxEVT_MENU, [this, run](wxCommandEvent&) {
      try {
        (this->*run)();
      } catch (const std::exception& e) {
        ShowError(e.what());
      } catch (...) {
        ShowError({});
      }
    }, id);
    Bind(wxEVT_UPDATE_UI, [this, can](wxUpdateUIEvent& e) { e.Enable((this->*can)()); }, id);
  };
  command(resultcmd::kEditCopy, &CResultView::OnEditCopy, &CResultView::CanCopy);
  // Save and Save As run the same method: results have no file of their own, so a path is asked
  // for each time.
  command(resultcmd::kFileSave, &CResultView::OnFileSaveAs, &CResultView::CanSave);
  command(resultcmd::kFileSaveAs, &CResultView::OnFileSaveAs, &CResultView::CanSave);
  command(resultcmd::kEditFind, &CResultView::OnEditFind, &CResultView::CanFind);
  command(resultcmd::kEditRepeat, &CResultView::OnEditRepeat, &CResultView::CanFindNext);
  command(resultcmd::kFindPrevious, &CResultView::OnFindPrevious, &CResultView::CanFindPrevious);
  // The grid context menu's own items: offered while a grid is shown.
  auto gridCommand = [this](int id, std::function<void()> run) {
    // With no grid in view the event is skipped, so that another handler can take the same id.
    // After a fatal grid error it is swallowed instead: the command belongs to the grid but must
    // not touch it.
    Bind(wxEVT_MENU, [this, run](wxCommandEvent& event) {
      if (!ShownGrid()) {
        event.Skip();
        return;
      }
      if (Fatal()) return;
      try {
        run();
      } catch (const std::exception& e) {
        ShowError(e.what());
      } catch (...) {
        ShowError({});
      }
    }, id);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
      if (!ShownGrid()) {
        e.Skip();
        return;
      }
      e.Enable(!Fatal());
    }, id);
  };
  // View Contents runs in the window; it is offered while the shown grid has rows.
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
    if (!ShownGrid()) {
      e.Skip();
      return;
    }
    e.Enable(GridHasRows() && !Fatal());
  }, resultcmd::kViewContents);
  // Sorting, on the grid's menu.
  auto sortCommand = [this](int id, bool selectionOnly, bool ascending) {
    Bind(wxEVT_MENU, [this, selectionOnly, ascending](wxCommandEvent& event) {
      if (!ShownGrid()) {
        event.Skip();
        return;
      }
      // No catch is needed around the sort itself, since SortGridShowingErrors turns its
      // exceptions into a message.
      OnSort(selectionOnly, ascending);
    }, id);
    Bind(wxEVT_UPDATE_UI, [this, selectionOnly](wxUpdateUIEvent& e) {
      if (!ShownGrid()) {
        e.Skip();
        return;
      }
      e.Enable(selectionOnly ? CanSortSelection() : CanSortColumn());
    }, id);
  };
  sortCommand(resultcmd::kSortAscending, false, true);
  sortCommand(resultcmd::kSortDescending, false, false);
  sortCommand(resultcmd::kSortSelectionAscending, true, true);
  sortCommand(resultcmd::kSortSelectionDescending, true, false);
  gridCommand(resultcmd::kSizeRowNumberColumn, [this] { ShowErrorIfAny(SizeColumnsToFit(0)); });
  gridCommand(resultcmd::kSizeSelectedColumns, [this] { ShowErrorIfAny(SizeColumnsToFit(1)); });
  gridCommand(resultcmd::kSizeAllColumns, [this] { ShowErrorIfAny(SizeColumnsToFit(2)); });
  // A click on a header sorts; a double-click on a header's border sizes that column. The
  // grid's own sizing on such a double-click would measure every cell: it is left to this one.
  Bind(EVT_GRIDCTRL_CLICK, [this](GridCtrlMouseEvent& e) {
    e.Skip();
    // Either of the two low bits of the shift state marks the click as one with Ctrl or Shift,
    // which does not sort.
    if (e.button == 1) OnGridClick((e.shift & 3) != 0);
  });
  Bind(EVT_GRIDCTRL_DCLICK, [this](GridCtrlMouseEvent& e) {
    e.Skip();
    OnGridDoubleClick(wxPoint(e.x, e.y));
  });
  // An event handled without Skip counts as dealt with, and that alone keeps wxGrid from sizing
  // the column itself.
  Bind(wxEVT_GRID_COL_AUTO_SIZE, [](wxGridSizeEvent&) {});
  // The messages: a double-click goes to the source of the line (after the text's own word
  // selection, which stays when the line names none).
  if (wxStyledTextCtrl* text = Text()) {
    // The deferred call runs after the text control has finished with the double-click.
    // OnMessagesDoubleClick tests for a grid again, because one can come into view in between.
    text->Bind(wxEVT_STC_DOUBLECLICK, [this](wxStyledTextEvent& e) {
      e.Skip();
      if (!ShownGrid()) CallAfter([this] { OnMessagesDoubleClick(); });
    });
  }
  // The counterpart of gridCommand: these commands act only while the text is in view and pass the
  // event on while a grid is.
  auto textCommand = [this](int id, std::function<void()> run, std::function<bool()> can) {
    Bind(wxEVT_MENU, [this, run](wxCommandEvent& event) {
      if (ShownGrid()) {
        event.Skip();
        return;
      }
      try {
        run();
      } catch (const std::exception& e) {
        ShowError(e.what());
      } catch (...) {
        ShowError({});
      }
    }, id);
    Bind(wxEVT_UPDATE_UI, [this, can](wxUpdateUIEvent& e) {
      if (ShownGrid()) {
        e.Skip();
        return;
      }
      e.Enable(can());
    }, id);
  };
  textCommand(resultcmd::kGoToErrorBatchOrTag, [this] { OnGoToErrorBatchOrTag(); },
              [this] { return CanGoToErrorBatchOrTag(); });
  // The three open commands differ only in the first argument, 0 for the current connection, 1 for
  // a changed one and 2 for none. They share one condition, a found path with a line number.
  textCommand(resultcmd::kOpenFileCurrentConnection, [this] {
    wxBusyCursor wait;
    m_host.OpenFoundFileInNewWindow(0, m_host.FoundPath(), m_host.FoundLine());
  }, [this] { return CanOpenFoundFile(); });
  textCommand(resultcmd::kOpenFileChangedConnection, [this] {
    wxBusyCursor wait;
    m_host.OpenFoundFileInNewWindow(1, m_host.FoundPath(), m_host.FoundLine());
  }, [this] { return CanOpenFoundFile(); });
  textCommand(resultcmd::kOpenFileDisconnected, [this] {
    wxBusyCursor wait;
    m_host.OpenFoundFileInNewWindow(2, m_host.FoundPath(), m_host.FoundLine());
  }, [this] { return CanOpenFoundFile(); });
  textCommand(resultcmd::kOpenFileLocation, [this] { OnOpenFileLocation(); }, [this] { return CanOpenFoundFile(); });
  textCommand(resultcmd::kRefresh, [this] { OnRefresh(); }, [this] { return CanRefresh(); });
  gridCommand(resultcmd::kCopyColumnNames, [this] { CopyGrid(GridCopyMode::ColumnNames); });
  gridCommand(resultcmd::kCopyNamesAndData, [this] { CopyGrid(GridCopyMode::NamesAndData); });
  gridCommand(resultcmd::kCopyHtml, [this] { CopyGridAsHtml(); });
  gridCommand(resultcmd::kExportSelection, [this] { ExportSelection(1); });
  gridCommand(resultcmd::kExportSelectionHtml, [this] { ExportSelection(2); });
  // Printing what the pane shows: the grid or the text.
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFilePrint(false); }, resultcmd::kFilePrint);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFilePrint(true); }, resultcmd::kFilePrintDirect);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFilePrintPreview(); }, resultcmd::kFilePrintPreview);
  for (int id : {resultcmd::kFilePrint, resultcmd::kFilePrintDirect})
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(CanPrint()); }, id);
  // The item stays enabled while a preview is open even if printing is not possible at that
  // moment, because the same command closes the preview.
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
    e.Enable(CanPrint() || m_host.IsPreviewing());
    e.Check(m_host.IsPreviewing());
  }, resultcmd::kFilePrintPreview);
  Bind(wxEVT_CHAR_HOOK, &CResultView::OnCharHook, this);
  // A right press on the grid, or the menu key while it has the focus. The menu opens while
  // the press goes on, as the editor's and the messages' menus do, so that its release leaves
  // the menu open.
  Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
    CMSHFlexGrid* grid = ShownGrid();
    wxWindow* from = dynamic_cast<wxWindow*>(event.GetEventObject());
    // The press can come from the grid itself or from one of the windows directly inside it, since
    // wxGrid draws its cells and labels in child windows. Events from elsewhere, such as the
    // messages text, go on to their own menus.
    if (!grid || !from || (from != grid && from->GetParent() != grid)) {
      event.Skip();
      return;
    }
    const wxPoint at = event.GetPosition();
    // wxWidgets reports the default position when the menu was asked for by key; there is no mouse
    // point to use then.
    if (at == wxDefaultPosition)
      OnGridContextMenu(true);
    else
      OnGridContextMenu(false, at);
  });
}

// Sees keys before the focused window does, and passes each of them on, even when the reset
// throws: it watches the keys and consumes none.
void CResultView::OnCharHook(wxKeyEvent& event) {
  // Any key but F3 pressed on a grid ends the grid find cycle; the keys' commands themselves
  // come through the window's key table.
  try {
    if (ShownGrid() && event.GetKeyCode() != WXK_F3) ResetGridFind();
  } catch (...) {
  }
  event.Skip();
}

// --- copy

bool CResultView::CanCopy() const {
  // A grid can be copied whenever it has rows, since its current cell always counts as a
  // selection; the text needs a selection that is not empty.
  if (ShownGrid()) return GridHasRows();
  wxStyledTextCtrl* text = Text();
  return text && text->GetSelectionStart() != text->GetSelectionEnd();
}

void CResultView::OnEditCopy() {
  wxBusyCursor wait;
  // Text is copied by the control itself, without the memory check and the fatal-error test that
  // guard the grid's copy.
  if (!ShownGrid()) {
    if (wxStyledTextCtrl* text = Text()) text->Copy();
    return;
  }
  if (!Fatal()) CopyGrid(GridCopyMode::Data);
}

void CResultView::CopyGrid(GridCopyMode mode) {
  CMSHFlexGrid* grid = ShownGrid();
  if (!grid || Fatal() || !MemoryOk()) return;
  wxBusyCursor wait;
  m_host.SetMainStatusText(kPleaseWait);
  try {
    // The whole text is built before the clipboard is touched, so running out of memory while
    // building it leaves the old clipboard content in place.
    const GridCells cells = grid->Cells();
    const std::string text = GridCopyText(cells, SelectionRange(), mode, m_host.QuotePrefix(),
                                          m_host.QuoteSuffix());
    PutResultsOnClipboard(text);
  } catch (const std::bad_alloc&) {
    m_host.SetMainStatusText("");
    ShowError(kMemoryExceptionText);
    return;
  }
  m_host.SetMainStatusText("");
}

void CResultView::CopyGridAsHtml() {
  CMSHFlexGrid* grid = ShownGrid();
  if (!grid || Fatal() || !MemoryOk()) return;
  wxBusyCursor wait;
  m_host.SetMainStatusText(kPleaseWait);
  std::string error;
  try {
    // The table goes onto the clipboard in two forms, as plain text and as an HTML clipboard
    // document. An empty table leaves the clipboard alone.
    const std::string table = Trim(GridHtmlTable(grid->Cells(), SelectionRange()));
    if (!table.empty()) PutResultsOnClipboard(table, HtmlClipboardDocument(table));
  } catch (const std::bad_alloc&) {
    error = kMemoryExceptionText;
  } catch (const std::exception& e) {
    error = e.what();
  }
  // The status text is cleared before the error box opens, so that the window does not say it is
  // busy while it waits for the user.
  m_host.SetMainStatusText("");
  if (!error.empty()) ShowError(error);
}

// --- save and export

bool CResultView::CanSave() const {
  if (ShownGrid()) return true;
  wxStyledTextCtrl* text = Text();
  return text && text->GetLength() > 0;
}

void CResultView::OnFileSaveAs() {
  wxBusyCursor wait;
  if (!MemoryOk()) return;
  if (ShownGrid()) {
    // The focus returns to the query window only when SaveGridResults says so; after a cancelled
    // dialog or with a viewer opening on the file it stays where it is.
    if (SaveGridResults(false, 1)) m_host.FocusQueryWindow();
    return;
  }
  SaveText();
}

void CResultView::SaveText() {
  wxStyledTextCtrl* text = Text();
  if (!text || text->GetLength() == 0) return;
  // Shares its remembered folder with the grid export, so both dialogs start where the last text
  // result was saved; the host's folder serves until there is one.
  std::string folder = kv::GetProfileString(kExportSection, "InitialDir", "");
  if (folder.empty()) folder = m_host.DefaultFileFolder();
  const std::string path = m_host.AskSavePath("Save Text Results As", folder, "Untitled",
                                              "Output Files (*.txt)|*.txt|All Files (*.*)|*.*", "txt");
  if (path.empty()) return;
  // Stored as soon as a path is chosen, so the folder is remembered even when the writing then
  // fails.
  kv::WriteProfileString(kExportSection, "InitialDir", FolderOf(path));
  wxBusyCursor wait;
  // The text replaces the file only once it is stored whole: a full disk leaves the old file.
  kv::fs::ReplacementFile file;
  if (const int err = file.Open(path); err != 0) {
    ShowError("'" + path + "'\n" + FileWriteFailureText(err, file.OpenFailure()));
    return;
  }
  m_host.SetMainStatusText(kPleaseWait);
  std::string content = text->GetText().utf8_string();
  // A tab becomes a full tab width of spaces wherever it stands: with a width of 4, the text a,
  // tab, b becomes a, four spaces, b. The columns to its left are not taken into account.
  if (kv::GetProfileInt("Options\\Results\\Text", "Save Tabs As Spaces", 0) != 0)
    content = ReplaceAll(content, "\t", std::string(static_cast<std::size_t>(text->GetTabWidth()), ' '));
  content = WithCrLf(content);
  // The first failure is the one reported: Commit is tried only after a complete write, and a
  // failed write is abandoned so that the existing file stays.
  int err = file.Write(content);
  if (err == 0)
    err = file.Commit();
  else
    file.Abandon();
  m_host.SetMainStatusText("");
  if (err != 0) ShowError("'" + path + "'.\n" + FileExceptionText(FileErrorCauseFromErrno(err)));
}

// Format 1 preselects text files in the dialog and 2 HTML; the user can still change it there.
void CResultView::ExportSelection(int format) {
  if (!MemoryOk() || Fatal()) return;
  if (SaveGridResults(true, format)) m_host.FocusQueryWindow();
}

// Returns whether the query window should take the focus back. That is false when nothing was
// saved because of a cancelled dialog or a missing grid, and also when the user asked for the file
// to be opened, since its viewer should then keep the focus.
bool CResultView::SaveGridResults(bool selectionOnly, int format) {
  CMSHFlexGrid* grid = ShownGrid();
  if (!grid || Fatal()) return false;
  m_host.RefreshWindow();
  std::shared_ptr<QueryRunData> data = m_host.RunData();
  std::string runText;
  if (data) {
    // The run text is copied in a scope of its own, so that the lock is released before the modal
    // dialog opens; holding it there would block other threads for as long as the user thinks.
    QueryRunData::Guard guard(data->m_lock);
    runText = data->m_strRunText;
  }
  const std::string name = MakeFileNameFromText(runText, m_host.QuotePrefix(), m_host.QuoteSuffix());
  std::string folder = kv::GetProfileString(kExportSection, "InitialDir", "");
  if (folder.empty()) folder = m_host.DefaultFileFolder();
  CExportDialogEx dialog(wxGetTopLevelParent(m_view), name, format, folder);
  dialog.SetTitle(selectionOnly ? "Save Selection" : "Save Grid Results As");
  if (dialog.ShowModal() != wxID_OK || Fatal()) return false;
  // The modal dialog lets events run, and during them the run can replace or hide the grid, so the
  // earlier pointer must not be used any more.
  grid = ShownGrid();
  if (!grid) return false;

  GridExportRequest request;
  request.path = dialog.m_strPath;
  // Any type other than 2 is written as text, so the request holds only the formats 1 and 2.
  request.format = dialog.m_nType == 2 ? 2 : 1;
  request.text.qualifier = dialog.m_strQualifier;
  request.text.delimiter = dialog.m_strDelimiter;
  request.text.columnNames = dialog.m_bColumnNames;
  // Each open-afterwards choice counts only with its own format: a workbook option left ticked in
  // the dialog has no effect on an HTML export.
  request.text.publishExcel = request.format == 1 && dialog.m_bPublishExcel;
  const bool openHtml = request.format == 2 && dialog.m_bPublishHtml;
  const bool giveFocusBack = request.format == 1 ? !request.text.publishExcel : !openHtml;

  const GridCells cells = grid->Cells();
  // A selection is read now, after the dialog, so it is the selection of the grid that is really
  // exported.
  const GridRange range = selectionOnly ? SelectionRange() : cells.All();
  std::string error;
  RunGridExport(cells, range, request, request.text.publishExcel, openHtml, error);
  m_host.SetMainStatusText("");
  if (!error.empty()) ShowError(error);
  return giveFocusBack;
}

void CResultView::RunGridExport(const GridCells& cells, const GridRange& range,
                                const GridExportRequest& request, bool publishExcel, bool openHtml,
                                std::string& error) {
  wxBusyCursor wait;
  m_host.SetMainStatusText(kPleaseWait);
  // The file is written on a worker from the store; the window goes on meanwhile, with a
  // progress dialog (and its Cancel) once the export takes a moment.
  std::atomic<bool> cancel{false};
  // Counts the rows written; the worker raises it and the window's loop reads it for the progress
  // bar, without the mutex.
  std::atomic<std::int64_t> done{0};
  std::mutex lock;
  std::condition_variable finishedSignal;
  bool finished = false;
  GridExportResult result;
  std::string publishError;
  // The worker uses the locals and the arguments by reference, so the function must not end before
  // the join. The results it fills are read only after that join and need no lock.
  std::thread worker([&] {
    result = ExportGridRange(cells, range, request, &cancel, &done);
    // The workbook is built from the text file just written, and therefore only after a successful
    // export, with the same qualifier and delimiter. A failure that leaves no text gets the
    // general one, because an empty publishError would read as success.
    if (result.written && publishExcel &&
        !WriteWorkbook(request.path, request.text.columnNames, request.text.qualifier,
                       request.text.delimiter, result.counts.numericColumns, result.counts.columns,
                       publishError) &&
        publishError.empty())
      publishError = kUnknownErrorText;
    // The flag is set under the mutex, so the waiting side cannot test it, miss the signal and
    // then go to sleep.
    std::lock_guard<std::mutex> guard(lock);
    finished = true;
    finishedSignal.notify_all();
  });

  std::unique_ptr<wxProgressDialog> progress;
  const auto start = std::chrono::steady_clock::now();
  // An empty range counts as one row, which keeps the progress calculation from dividing by zero.
  const std::int64_t rows = std::max<std::int64_t>(range.Rows(), 1);
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(lock);
      // Waits at most 50 milliseconds at a time, so the window handles its events about twenty
      // times a second, and leaves the loop as soon as the worker is done.
      if (finishedSignal.wait_for(guard, std::chrono::milliseconds(50), [&] { return finished; })) break;
    }
    // A quick export ends before the 400 milliseconds are over and shows no dialog at all.
    if (!progress && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(400)) {
      progress = std::make_unique<wxProgressDialog>(
          "Saving", wxString::FromUTF8("Writing '" + request.path + "'..."), 1000,
          wxGetTopLevelParent(m_view), wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME);
    }
    if (progress) {
      // Progress in thousandths: 250 of 2000 rows give 250 * 1000 / 2000 = 125. The product is
      // computed in 64 bits, so large row counts do not overflow it.
      const int permille = static_cast<int>(std::min<std::int64_t>(done.load() * 1000 / rows, 1000));
      // The bar stops at 999, because a progress dialog that reaches its maximum without auto-hide
      // waits for the user to close it. Cancel only sets the flag; the loop goes on until the
      // worker has seen it and ended.
      if (!progress->Update(std::min(permille, 999))) cancel = true;
    } else {
      // Before the dialog exists nothing else handles events, so the loop does it here; the
      // argument makes a nested call return quietly. Once the dialog is up, its Update does this.
      wxTheApp->Yield(true);
    }
  }
  worker.join();
  // The dialog is modal, so it goes before an error box or a viewer can open.
  progress.reset();

  // The desktop's opener is not waited for: the window answers while it works, and a failure
  // it reports, however late, comes in a message box.
  if (!result.error.empty()) {
    // The first failure along the way is reported: the export's, then the workbook's, then the
    // opening's. An export that wrote nothing opens nothing.
    error = result.error;
  } else if (result.written && publishExcel && !publishError.empty()) {
    error = publishError;
  } else if (result.written && publishExcel) {
    m_host.SetMainStatusText(kPleaseWait);
    std::string openError;
    std::unique_ptr<kv::shell::StartedOpener> opener =
        kv::spreadsheet::StartOpeningWorkbook(WorkbookPathFor(request.path), openError);
    // The started opener is handed over to the watcher, which outlives this function; without one,
    // the reason is reported at once.
    if (opener)
      WatchOpener(m_view, std::move(opener));
    else
      error = openError.empty() ? kUnknownErrorText : openError;
  } else if (result.written && openHtml) {
    m_host.SetMainStatusText(kPleaseWait);
    OpenLinkFromWindow(m_view, kv::shell::FileUrl(request.path));
  }
}

// --- find

bool CResultView::CanFind() const {
  if (ShownGrid()) return GridHasRows();
  return m_host.CanOpenTextFind();
}

bool CResultView::CanFindNext() const {
  // Without a search text the menu item is disabled, while OnEditRepeat still copes with that case
  // by opening the dialog.
  if (ShownGrid()) return GridHasRows() && !SharedGridFind().text.empty();
  return m_host.CanFindInText();
}

bool CResultView::CanFindPrevious() const {
  // The grid is searched forward only, so Find Previous is offered for the text alone.
  if (ShownGrid()) return false;
  return m_host.CanFindInText();
}

void CResultView::OnEditFind() {
  CMSHFlexGrid* grid = ShownGrid();
  if (!grid) {
    m_host.OpenTextFind();
    return;
  }
  if (Fatal()) return;
  std::string initial;
  {
    wxBusyCursor wait;
    m_host.SetMainStatusText(kPleaseWait);
    // Switched off until the dialog is accepted, so a cancelled dialog leaves no F3 hint for a
    // later search.
    m_bShowFindPrompt = false;
    // The current cell's text is proposed as the search text, if the setting allows it and there
    // is a cell to read.
    if (kv::GetProfileInt(kFindOptionsSection, "Populate Find What", 1) != 0 && grid->ShownRows() > 0)
      initial = std::string(grid->FullText(grid->CurrentRow(), grid->CurrentCol()));
  }
  CEditGridFindDlg dialog(wxGetTopLevelParent(m_view), initial);
  m_host.SetMainStatusText("");
  if (dialog.ShowModal() != wxID_OK || Fatal()) return;
  m_bShowFindPrompt = true;
  GridFindOptions& options = SharedGridFind();
  options.text = dialog.m_strFind;
  options.wholeCell = dialog.m_bWholeCell;
  options.matchCase = dialog.m_bMatchCase;
  options.byRows = dialog.m_bByRows;
  // Forgets the old starting cell, so that the new search goes once round the grid from the cell
  // that is current now.
  ResetGridFind();
  FindNextInGrid();
}

void CResultView::OnEditRepeat() {
  if (!ShownGrid()) {
    m_host.FindInText(false);
    return;
  }
  if (Fatal()) return;
  // With no search text yet, Find Next becomes Find, whose dialog then asks for one.
  if (!SharedGridFind().text.empty())
    FindNextInGrid();
  else
    OnEditFind();
}

void CResultView::OnFindPrevious() {
  if (!ShownGrid()) m_host.FindInText(true);
}

void CResultView::OnViewDeactivated() {
  m_host.SetMainStatusText("");
  // A find dialog left over the result text would search a text that a grid now covers.
  if (ShownGrid()) m_host.CloseTextFind();
}

void CResultView::ResetGridFind() {
  // The key hook calls this for nearly each key pressed on a grid; once reset, further calls
  // return here and do not wipe a status text set by others.
  if (m_bGridFindReset) return;
  m_nFindOriginRow = -1;
  m_nFindOriginCol = -1;
  m_host.SetMainStatusText("");
  m_bGridFindReset = true;
}

void CResultView::FindNextInGrid() {
  CMSHFlexGrid* grid = ShownGrid();
  if (!grid || Fatal()) return;
  wxBusyCursor wait;
  m_host.SetMainStatusText(kPleaseWait);
  m_bGridFindReset = false;
  const GridFindOptions options = SharedGridFind();
  const GridCells cells = grid->Cells();
  const std::int64_t row = grid->CurrentRow();
  const int col = grid->CurrentCol();
  // The first search of a cycle remembers where it began. Repeated searches go on from the current
  // cell but keep this origin, which is how the search can tell that it has been all the way
  // round.
  if (m_nFindOriginRow == -1 || m_nFindOriginCol == -1) {
    m_nFindOriginRow = row;
    m_nFindOriginCol = col;
  }
  // Row and column say where to go on from, the origin where to stop. The last column is ColCount
  // - 1, because the count includes the row number column.
  const GridFindHit hit = SearchGridCells(
      [&cells](std::int64_t r, int c) { return cells.Value(r, c); }, cells.DataRows(),
      cells.ColCount() - 1, row, col, m_nFindOriginRow, m_nFindOriginCol, options);
  if (hit.found) {
    grid->SetCurrentCell(static_cast<int>(hit.row), hit.col);
    grid->SetFocus();
    const int r = static_cast<int>(hit.row), c = hit.col;
    // A cell not wholly in view comes to the top left of the view.
    const wxSize client = grid->GetGridWindow()->GetClientSize();
    // CellToRect uses wxGrid's own numbering from 0, without the header row and the row number
    // column: a hit in row 5, column 2 is cell (4, 1) there.
    const wxRect rect = grid->CellToRect(r - 1, c - 1);
    const wxPoint at = grid->CalcScrolledPosition(rect.GetTopLeft());
    // The visibility test alone is not enough for a cell that is partly cut off, so its edges are
    // compared with the client area too; a negative position means that its start is scrolled out.
    if (!grid->IsColVisible(c) || at.x + rect.width > client.x || at.x < 0) grid->SetFirstVisibleCol(c);
    if (!grid->IsRowVisible(r) || at.y + rect.height > client.y || at.y < 0) grid->SetFirstVisibleRow(r);
    // The F3 hint appears with the first hit after the dialog only; later hits clear the status
    // text.
    if (m_bShowFindPrompt) {
      m_host.SetMainStatusText("Press F3 to find the subsequent occurrence(s)");
      m_bShowFindPrompt = false;
    } else {
      m_host.SetMainStatusText("");
    }
    return;
  }
  // Ends the cycle, so the next search starts a new round from the current cell. The status text
  // is cleared before the report, which may write its own text there.
  ResetGridFind();
  m_host.SetMainStatusText("");
  ReportNotFound(GridFindReportText(options.text));
}

// --- printing

bool CResultView::CanPrint() const {
  // A grid can be printed as soon as its own rows are complete, even while the run goes on with
  // later result sets; the text must wait for the end of the whole run or file search.
  if (CMSHFlexGrid* grid = ShownGrid()) return !IsFilling(grid);
  return Text() && !m_host.IsExecuting() && !m_host.IsFindInFilesRunning();
}

// The caller owns the new printout. It holds the grid's pointer, not a copy of the cells, and
// making it can change the column widths on screen.
wxPrintout* CResultView::NewGridPrintout(CMSHFlexGrid* grid) {
  // The pages show each column at its width in the grid: sized to their texts first, so that
  // no printed value is cut (measured over the first rows, as a capture of the screen would).
  if (kv::GetProfileInt("Options\\Results\\Grid", "Size Cols to Fit", 1) != 0)
    ShowErrorIfAny(SizeColumnsToFit(2, 1771));
  std::string runText;
  if (std::shared_ptr<QueryRunData> data = m_host.RunData()) {
    QueryRunData::Guard guard(data->m_lock);
    runText = data->m_strRunText;
  }
  return new CGridPrintout(grid, m_host.DocumentTitle(), runText);
}

void CResultView::OnFilePrint(bool direct) {
  if (!CanPrint() || !MemoryOk()) return;
  CMSHFlexGrid* grid = ShownGrid();
  try {
    wxBusyCursor wait;
    m_host.SetMainStatusText(kPleaseWait);
    // An open preview is closed first, before a new printout is made for the same content.
    m_host.ClosePreview();
    if (grid) {
      std::unique_ptr<wxPrintout> printout(NewGridPrintout(grid));
      RunPrintJob(m_view, printout.get(), !direct);
      // Printing can let events run, so the grid gets the focus only if it is still the one in
      // view; the pointer is compared before it is used.
      if (ShownGrid() == grid) grid->SetFocus();
    } else {
      m_host.PrintText(!direct);
      if (wxStyledTextCtrl* text = Text(); text && text->IsShown()) text->SetFocus();
    }
  } catch (const std::exception& e) {
    ShowError(e.what());
  } catch (...) {
    ShowError({});
  }
  m_host.SetMainStatusText("");
}

void CResultView::OnFilePrintPreview() {
  // Print Preview while a preview is open ends it.
  if (m_host.IsPreviewing()) {
    m_host.ClosePreview();
    return;
  }
  if (!CanPrint() || !MemoryOk()) return;
  try {
    wxBusyCursor wait;
    m_host.SetMainStatusText(kPleaseWait);
    CMSHFlexGrid* grid = ShownGrid();
    wxPrintout* printout = grid ? NewGridPrintout(grid) : m_host.NewTextPrintout();
    wxPrintDialogData data(SharedPageSetupData().GetPrintData());
    // The preview takes over the printout and deletes it. The null second printout means that the
    // preview offers no printing of its own.
    m_host.ShowPreview(new wxPrintPreview(printout, nullptr, &data), grid != nullptr);
  } catch (...) {
  }
  m_host.SetMainStatusText("");
}

// --- the grid context menu

bool CResultView::IsOnColumnBorder(const wxPoint& point, int& col) const {
  CMSHFlexGrid* grid = ShownGrid();
  // The column is both input and result: the caller passes the column under the mouse and gets
  // back the one whose right border was hit.
  if (!grid || col < 0 || col >= grid->ColCount()) return false;
  int x0 = 0, y0 = 0;
  grid->GetViewStart(&x0, &y0);
  // GetViewStart counts in scroll steps, so the step width turns it into the pixels by which the
  // columns are shifted.
  const int scrolled = x0 * grid->GetScrollLineX();
  const int labels = grid->GetRowLabelSize();
  // A border can be hit up to 3 pixels to either side. With row labels 40 wide, a column ending at
  // 180 and 60 pixels scrolled away, the edge lies at 40 + 180 - 60 = 160, and 157 to 163 count as
  // on it.
  auto near = [&point](int edge) { return point.x >= edge - 3 && point.x <= edge + 3; };
  // Right edges in the grid's client coordinates; the row numbers' edge does not scroll.
  auto rightEdge = [&](int c) { return c == 0 ? labels : labels + grid->ColRightPx(c) - scrolled; };
  if (near(rightEdge(col))) return true;
  // Just right of a border the mouse is already over the next column, so the border to its left is
  // tried too: a point 2 pixels into column 3 sizes column 2.
  if (col >= 1 && near(rightEdge(col - 1))) {
    col -= 1;
    return true;
  }
  return false;
}

int CResultView::HeaderBorderColumn(const wxPoint& point) const {
  CMSHFlexGrid* grid = ShownGrid();
  // Only the header row has borders to size; -1 stands for no border.
  if (!grid || grid->MouseRow() != 0) return -1;
  // Right of the last column the mouse is over no column, yet it can be on its border: the
  // grid takes a press on a border for a drag and moves the border to the pressed pixel, so
  // the double-click's second press already lies just right of the last column.
  int col = grid->MouseCol() >= 0 ? static_cast<int>(grid->MouseCol()) : grid->ColCount() - 1;
  return IsOnColumnBorder(point, col) ? col : -1;
}

// Builds the menu and, on the way, can move the selection to the clicked cell, so that the
// commands act on what was clicked. Call it only when the menu is really about to open.
std::vector<ResultMenuItem> CResultView::GridContextMenu(bool keyboard) {
  std::vector<ResultMenuItem> items;
  CMSHFlexGrid* grid = ShownGrid();
  if (!grid) return items;
  GridMenuInput in;
  in.keyboard = keyboard;
  std::shared_ptr<QueryRunData> data = m_host.RunData();
  if (data && m_host.IsExecuting()) {
    // The store being filled is compared under the lock, because the run moves on to its next grid
    // on another thread.
    QueryRunData::Guard guard(data->m_lock);
    in.filling = data->m_queryContext.pGrid && data->m_queryContext.pGrid == grid->Store();
  }
  in.hasRows = GridHasRows();
  in.mouseRow = grid->MouseRow();
  in.mouseCol = grid->MouseCol();
  in.curRow = grid->CurrentRow();
  in.curCol = grid->CurrentCol();
  in.selEndRow = grid->SelEndRow();
  in.selEndCol = grid->SelEndCol();
  // Counts the header as row 0, so the valid row indices run from 0 to the number of rows shown.
  in.rowCount = grid->ShownRows() + 1;
  in.colCount = grid->ColCount();
  if (in.hasRows) {
    const GridSelection s = ContextMenuSelection(in);
    // The grid is touched only when the rules change the selection. The input is then brought into
    // line with it, because the item rules below read the new selection from there.
    if (s != GridSelection{in.curRow, in.selEndRow, in.curCol, in.selEndCol}) {
      grid->SetCurrentCell(static_cast<int>(s.curRow), s.curCol);
      grid->SetSelEndRow(static_cast<int>(s.selEndRow));
      grid->SetSelEndCol(s.selEndCol);
      in.curRow = s.curRow;
      in.curCol = s.curCol;
      in.selEndRow = s.selEndRow;
      in.selEndCol = s.selEndCol;
    }
  }
  // Off the columns the mouse column is negative; column 0 stands in, so the header and sort mark
  // lookups get a valid index.
  const int mouseCol = static_cast<int>(std::max<std::int64_t>(in.mouseCol, 0));
  const GridMenuItems rules =
      ContextMenuItems(in, grid->Store()->HeaderName(mouseCol), grid->SortMark(mouseCol),
                       grid->Store()->HeaderName(std::min(in.curCol, in.selEndCol)));
  items.push_back({resultcmd::kEditCopy, "&Copy", rules.copyEnabled, {}});
  items.push_back({resultcmd::kCopyColumnNames, "Copy Column &Name(s)", true, {}});
  items.push_back({resultcmd::kCopyNamesAndData, "Copy Col&umn Name(s) and Data", rules.copyEnabled, {}});
  items.push_back({resultcmd::kCopyHtml, "Copy in &HTML Format", true, {}});
  // An empty item parts the groups. An item with id 0 runs no command and only holds a submenu.
  items.push_back({});
  items.push_back({resultcmd::kEditSelectAll, "&Select All", true, {}});
  items.push_back({0, "Save S&election As", true,
                   {{resultcmd::kExportSelection, "E&xport Files...", true, {}},
                    {resultcmd::kExportSelectionHtml, "&HTML Files...", true, {}}}});
  items.push_back({});
  items.push_back({resultcmd::kEditFind, "&Find...", rules.copyEnabled, {}});
  items.push_back({});
  items.push_back({resultcmd::kSortAscending, rules.sortAscending, rules.sortAscendingEnabled, {}});
  items.push_back({resultcmd::kSortDescending, rules.sortDescending, rules.sortDescendingEnabled, {}});
  items.push_back({resultcmd::kSortSelectionAscending, rules.sortSelectionAscending,
                   rules.sortSelectionEnabled, {}});
  items.push_back({resultcmd::kSortSelectionDescending, rules.sortSelectionDescending,
                   rules.sortSelectionEnabled, {}});
  items.push_back({});
  items.push_back({resultcmd::kViewContents, "&View Contents", rules.viewContentsEnabled, {}});
  items.push_back({});
  items.push_back({0, "Si&ze to Fit", true,
                   {{resultcmd::kSizeSelectedColumns, "&Selected Column(s)", true, {}},
                    {resultcmd::kSizeAllColumns, "&All Columns", true, {}},
                    {resultcmd::kSizeRowNumberColumn, "&Row Number Column", true, {}}}});
  return items;
}

// The keyboard form places the menu at the current cell, the mouse form at the given point or,
// without one, at the mouse.
void CResultView::OnGridContextMenu(bool keyboard, const wxPoint& screenPoint) {
  CMSHFlexGrid* grid = ShownGrid();
  if (!grid) return;
  try {
    wxPoint at;
    if (keyboard) {
      const int r = grid->CurrentRow(), c = grid->CurrentCol();
      // The current row can be scrolled away, and the menu would then open outside the grid, so
      // the row is brought into view before its position is measured.
      if (!grid->IsRowVisible(r)) grid->SetFirstVisibleRow(r);
      const wxRect rect = grid->CellToRect(r - 1, c - 1);
      const wxPoint centre = grid->CalcScrolledPosition(rect.GetTopLeft()) +
                             wxPoint(rect.width / 2, rect.height / 2);
      // The centre is measured in the window that draws the cells, while the menu is placed in the
      // whole grid, labels included; going through screen coordinates converts one into the other.
      at = grid->ScreenToClient(grid->GetGridWindow()->ClientToScreen(centre));
    } else {
      at = grid->ScreenToClient(screenPoint == wxDefaultPosition ? wxGetMousePosition() : screenPoint);
      // A right press on a header border opens no menu, as that place belongs to column sizing.
      if (HeaderBorderColumn(at) >= 0) return;
    }
    // Drawing is held back while the selection may change. The inner catch makes sure that it is
    // switched on again after a failure, which otherwise would leave the grid frozen.
    grid->SetRedraw(false);
    std::vector<ResultMenuItem> items;
    try {
      items = GridContextMenu(keyboard);
    } catch (...) {
    }
    grid->SetRedraw(true);
    grid->RefreshControl();
    if (!items.empty()) m_host.PopupMenu(items, grid, at);
  } catch (...) {
  }
}

// --- sorting

bool CResultView::IsFilling(CMSHFlexGrid* grid) const {
  std::shared_ptr<QueryRunData> data = m_host.RunData();
  // Outside a run no grid counts as filling, even if the run data still names a store. During one
  // only the grid being filled does, so the finished grids of the same run can already be sorted
  // and printed.
  if (!grid || !data || !m_host.IsExecuting()) return false;
  QueryRunData::Guard guard(data->m_lock);
  return data->m_queryContext.pGrid && data->m_queryContext.pGrid == grid->Store();
}

bool CResultView::CanSortColumn() const {
  CMSHFlexGrid* grid = ShownGrid();
  // Fewer than two rows leave nothing to sort, and a grid being filled must keep its row order
  // while rows are added.
  return grid && GridHasRows() && !Fatal() && !IsFilling(grid) && grid->ShownRows() >= 2;
}

bool CResultView::CanSortSelection() const {
  CMSHFlexGrid* grid = ShownGrid();
  // The selection must span more than one row; how many columns it covers does not matter.
  return grid && GridHasRows() && !Fatal() && !IsFilling(grid) && grid->CurrentRow() != grid->SelEndRow();
}

void CResultView::OnSort(bool selectionOnly, bool ascending) {
  CMSHFlexGrid* grid = ShownGrid();
  if (!grid || !MemoryOk()) return;
  // This is the direction asked for; SortGrid can still turn it round when the column already
  // carries a sort mark.
  m_bSortAscending = ascending;
  SortGridShowingErrors(selectionOnly);
}

// Sorts, draws the grid again whatever happened, and reports a failure.
void CResultView::SortGridShowingErrors(bool selectionOnly) {
  std::string error;
  try {
    SortGrid(selectionOnly);
  } catch (const std::bad_alloc&) {
    error = kMemoryExceptionText;
  } catch (const std::exception& e) {
    error = e.what();
  }
  // The sort may have stopped with drawing switched off, so it is switched on here in any case,
  // before the message box appears over the grid.
  if (CMSHFlexGrid* grid = ShownGrid()) {
    grid->SetRedraw(true);
    grid->RefreshControl();
  }
  ShowErrorIfAny(error);
}

void CResultView::SortGrid(bool selectionOnly) {
  CMSHFlexGrid* grid = ShownGrid();
  if (!grid || grid->ShownRows() < 1) return;
  wxBusyCursor wait;
  m_host.SetMainStatusText(kPleaseWait);
  grid->SetRedraw(false);
  // A selection is sorted by its leftmost column, whichever way it was dragged.
  const int col = selectionOnly ? std::min(grid->CurrentCol(), grid->SelEndCol()) : grid->CurrentCol();
  // One column carries the mark; sorting a marked column again turns its direction round.
  if (const int marked = grid->SortMarkCol(); marked > 0) {
    // The mark on the column decides and overrides the direction asked for: a column marked " >"
    // is sorted descending next, one with the other mark ascending. A mark on a different column
    // is only removed.
    if (marked == col) m_bSortAscending = grid->SortMark(marked) != " >";
    grid->ClearSortMark();
  }
  // Both ends are included and start from 1. A selection dragged from row 9 up to row 4 sorts rows
  // 4 to 9 and leaves the others in place.
  const int first = selectionOnly ? std::min(grid->CurrentRow(), grid->SelEndRow()) : 1;
  const int last = selectionOnly ? std::max(grid->CurrentRow(), grid->SelEndRow()) : grid->ShownRows();
  const std::shared_ptr<GridStore>& store = grid->Store();
  const bool ascending = m_bSortAscending;
  // The callback reorders row entries between begin and end, not the stored values. The comparison
  // is chosen from the column's kind and from the rows in that range.
  grid->SortRows(first, last, [&store, col, ascending](std::int32_t* begin, std::int32_t* end) {
    const SortCompare how = ChooseSortCompare(*store, col, store->ColumnKind(col), begin, end);
    SortStoreRows(*store, col, how, ascending, begin, end);
  });
  // Sorting a selection leaves the grid without a mark, since the column as a whole is then not in
  // order.
  if (!selectionOnly) grid->SetSortMark(col, ascending);
  grid->SetRedraw(true);
  grid->RefreshControl();
  // The sorted column (and the row numbers) widened once per grid for the mark, when asked.
  if (!selectionOnly && kv::GetProfileInt("Options\\Results\\Grid", "Auto Adjust Col Width", 0) != 0) {
    std::set<int>& sized = m_sortSizedColumns[store.get()];
    for (int c : {0, col}) {
      // The insert succeeds only the first time for a grid and column, so a width the user sets
      // later survives further sorts.
      if (sized.insert(c).second) AutoSizeColumn(c, false);
    }
  }
  m_host.SetMainStatusText("");
}

void CResultView::OnGridClick(bool ctrlOrShift) {
  CMSHFlexGrid* grid = ShownGrid();
  if (!grid) return;
  ResetGridFind();
  // A click with Ctrl or Shift works on the selection, so it ends the find cycle but does not
  // sort.
  if (ctrlOrShift) return;
  // Sorting needs a click in the header row, right of the row numbers, on the column that is now
  // current; the setting can switch it off, and a grid still being filled is left alone.
  if (GridHasRows() && kv::GetProfileInt("Options\\Results\\Grid", "Sort Column", 1) != 0 && !IsFilling(grid) &&
      grid->MouseRow() == 0 && grid->MouseCol() > 0 && grid->ShownRows() >= 2 &&
      grid->MouseCol() == grid->CurrentCol()) {
    // No direction is set here: an unmarked column takes the one used last, and a marked column is
    // turned round in SortGrid.
    SortGridShowingErrors(false);
  }
}

// --- column sizing

void CResultView::AutoSizeColumn(int col, bool noScroll, std::int64_t lastRow) {
  CMSHFlexGrid* grid = ShownGrid();
  if (!grid || col < 0 || col >= grid->ColCount()) return;
  const CharWidths widths = grid->MeasuredCharWidths();
  // A window on no display gives -1; the first display is used then.
  const int display = std::max(wxDisplay::GetFromWindow(grid), 0);
  // A column may take up to nine tenths of the display's width, for instance 1728 of 1920 pixels,
  // so that one long value does not push all the others out of reach.
  const int limit = static_cast<int>(wxDisplay(static_cast<unsigned>(display)).GetGeometry().width * 0.9);
  std::shared_ptr<QueryRunData> data = m_host.RunData();
  const bool highDpi = data && data->m_bHighDpi.load();
  const ColumnFit fit = FitColumn(grid->Cells(), col, lastRow, grid->ShownRows() + 1, widths, limit, highDpi);
  grid->SetColWidthPx(col, fit.widthPx);
  // A column cut at the limit moves to the left edge, where the most of it can be seen. The row
  // number column does not scroll and is left out.
  if (fit.clipped && !noScroll && col > 0) grid->SetFirstVisibleCol(col);
}

// Mode 0 sizes the row number column, 1 the selected columns and any other value all of them. A
// failure comes back as text instead of being shown, so that drawing and status text are restored
// first.
std::string CResultView::SizeColumnsToFit(int mode, std::int64_t lastRow) {
  CMSHFlexGrid* grid = ShownGrid();
  ResultPanes* panes = m_host.Panes();
  if (!grid || !panes || !panes->CaptionIsGrid()) return {};
  wxBusyCursor wait;
  m_host.SetMainStatusText(kPleaseWait);
  std::string error;
  grid->SetRedraw(false);
  try {
    if (mode == 0) {
      AutoSizeColumn(0, false, lastRow);
    } else if (mode == 1) {
      const int a = std::min(grid->CurrentCol(), grid->SelEndCol()), b = std::max(grid->CurrentCol(), grid->SelEndCol());
      for (int c = a; c <= b; ++c) AutoSizeColumn(c, false, lastRow);
    } else {
      // Scrolling is switched off here, because otherwise each clipped column in turn would pull
      // the view along to itself.
      for (int c = 0; c < grid->ColCount(); ++c) AutoSizeColumn(c, true, lastRow);
    }
  } catch (const std::bad_alloc&) {
    error = kMemoryExceptionText;
  } catch (const std::exception& e) {
    error = e.what();
  }
  grid->SetRedraw(true);
  grid->RefreshControl();
  m_host.SetMainStatusText("");
  return error;
}

void CResultView::OnGridDoubleClick(const wxPoint& point) {
  // The border is found again from the point of the double-click; one elsewhere in the grid gives
  // -1 and does nothing.
  const int col = HeaderBorderColumn(point);
  if (col < 0) return;
  m_host.SetMainStatusText(kPleaseWait);
  std::string error;
  try {
    AutoSizeColumn(col, false);
  } catch (const std::exception& e) {
    error = e.what();
  }
  m_host.SetMainStatusText("");
  ShowErrorIfAny(error);
}

// --- messages navigation

void CResultView::SelectMessageLine(int position) {
  wxStyledTextCtrl* text = Text();
  if (!text || position < 0) return;
  try {
    const int line = text->LineFromPosition(position);
    const int start = text->PositionFromLine(line);
    const std::string lineText = text->GetLineText(line).utf8_string();
    const LineSpan span = MessageLineSpan(lineText);
    // The span is in UTF-8 bytes, and so are the text control's positions, so the two can be
    // added: in a line that starts at 120, a span of 2 to 15 selects 122 to 135. The end is held
    // within the text.
    const int end = std::min(start + static_cast<int>(span.end), text->GetLength());
    text->SetSelection(start + static_cast<int>(span.start), end);
    text->EnsureCaretVisible();
    m_strSelectedMessage = text->GetSelectedText().utf8_string();
  } catch (...) {
  }
}

// Returns true only when the error block around the caret leads to a batch in the editor; on false
// neither the selection nor the editor has been moved, unless the last steps failed.
bool CResultView::GoToErrorAtCaret() {
  wxStyledTextCtrl* text = Text();
  std::shared_ptr<QueryRunData> data = m_host.RunData();
  if (!text || !data) return false;
  try {
    {
      // The lock covers only the check for known error batches and is released before the host is
      // asked to search and to move the editor.
      QueryRunData::Guard guard(data->m_lock);
      if (data->m_errorBatches.empty()) return false;
    }
    const int caret = text->GetSelectionStart();
    const std::string block = ErrorBlockAround(text->GetText().utf8_string(), static_cast<std::size_t>(caret));
    if (block.empty()) return false;
    const int batchStart = m_host.FindErrorBatch(block);
    if (batchStart < 0) return false;
    // The message is selected first and the editor's batch last, so the host's editor has the
    // final say.
    SelectMessageLine(caret);
    m_host.SelectBatchInEditor(batchStart);
    return true;
  } catch (...) {
    return false;
  }
}

bool CResultView::OnMessagesDoubleClick() {
  wxStyledTextCtrl* text = Text();
  if (!text || ShownGrid()) return false;
  try {
    // The same text control shows either file search results or run messages; a line of the first
    // names a file and line, one of the second belongs to an error block.
    if (m_host.IsFindInFilesOutput()) {
      std::string path;
      int line = -1;
      // The parser is given a file test so that it can check a candidate path against the disk.
      // The path stays empty or the line below 1 when the line names no place.
      ParseFoundLine(text->GetLineText(text->LineFromPosition(text->GetSelectionStart())).utf8_string(),
                     m_host.TagPrefixMode(), path, line,
                     [](const std::string& p) { return wxFileExists(wxString::FromUTF8(p)); });
      return !path.empty() && line > 0 && OpenFileAtLine(path, line);
    }
    return GoToErrorAtCaret();
  } catch (...) {
    return false;
  }
}

bool CResultView::OpenFileAtLine(const std::string& path, int line, bool picked) {
  if (path.empty() || line <= 0) return false;
  wxBusyCursor wait;
  // The document is opened first, so a file that cannot be opened leaves the selection and the
  // tags as they were.
  if (!m_host.OpenDocumentAtLine(path, line)) return false;
  // The found line in the messages becomes the selected message and the current tag.
  if (wxStyledTextCtrl* text = Text()) {
    // The prefix is built in the same mode in which the lines are parsed, so that it can match the
    // text of the result line; the first match from the top is taken.
    const std::string prefix = FormatTagPrefix(path, line, m_host.TagPrefixMode());
    const int at = text->FindText(0, text->GetLength(), wxString::FromUTF8(prefix), wxSTC_FIND_MATCHCASE);
    // Without a matching line nothing is selected or tagged, yet the call still succeeds, because
    // the file is open.
    if (at >= 0) {
      const int l = text->LineFromPosition(at);
      text->SetSelection(text->PositionFromLine(l), text->GetLineEndPosition(l));
      m_strSelectedMessage = text->GetSelectedText().utf8_string();
      m_host.AddTag(path, line, picked);
    }
  }
  return true;
}

bool CResultView::CanGoToErrorBatchOrTag() const {
  if (m_host.IsFindInFilesOutput()) return !m_host.FoundPath().empty() && m_host.FoundLine() > 0;
  std::shared_ptr<QueryRunData> data = m_host.RunData();
  if (!data) return false;
  // The run adds its error batches on another thread, so even the test for emptiness takes the
  // lock.
  QueryRunData::Guard guard(data->m_lock);
  return !data->m_errorBatches.empty();
}

void CResultView::OnGoToErrorBatchOrTag() {
  if (m_host.IsFindInFilesOutput()) {
    // Path and line are copied before the file is opened. The found line is forgotten afterwards
    // whether or not the opening succeeded.
    const std::string path = m_host.FoundPath();
    const int line = m_host.FoundLine();
    OpenFileAtLine(path, line);
    m_host.ForgetFoundLine();
    return;
  }
  GoToErrorAtCaret();
}

bool CResultView::CanOpenFoundFile() const {
  return m_host.IsFindInFilesOutput() && !m_host.FoundPath().empty() && m_host.FoundLine() > 0;
}

void CResultView::OnOpenFileLocation() {
  m_host.SetMainStatusText(kPleaseWait);
  ShowFolderFromWindow(m_view, m_host.FoundPath());
  m_host.SetMainStatusText("");
}

bool CResultView::CanRefresh() const {
  // Refresh is offered only during a run with the text in view, while new messages can still
  // arrive; it needs at least one message to show.
  if (ShownGrid() || !m_host.IsConnected() || !m_host.IsExecuting()) return false;
  std::shared_ptr<QueryRunData> data = m_host.RunData();
  return data && !data->MessagesCopy().empty();
}

void CResultView::OnRefresh() {
  ResultPanes* panes = m_host.Panes();
  if (!panes || !CanRefresh()) return;
  // The selection is saved before the messages are shown again, because putting in the newer text
  // would lose it.
  panes->SaveMessagesSelection();
  panes->ShowMessagesPane();
}
