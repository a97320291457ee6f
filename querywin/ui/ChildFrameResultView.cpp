// The result view's input and fonts: the mouse wheel and Tab / Shift+Tab over a grid, Match
// Brace in the text, and the Grid Font and Results in Text Font commands that every query
// window shares.
#include <sql.h>
#include <sqlext.h>

#include <wx/filefn.h>
#include <wx/print.h>
#include <wx/stc/stc.h>
#include <wx/utils.h>

#include <cmath>
#include <set>

#include "common/LogFont.h"
#include "common/ui/ControlHelpers.h"
#include "common/ui/FontDialog.h"
#include "common/ui/LogFontWx.h"
#include "exec/ErrorNavigation.h"
#include "exec/QueryRunData.h"
#include "platform/registry/Profile.h"
#include "common/ui/Printing.h"
#include "querywin/EditorPrintLayout.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/EditorPrintout.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/CommandMenu.h"
#include "querywin/ui/CommandRouting.h"
#include "querywin/ui/Prompts.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "querywin/ui/ResultViewFonts.h"
#include "querywin/ui/TextFinder.h"
#include "results/ResultViewRules.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ResultPanes.h"
#include "results/ui/ResultView.h"

namespace {

// Connects a query window to its result view and gives the result text and grids their keys,
// wheel, menus and fonts. CreateResultViewInput needs the panes, the text and the result view
// window to exist; it makes the ResultViewSide first, then the CResultView that calls back through
// it, and hooks grid creation so that new grids get their handlers. The font and brace commands
// ask ShownGrid which of grid or text is in front. The two fonts live in function-local statics
// shared by the windows: loaded from the profile on first use, changed by the choosers, applied to
// the open windows and then saved.
constexpr const char* kTextFontSection = "Options\\Results\\Text\\Font";
constexpr const char* kGridFontSection = "Options\\Results\\Grid\\Font";

// Null means that the text, not a grid, is in front: a grid that is active but hidden counts as no
// grid. Callers use the result to choose between grid and text behaviour.
CMSHFlexGrid* ShownGrid(ResultPanes* panes) {
  CMSHFlexGrid* grid = panes ? panes->ActiveGrid() : nullptr;
  return grid && grid->IsShown() ? grid : nullptr;
}

wxFont MakeResultTextFont() {
  kv::LogFont lf;
  lf.height = kv::GetProfileInt(kTextFontSection, "Height", 0);
  // Height doubles as the sign that a font was saved: 0, also the default for a missing entry,
  // means none was. A saved font that can't be built falls through to the 10 point fixed-width
  // default too.
  if (lf.height != 0) {
    kv::ReadLogFont(kTextFontSection, lf);
    wxFont font = kv::FontFromLogFont(lf);
    if (font.IsOk()) return font;
  }
  return wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE));
}

// Every grid of a window's lower pane.
std::set<CMSHFlexGrid*> GridsOf(ResultPanes* panes) {
  std::set<CMSHFlexGrid*> grids;
  if (!panes) return grids;
  // Grid numbers start at 1, so the last one equals GridCount().
  for (int n = 1; n <= panes->GridCount(); ++n)
    if (CMSHFlexGrid* g = panes->Grid(n)) grids.insert(g);
  // The active grid is added in case it is not among the numbered ones; the set keeps it from
  // appearing twice when it is.
  if (CMSHFlexGrid* g = panes->ActiveGrid()) grids.insert(g);
  return grids;
}

// Gives the whole text one font and keeps the selection. A null control or an invalid font leaves
// everything as it was.
void ApplyTextFont(wxStyledTextCtrl* text, const wxFont& font) {
  if (!text || !font.IsOk()) return;
  const int anchor = text->GetAnchor(), caret = text->GetCurrentPos();
  text->StyleSetFont(wxSTC_STYLE_DEFAULT, const_cast<wxFont&>(font));
  // StyleClearAll copies the default style to every other style, so it has to follow StyleSetFont;
  // the other way round, the other styles would keep the old font.
  text->StyleClearAll();
  text->SetAnchor(anchor);
  text->SetCurrentPos(caret);
  text->Refresh();
}

}  // namespace

// Returned by reference because ChooseTextFont assigns the new font through it. The font is built
// on the first call rather than at program start, when wxWidgets is not yet ready to create fonts.
wxFont& SharedResultTextFont() {
  static wxFont font;
  if (!font.IsOk()) font = MakeResultTextFont();
  return font;
}

// Reads the saved grid font once and then returns the same object, which ChooseGridFont changes in
// place. With nothing saved, the setting keeps its default values.
GridFontSetting& SharedGridFontSetting() {
  static GridFontSetting setting;
  static bool read = false;
  if (!read) {
    // Set before the read, so the profile is consulted a single time even when it holds no font.
    read = true;
    kv::LogFont lf;
    lf.height = kv::GetProfileInt(kGridFontSection, "Height", 0);
    if (lf.height != 0) {
      int bold = 0, size = 0;
      kv::ReadLogFont(kGridFontSection, lf, true, &bold, &size);
      setting.faceName = lf.faceName;
      // sizeCy counts ten-thousandths of a point, so 9.75 points is 97500. A stored size is taken
      // as it is; when it is 0, the size is worked out from the saved font's height.
      setting.sizeCy = size != 0 ? size
                                 : std::llround(kv::FontFromLogFont(lf).GetFractionalPointSize() * 10000);
      setting.bold = bold != 0;
      setting.italic = lf.italic != 0;
      setting.underline = lf.underline != 0;
      // A weight that is zero or negative becomes 400, the normal weight.
      setting.weight = lf.weight > 0 ? lf.weight : 400;
      setting.charset = lf.charSet;
    }
  }
  return setting;
}

// What the result view asks of its query window.
class CChildFrame::ResultViewSide : public IResultViewHost {
 public:
  // Keeps only a reference to the frame. The frame holds this object in m_resultSide, and the
  // nested class can reach the frame's private state directly.
  explicit ResultViewSide(CChildFrame& frame) : f(frame) {}
  ResultPanes* Panes() const override { return f.Panes(); }
  std::shared_ptr<QueryRunData> RunData() const override { return f.RunData(); }
  bool IsExecuting() const override { return f.m_bExecuting; }
  bool IsFindInFilesRunning() const override { return f.m_bFindInFilesRunning; }
  std::string QuotePrefix() const override { return f.m_strQuotePrefix; }
  std::string QuoteSuffix() const override { return f.m_strQuoteSuffix; }
  void SetMainStatusText(const std::string& text) override { f.SetMainStatus(wxString::FromUTF8(text)); }
  std::string DefaultFileFolder() override {
    return f.m_pMainFrame ? f.m_pMainFrame->GetInitialFileFolder(&f, false).utf8_string() : std::string();
  }
  std::string AskSavePath(const std::string& title, const std::string& folder, const std::string& fileName,
                          const std::string& wildcard, const std::string& defaultExtension) override {
    kvui::FileRequest request;
    request.save = true;
    request.title = wxString::FromUTF8(title);
    request.folder = wxString::FromUTF8(folder);
    request.fileName = wxString::FromUTF8(fileName);
    request.wildcard = wxString::FromUTF8(wildcard);
    request.defaultExtension = wxString::FromUTF8(defaultExtension);
    return kvui::AskFilePath(request, &f).utf8_string();
  }
  void FocusQueryWindow() override { f.FocusActivePane(); }
  void RefreshWindow() override { f.RefreshPanes(); }
  // The result text is searched with the editors' shared find dialog, in its find-only form.
  wxStyledTextCtrl* ResultText() const { return f.Panes() ? f.Panes()->Text() : nullptr; }
  void OpenTextFind() override { kvfind::OpenFindReplace(ResultText(), &f, true); }
  void FindInText(bool previous) override { kvfind::FindNextOrPrevious(ResultText(), &f, previous); }
  bool CanOpenTextFind() override { return ResultText() != nullptr; }
  bool CanFindInText() override { return kvfind::CanFindNext(ResultText(), &f); }
  // The find dialog is shared with the editors, so it is closed only when it is searching this
  // window's result text. Without the check, closing the results could take away a dialog in use
  // on another text.
  void CloseTextFind() override {
    CKVFindReplaceDialog* dialog = kvfind::SharedState().dialog;
    if (dialog && ResultText() && dialog->Target() == ResultText()) dialog->Close();
  }
  void PopupMenu(const std::vector<ResultMenuItem>& items, wxWindow* window, const wxPoint& position) override {
    CommandMenu menu;
    AddItems(menu, items);
    menu.AppendOpenConnections();
    menu.Popup(window, position);
  }

  bool IsFindInFilesOutput() const override { return f.m_bFindInFilesOutput; }
  bool TagPrefixMode() const override { return f.m_bTagPrefixMode; }
  std::string FoundPath() const override { return f.m_strFoundPath; }
  int FoundLine() const override { return f.m_nFoundLine; }
  void ForgetFoundLine() override {
    f.m_strFoundPath.clear();
    f.m_nFoundLine = -1;
  }
  // Returns -1 when there is no run data. The lock is held for the whole search because
  // m_errorBatches belongs to the run data, and f.m_errorBatchCycle is handed over along with the
  // text to look for.
  int FindErrorBatch(const std::string& block) override {
    std::shared_ptr<QueryRunData> data = f.RunData();
    if (!data) return -1;
    QueryRunData::Guard guard(data->m_lock);
    return FindErrorBatchByText(data->m_errorBatches, block, f.m_errorBatchCycle);
  }
  void SelectBatchInEditor(int batchStart) override {
    if (f.m_pQryView) f.m_pQryView->SelectLineAndActivate(1, batchStart);
  }
  // Returns whether the document at path is now the window's document. A path equal to the current
  // one counts as open at once, without a save prompt or a reload; the comparison is of the exact
  // text, so another spelling of the same file goes through a full open.
  bool OpenDocumentAtLine(const std::string& path, int line) override {
    const wxString wanted = wxString::FromUTF8(path);
    const bool same = f.GetDocumentPath() == wanted;
    // The status text is left alone only when the document is already open and unmodified. With
    // unsaved changes the message appears and is cleared again, though nothing is reloaded.
    const bool quiet = same && !f.IsDocumentModified();
    if (!quiet) SetMainStatusText("Attempting to open " + path + "...");
    // A file opened from the messages stays off the recent-files list.
    bool opened = same;
    // SaveModified runs before the document is replaced. If it returns false, opened stays false,
    // the current document remains and no line is shown.
    if (!same && f.SaveModified()) {
      // The title is kept from before the attempt, so that a failed open can put it back.
      const wxString title = f.GetDocumentTitle();
      opened = f.OpenDocument(wanted, true);
      if (opened)
        f.SetDocumentPath(wanted, false);
      else
        f.RestoreDocumentTitle(title);
    }
    if (!quiet) SetMainStatusText("");
    if (opened) ShowFoundLine(f, line);
    return opened;
  }
  void AddTag(const std::string& path, int line, bool picked) override {
    f.SetCurrentTag(FormatTagPrefix(path, line, f.m_bTagPrefixMode), picked);
  }
  // how selects the connection: 0 uses this window's, 1 a changed one, and any other value opens
  // the file disconnected. An empty path, no main frame or no resulting window ends the call
  // quietly.
  void OpenFoundFileInNewWindow(int how, const std::string& path, int line) override {
    IQueryWindowShell* shell = f.m_pMainFrame;
    if (!shell || path.empty()) return;
    const wxString file = wxString::FromUTF8(path);
    IQueryWindow* opened = how == 0   ? shell->OpenFileWithConnection(&f, file)
                           : how == 1 ? shell->OpenFileWithChangedConnection(file)
                                      : shell->OpenFileDisconnected(file);
    CChildFrame* other = opened ? opened->GetChildFrame() : nullptr;
    if (!other) return;
    // The new window searches what this one searched, and shows the found line.
    other->m_bFindInFilesOutput = true;
    // These have to be copied before ShowFoundLine, which reads the search from the window it is
    // given. With an empty m_strTagPrefix it would activate the editor without going to the line.
    other->m_strTagPrefix = f.m_strTagPrefix;
    other->m_nTagPrefixState1 = f.m_nTagPrefixState1;
    other->m_nTagPrefixState2 = f.m_nTagPrefixState2;
    other->m_bTagPrefixMode = f.m_bTagPrefixMode;
    ShowFoundLine(*other, line);
  }
  bool IsConnected() const override { return f.IsConnected(); }

  std::string DocumentTitle() const override { return f.GetDocumentTitle().utf8_string(); }
  bool IsPreviewing() const override { return f.m_bPrintPreview; }
  void ClosePreview() override { f.ClosePrintPreview(); }
  bool ShowPreview(wxPrintPreview* preview, bool grid) override {
    return f.ShowPrintPreview(preview, grid ? PreviewPane::ResultGrid : PreviewPane::ResultText);
  }
  // The result text prints as an editor's text does: the document's path (or title) above the
  // pages, the date and page below them when the editors' face asks for it, or a selection of
  // text alone when the print dialog chooses it.
  void PrintText(bool prompt) override {
    std::unique_ptr<CEditorPrintout> printout(MakeTextPrintout());
    if (!printout) return;
    // Not null here: MakeTextPrintout returns nothing when there is no text control, and that case
    // has already returned.
    wxStyledTextCtrl* text = ResultText();
    const int a = text->GetSelectionStart(), b = text->GetSelectionEnd();
    const bool offerSelection = kv::editorprint::OffersSelection(text->GetTextRange(a, b).utf8_string());
    const wxPrintDialogData* dialogData = nullptr;
    // The printout and RunPrintJob receive the address of the same local pointer, so what the job
    // stores there is visible to the printout while it prints. The printout must therefore not be
    // used after this function ends.
    printout->SetDialogData(&dialogData);
    RunPrintJob(text, printout.get(), prompt, &dialogData, offerSelection);
  }
  // Ownership passes to the caller, which has to delete the printout or hand it to an object that
  // does.
  wxPrintout* NewTextPrintout() override { return MakeTextPrintout().release(); }

  // The line (from 1) of a Find in Files hit in a window's editor: the window's last Find in
  // Files search goes on from that line (from the top when the search listed file names only)
  // and its hit is selected; F3 then finds the next one. When the text holds no hit the window
  // forgets its Find in Files text. The editor becomes active either way.
  static void ShowFoundLine(CChildFrame& w, int line) {
    CQryView* editor = w.m_pQryView;
    if (!editor) return;
    CQryView::FindInFilesSearch search;
    search.findWhat = w.m_strTagPrefix;
    search.matchCase = w.m_nTagPrefixState1 != 0;
    search.wholeWord = w.m_nTagPrefixState2 != 0;
    search.fileNamesOnly = w.m_bTagPrefixMode;
    // An empty search text short-circuits the test, so GoToLineAndFind is not called and the caret
    // is not sent to the line; the editor is only activated.
    if (search.findWhat.empty() || !editor->GoToLineAndFind(line, search).found) {
      w.m_strTagPrefix.clear();
      w.ActivateEditorPane();
    }
  }

 private:
  // The header is the document's path, or the window title for a document without one, and isTitle
  // tells the printout which it got. The selection is taken now, so a later change of selection
  // does not affect the printout. Returns null without a text control.
  std::unique_ptr<CEditorPrintout> MakeTextPrintout() const {
    wxStyledTextCtrl* text = ResultText();
    if (!text) return nullptr;
    wxString header;
    bool isTitle = false;
    if (f.m_pDocument && !f.m_pDocument->GetPathName().empty()) {
      header = f.m_pDocument->GetPathName();
    } else {
      header = f.GetDocumentTitle();
      isTitle = true;
    }
    const wxString face = f.Shell() ? f.Shell()->PreferredEditorFace() : wxString();
    return std::make_unique<CEditorPrintout>(text, text->GetSelectionStart(), text->GetSelectionEnd(), header,
                                             isTitle, kv::editorprint::WantsFooter(face.utf8_string()));
  }
  // Children are tested first: an item that has them becomes a submenu, filled by recursion, and
  // its own command and enabled flag are not used. An item with neither children nor label becomes
  // a separator.
  static void AddItems(CommandMenu& menu, const std::vector<ResultMenuItem>& items) {
    for (const ResultMenuItem& item : items) {
      if (!item.children.empty())
        AddItems(menu.AppendSubMenu(wxString::FromUTF8(item.label)), item.children);
      else if (item.label.empty())
        menu.AppendSeparator();
      else
        menu.Append(item.command, kvcmd::LabelWithKeys(wxString::FromUTF8(item.label), item.command),
                    item.enabled);
    }
  }
  CChildFrame& f;
};

void CChildFrame::CreateResultViewInput() {
  ResultPanes* panes = Panes();
  wxStyledTextCtrl* text = panes ? panes->Text() : nullptr;
  // Without all three, nothing is created or bound, and m_resultSide and m_resultView stay as they
  // were.
  if (!panes || !text || !m_pResultView) return;
  // The side comes first because the CResultView is constructed with a reference to it.
  m_resultSide = std::make_shared<ResultViewSide>(*this);
  m_resultView = std::make_shared<CResultView>(m_pResultView, *m_resultSide);
  ApplyTextFont(text, SharedResultTextFont());
  panes->SetGridCreatedHook([this](CMSHFlexGrid& grid) { ResultGridCreated(grid); });
  // The text's own menu: copy, select all, and the errors or files its lines name.
  text->UsePopUp(wxSTC_POPUP_NEVER);
  text->Bind(wxEVT_CONTEXT_MENU, &CChildFrame::OnResultTextContextMenu, this);
  // Copy acts on the text only while no grid is in front. Otherwise the event is skipped, so that
  // handlers further up can copy from the grid; the enabling below makes the same choice.
  text->Bind(wxEVT_MENU, [this, text](wxCommandEvent& event) {
    if (ShownGrid(Panes())) event.Skip();
    else text->Copy();
  }, qwid::kEditCopy);
  text->Bind(wxEVT_UPDATE_UI, [this, text](wxUpdateUIEvent& event) {
    if (ShownGrid(Panes())) event.Skip();
    else event.Enable(text->GetSelectionStart() != text->GetSelectionEnd());
  }, qwid::kEditCopy);
  // Ctrl+] goes to the brace that pairs with the one at the caret.
  text->Bind(wxEVT_KEY_DOWN, [this, text](wxKeyEvent& event) {
    // The control's own line deletion never acts on the results.
    if (event.GetKeyCode() == 'L' && event.ControlDown() && event.ShiftDown()) return;
    // Alt is excluded because on Windows AltGr arrives as Ctrl+Alt, and some keyboard layouts type
    // ] with it. Away from a brace, or with a grid in front, the key goes on to the control.
    if (event.GetKeyCode() == ']' && event.ControlDown() && !event.AltDown() &&
        !ShownGrid(Panes()) && IsCaretAtBrace(text)) {
      wxBusyCursor wait;
      MatchBrace(text);
      return;
    }
    event.Skip();
  });

  // Commands of the whole lower pane: the text and the grids lie over the result view.
  m_pResultView->Bind(wxEVT_MENU, [this](wxCommandEvent&) { ResultViewFont(); }, qwid::kEditorFont);
  // Enabled in every state, since ResultViewFont chooses the text font whenever no grid is in
  // front.
  m_pResultView->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, qwid::kEditorFont);
  // Tests the same condition as the update handler below instead of relying on it, as the caret or
  // the pane may have changed since the last update.
  m_pResultView->Bind(wxEVT_MENU, [this, text](wxCommandEvent&) {
    if (!ShownGrid(Panes()) && IsCaretAtBrace(text)) {
      wxBusyCursor wait;
      MatchBrace(text);
    }
  }, qwid::kMatchBrace);
  m_pResultView->Bind(wxEVT_UPDATE_UI, [this, text](wxUpdateUIEvent& e) {
    e.Enable(!ShownGrid(Panes()) && IsCaretAtBrace(text));
  }, qwid::kMatchBrace);
}

// Called through the hook set in CreateResultViewInput. The handlers keep a plain pointer to the
// grid, which is sound because they are bound to that same grid and go away with it.
void CChildFrame::ResultGridCreated(CMSHFlexGrid& grid) {
  CMSHFlexGrid* g = &grid;
  grid.Bind(wxEVT_MOUSEWHEEL, [this, g](wxMouseEvent& event) {
    try {
      // Horizontal wheel movement and events for a hidden grid are passed on; everything after
      // this point is consumed, even when an exception is caught.
      if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || !g->IsShown()) {
        event.Skip();
        return;
      }
      unsigned state = 0;
      if (event.LeftIsDown()) state |= kWheelLeftButton;
      if (event.RightIsDown()) state |= kWheelRightButton;
      if (event.ShiftDown()) state |= kWheelShift;
      if (event.ControlDown()) state |= kWheelCtrl;
      if (event.MiddleIsDown()) state |= kWheelMiddleButton;
      if (event.Aux1IsDown()) state |= kWheelFirstExtraButton;
      if (event.Aux2IsDown()) state |= kWheelSecondExtraButton;
      // -1 stands for scrolling by pages; otherwise it is the number of lines the system sets for
      // each wheel step.
      const int lines = event.IsPageScroll() ? -1 : event.GetLinesPerAction();
      // At least 1, because the page size below divides by it.
      const int rowHeight = std::max(g->RowHeightPx(), 1);
      const wxWindow* cells = g->GetGridWindow() ? g->GetGridWindow() : g;
      // One row less than fits: a 400 pixel area with 20 pixel rows gives 19. An area lower than
      // two rows gives 0 or -1.
      const int pageLines = cells->GetClientSize().y / rowHeight - 1;
      const long row = WheelFirstVisibleRow(g->GetFirstVisibleRow(), g->GetRowCount(),
                                            event.GetWheelRotation(), state, lines, pageLines);
      // Rows count from 1, so a result of 0 or less means that there is nothing to scroll.
      if (row > 0) g->SetFirstVisibleRow(row);
    } catch (...) {
    }
    // Consumed: the grid scrolls only as set above.
  });
  grid.Bind(wxEVT_KEY_DOWN, [this, g](wxKeyEvent& event) {
    if (!ResultGridTab(*g, event)) event.Skip();
  });
}

// Returns true when the key is used up, and the caller skips the event only on false. Tab with
// Ctrl or Alt is left to others; Tab and Shift+Tab move the current cell as TabMove decides.
bool CChildFrame::ResultGridTab(CMSHFlexGrid& grid, wxKeyEvent& event) {
  if (event.GetKeyCode() != WXK_TAB || event.ControlDown() || event.AltDown()) return false;
  try {
    const GridTabMove move = TabMove(grid.GetCurrentRow(), grid.GetCurrentCol(),
                                     grid.GetRowCount(), grid.GetColCount(), event.ShiftDown());
    // With nowhere to go the key still counts as handled, so the grid's own Tab handling does not
    // run.
    if (!move.moved) return true;
    // Scrolls vertically only when the move changes row and the new row is out of view; that row
    // then becomes the first visible one.
    if (move.row != grid.GetCurrentRow() && !grid.IsRowVisible(move.row))
      grid.SetFirstVisibleRow(move.row);
    grid.SetCurrentRow(move.row);
    grid.SetCurrentCol(move.col);
    // A negative edge scrolls back to the first column. A positive edge, or a column out of view,
    // brings the cell in through MakeCellVisible, which counts from 0 while the move counts from
    // 1: row 5, column 3 is passed as 4, 2.
    if (move.edge < 0)
      grid.SetFirstVisibleCol(1);
    else if (move.edge > 0 || !grid.IsColVisible(move.col))
      grid.MakeCellVisible(static_cast<int>(move.row) - 1, static_cast<int>(move.col) - 1);
  } catch (...) {
  }
  return true;
}

// Chooses the font of whichever is in front, grid or text. The running state is read once at the
// start, so a query that ends while the dialog is open still gets the second refresh.
void CChildFrame::ResultViewFont() {
  wxBusyCursor wait;
  const bool running = m_bExecuting;
  CMSHFlexGrid* grid = ShownGrid(Panes());
  if (running && grid) grid->RefreshControl();
  if (grid)
    ChooseGridFont();
  else
    ChooseTextFont();
  // The grid is looked up again because the window goes on handling events while the dialog is
  // open; the earlier pointer may no longer be the grid in front, or may be gone.
  if (running && (grid = ShownGrid(Panes())) != nullptr) grid->RefreshControl();
}

// Changes the shared setting, then every grid of every query window, then the profile. Cancelling
// the dialog changes nothing.
void CChildFrame::ChooseGridFont() {
  CMSHFlexGrid* grid = ShownGrid(Panes());
  if (!grid) return;
  const std::optional<wxFont> chosen = ChooseFontDialog(this, "Grid Font", grid->GetFont());
  if (!chosen) return;
  kv::LogFont lf = kv::LogFontFromFont(*chosen);
  GridFontSetting& setting = SharedGridFontSetting();
  setting.faceName = lf.faceName;
  // Rounds to a tenth of a point before scaling to ten-thousandths: 9.75 points becomes 98 tenths,
  // stored as 98000.
  setting.sizeCy = std::llround(chosen->GetFractionalPointSize() * 10) * 1000;
  setting.weight = lf.weight;
  setting.bold = lf.weight >= 700;
  setting.italic = lf.italic != 0;
  setting.underline = lf.underline != 0;
  setting.charset = lf.charSet;
  const wxFont font = CMSHFlexGrid::FontFromSetting(setting, *chosen);
  auto applyTo = [&font](CChildFrame* f) {
    for (CMSHFlexGrid* g : GridsOf(f->Panes())) g->SetGridFont(font);
  };
  // Without a main frame there is no list of query windows, so only this window's grids change.
  if (m_pMainFrame) {
    for (IQueryWindow* w : m_pMainFrame->QueryWindows())
      if (CChildFrame* f = w->GetChildFrame()) applyTo(f);
  } else {
    applyTo(this);
  }
  // A height of 0 would be read back as no saved font, so it is not written; the choice then lasts
  // only until the program ends.
  if (lf.height != 0)
    kv::WriteLogFont(lf, kGridFontSection, true, setting.bold ? 1 : 0, static_cast<int>(setting.sizeCy));
  // Each new grid measures its text with its own font when it is created.
}

void CChildFrame::ChooseTextFont() {
  const std::optional<wxFont> chosen =
      ChooseFontDialog(this, "Results in Text Font", SharedResultTextFont());
  if (!chosen) return;
  // The shared font is replaced first because applyTo reads it, not the chosen value, for each
  // window.
  SharedResultTextFont() = *chosen;
  auto applyTo = [](CChildFrame* f) {
    if (ResultPanes* panes = f->Panes()) ApplyTextFont(panes->Text(), SharedResultTextFont());
  };
  if (m_pMainFrame) {
    for (IQueryWindow* w : m_pMainFrame->QueryWindows())
      if (CChildFrame* f = w->GetChildFrame()) applyTo(f);
  } else {
    applyTo(this);
  }
  const kv::LogFont lf = kv::LogFontFromFont(*chosen);
  if (lf.height != 0) kv::WriteLogFont(lf, kTextFontSection);
}

// Fills the menu and also records which file and line it refers to in m_strFoundPath and
// m_nFoundLine, which the result view later reads through FoundPath and FoundLine. position is
// used only for a mouse click; from the keyboard the end of the selection counts.
void CChildFrame::BuildResultTextMenu(CommandMenu& menu, bool keyboard, int position) {
  ResultPanes* panes = Panes();
  wxStyledTextCtrl* text = panes ? panes->Text() : nullptr;
  if (!text) return;
  if (!keyboard) {
    const int a = text->GetSelectionStart(), b = text->GetSelectionEnd();
    // A click inside the selection keeps it, so that Copy still has something to act on; any other
    // click moves the caret there. The end is exclusive: with 10 to 20 selected, a click at 19
    // keeps the selection and one at 20 drops it.
    if (a == b || position < a || position >= b) text->GotoPos(position);
  }
  const int at = keyboard ? text->GetSelectionEnd() : position;
  bool canOpen = false;
  bool canGoTo = false;
  // Cleared each time, so a line that names no file cannot leave the target of an earlier menu
  // behind.
  m_strFoundPath.clear();
  m_nFoundLine = -1;
  if (m_bFindInFilesOutput) {
    const wxString line = text->GetLineText(text->LineFromPosition(at));
    ParseFoundLine(line.utf8_string(), m_bTagPrefixMode, m_strFoundPath, m_nFoundLine,
                   [](const std::string& path) { return wxFileExists(wxString::FromUTF8(path)); });
    // Both a path and a line from 1 up are needed. This one test enables going to the line and all
    // the Open commands.
    canOpen = canGoTo = !m_strFoundPath.empty() && m_nFoundLine > 0;
  } else if (std::shared_ptr<QueryRunData> data = RunData()) {
    // The lock covers only the look at the error batches and is released before the menu is built.
    // In this branch canOpen stays false, as query messages offer no file to open.
    QueryRunData::Guard guard(data->m_lock);
    canGoTo = !data->m_errorBatches.empty();
  }
  menu.Append(qwid::kEditCopy, kvcmd::LabelWithKeys("&Copy", qwid::kEditCopy), text->GetSelectionStart() != text->GetSelectionEnd());
  menu.Append(qwid::kEditSelectAll, kvcmd::LabelWithKeys("&Select All", qwid::kEditSelectAll), text->GetLength() > 0);
  menu.AppendSeparator();
  menu.Append(qwid::kGoToErrorBatchOrTag, kvcmd::LabelWithKeys("&Go to Error Batch/Tag", qwid::kGoToErrorBatchOrTag), canGoTo);
  CommandMenu& open = menu.AppendSubMenu("&Open");
  open.Append(qwid::kOpenFileCurrentConnection, kvcmd::LabelWithKeys("File with &Current Connection", qwid::kOpenFileCurrentConnection), canOpen);
  open.Append(qwid::kOpenFileChangedConnection, kvcmd::LabelWithKeys("File with Chan&ged Connection...", qwid::kOpenFileChangedConnection), canOpen);
  open.Append(qwid::kOpenFileDisconnected, kvcmd::LabelWithKeys("File &Disconnected", qwid::kOpenFileDisconnected), canOpen);
  open.Append(qwid::kOpenFileLocation, kvcmd::LabelWithKeys("File &Location", qwid::kOpenFileLocation), canOpen);
}

void CChildFrame::OnResultTextContextMenu(wxContextMenuEvent& event) {
  ResultPanes* panes = Panes();
  wxStyledTextCtrl* text = panes ? panes->Text() : nullptr;
  // When the caption belongs to a grid, the event is passed on and no text menu is shown.
  if (!text || panes->CaptionIsGrid()) {
    event.Skip();
    return;
  }
  try {
    // wxWidgets reports the default position when the menu was asked for by keyboard. There is no
    // mouse point then, so the menu opens at the end of the selection.
    const bool keyboard = event.GetPosition() == wxDefaultPosition;
    wxPoint pt = keyboard ? wxDefaultPosition : text->ScreenToClient(event.GetPosition());
    const int position = keyboard ? text->GetSelectionEnd() : text->PositionFromPoint(pt);
    CommandMenu menu;
    BuildResultTextMenu(menu, keyboard, position);
    menu.AppendOpenConnections();
    if (keyboard) pt = text->PointFromPosition(text->GetSelectionEnd());
    menu.Popup(text, pt);
  } catch (...) {
  }
}
