/*
 * Moves the active query window to a line or grid row, and asks for a result grid by number. In
 * the modeless dialog the text event keeps the buttons and m_bNext in step with the field, and
 * OnPrevious raises m_bPrevious around OnGoTo. OnGoTo looks up the target afresh, since the user
 * can switch windows while the dialog is open, and passes it to GoToLine or GoToRow. Both let
 * ResolveGoTo turn number, count, position and flags into a destination and a new field text. The
 * modal grid dialog only collects a number, which RunGoToGridDialog applies.
 */
#include <sql.h>
#include <sqlext.h>

#include "querywin/ui/GoToDlg.h"

#include <wx/aui/aui.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>

#include "common/StringHelpers.h"
#include "common/ui/MessageBox.h"
#include "common/ui/StatusBar.h"
#include "querywin/GoToRules.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/QryView.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ResultPanes.h"

namespace {

// Ten digits are enough for the largest 32-bit int, 2147483647, but also admit larger numbers up
// to 9999999999, which reach ParseGoToNumber as typed.
constexpr int kMaxDigits = 10;

// Because of the trimming, a field of blanks counts as empty.
std::string FieldText(const wxTextCtrl* edit) { return Trim(edit->GetValue().utf8_string()); }

// The text is kept in the frame even when it has no status bar to show it.
void ShowLineCol(CChildFrame& frame, const std::string& text) {
  frame.m_strLineColText = text;
  if (frame.m_pStatusBar) SetStatusPaneText(frame.m_nPaneLineCol, frame.m_pStatusBar, text);
}

}  // namespace

CGoToLineDlg::CGoToLineDlg(wxAuiMDIParentFrame* mainFrame)
    : wxDialog(mainFrame, wxID_ANY, "Go To"), m_mainFrame(mainFrame) {
  SetName("GoToDialog");
  m_edit = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(120, -1), wxTE_PROCESS_ENTER);
  m_edit->SetMaxLength(kMaxDigits);
  m_goTo = new wxButton(this, wxID_ANY, "&Go To");
  m_previous = new wxButton(this, wxID_ANY, "&Previous");
  auto* close = new wxButton(this, wxID_CANCEL, "Close");
  m_goTo->SetDefault();

  auto* field = new wxBoxSizer(wxHORIZONTAL);
  field->Add(new wxStaticText(this, wxID_ANY, "&Line number:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  field->Add(m_edit, 1);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(m_goTo, 0, wxRIGHT, 4);
  buttons->Add(m_previous, 0, wxRIGHT, 4);
  buttons->Add(close, 0);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(field, 0, wxEXPAND | wxALL, 10);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);

  m_goTo->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnGoTo(); });
  m_previous->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPrevious(); });
  // Close and Escape end the window; the next Go to Line makes a new one.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Destroy(); }, wxID_CANCEL);
  // Destroy puts the deletion off until pending events are handled, so it can be called from the
  // dialog's own handler. The standard handling would only hide a modeless dialog.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
  m_edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnLineChange(); });
  // Enter in the field is the first button, whichever text it shows.
  m_edit->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { OnGoTo(); });
  Bind(wxEVT_ACTIVATE, &CGoToLineDlg::OnActivate, this);
  // Creating the empty field ran no handler, so this call sets the first label, the Previous
  // button and m_bNext.
  OnLineChange();
}

void CGoToLineDlg::ShowActive() {
  CentreOnParent();
  Show();
  Raise();
  Refresh();
  // Filled now as well as on activation, which some desktops do not report for a window that
  // was already active.
  FillFromTarget();
}

// Returns at most one of text and grid. Both stay null when there is no live query window or
// another pane is active, and callers then do nothing. In the result pane a grid counts only while
// it is shown; otherwise the result text is used.
CGoToLineDlg::Target CGoToLineDlg::FindTarget() const {
  Target t;
  auto* frame = m_mainFrame ? dynamic_cast<CChildFrame*>(m_mainFrame->GetActiveChild()) : nullptr;
  if (!frame || frame->IsDestroying()) return t;
  t.frame = frame;
  switch (frame->ActivePane()) {
    case 1:
      t.text = frame->m_pQryView;
      break;
    case 2:
      if (ResultPanes* panes = frame->Panes()) {
        CMSHFlexGrid* grid = panes->ActiveGrid();
        if (grid && grid->IsShown()) t.grid = grid;
        else t.text = panes->Text();
      }
      break;
    default:
      break;
  }
  return t;
}

// SetValue raises the text event, so OnLineChange runs inside this call and may change the buttons
// and m_bNext. Callers that need the old m_bNext must read it first.
void CGoToLineDlg::SetField(const std::string& text, bool select) {
  m_edit->SetValue(wxString::FromUTF8(text));
  if (select) {
    m_edit->SelectAll();
    m_edit->ShowPosition(0);
  }
}

// An empty field means a step from the current place: the first button becomes Next, Previous is
// enabled, and m_bNext tells ResolveGoTo about it.
void CGoToLineDlg::OnLineChange() {
  const bool empty = FieldText(m_edit).empty();
  m_previous->Enable(empty);
  m_goTo->SetLabel(empty ? "&Next" : "&Go To");
  m_bNext = empty;
}

void CGoToLineDlg::OnActivate(wxActivateEvent& event) {
  event.Skip();
  if (event.GetActive()) FillFromTarget();
}

void CGoToLineDlg::FillFromTarget() {
  try {
    const Target t = FindTarget();
    std::string text;
    bool enable = false;
    if (t.grid) {
      // The count includes row 0, which is never a destination. A count of 1 therefore shows "0"
      // and a count of 2 shows "1", both with the controls disabled because there is no other row
      // to go to.
      const long rows = t.grid->GetRowCount();
      if (rows <= 1) text = "0";
      else if (rows == 2) text = "1";
      else {
        text = std::to_string(t.grid->GetCurrentRow());
        enable = true;
      }
    } else if (t.text) {
      // The control counts lines from 0 and the dialog from 1, so a selection starting at position
      // 0 shows "1".
      text = std::to_string(t.text->LineFromPosition(t.text->GetSelectionStart()) + 1);
      enable = true;
    }
    SetField(text, true);
    // This must follow SetField, whose text event sets the Previous button by whether the field is
    // empty; here the target decides.
    m_edit->Enable(enable);
    m_goTo->Enable(enable);
    m_previous->Enable(enable);
    // A disabled field cannot take the focus, so it goes to the Close button.
    if (enable) m_edit->SetFocus();
    else if (wxWindow* close = FindWindow(wxID_CANCEL)) close->SetFocus();
  } catch (...) {
  }
}

void CGoToLineDlg::OnPrevious() {
  // The flag is up only during this call; left set, it would turn the next plain Go To into a step
  // back.
  m_bPrevious = true;
  OnGoTo();
  m_bPrevious = false;
}

void CGoToLineDlg::OnGoTo() {
  const int n = kv::goto_rules::ParseGoToNumber(FieldText(m_edit));
  const Target t = FindTarget();
  if (t.grid) GoToRow(t, n);
  else if (t.text) GoToLine(t, n);
  if (m_edit->IsEnabled()) m_edit->SetFocus();
}

void CGoToLineDlg::GoToLine(const Target& t, int n) {
  wxStyledTextCtrl* text = t.text;
  const int count = text->GetLineCount();
  const int current = text->LineFromPosition(text->GetSelectionStart()) + 1;
  // Resolved before SetField, which can change m_bNext. The target is used below without a range
  // check, so it has to lie between 1 and the line count.
  const kv::goto_rules::GoToStep step = kv::goto_rules::ResolveGoTo(n, count, current, m_bPrevious, m_bNext);
  SetField(step.fieldText, step.selectField);

  const int line = step.target - 1;
  const int start = text->PositionFromLine(line);
  int end = text->GetLineEndPosition(line);
  // An empty line selects its line break, so that the place stays visible.
  if (end == start) end = std::min(text->GetLength(), text->PositionAfter(start));
  if (end == start) end = std::min(text->GetLength(), text->PositionAfter(text->PositionAfter(start)));
  // An empty last line has no break to select, so start equals end and only the caret moves.
  text->SetSelection(start, end);
  text->EnsureCaretVisible();
  if (t.frame) {
    const int length = text->GetLineEndPosition(line) - start;
    ShowLineCol(*t.frame, "Ln " + std::to_string(step.target) + ", Col " + std::to_string(length + 1));
  }
}

void CGoToLineDlg::GoToRow(const Target& t, int n) {
  try {
    CMSHFlexGrid* grid = t.grid;
    const long rowCount = grid->GetRowCount();
    // Row 0 is not counted: 6 rows give 5 destinations. A grid without rows gives -1, distinct
    // from 0 for one that has only row 0.
    const int rows = rowCount > 0 ? static_cast<int>(rowCount - 1) : -1;
    const int current = static_cast<int>(grid->GetCurrentRow());
    const kv::goto_rules::GoToStep step = kv::goto_rules::ResolveGoTo(n, rows, current, m_bPrevious, m_bNext);
    SetField(step.fieldText, step.selectField);
    const long row = step.target;
    // There is no row to select; the field has already received its new text.
    if (row < 1) return;
    // A row already in view is selected without scrolling the grid.
    if (!grid->IsRowVisible(row)) grid->SetFirstVisibleRow(row);
    // The current cell is one corner of the selection and the selection end the other. In a grid
    // of 6 columns, row 4 is selected from column 1 to column 5.
    grid->SetCurrentRow(row);
    grid->SetCurrentCol(1);
    grid->SetSelEndRow(row);
    grid->SetSelEndCol(grid->GetColCount() - 1);
    if (t.frame) {
      ShowLineCol(*t.frame, "Ln " + std::to_string(grid->GetCurrentRow()) + ", Col " +
                                std::to_string(grid->GetCurrentCol()));
    }
  } catch (...) {
  }
}

CGoToGridDlg::CGoToGridDlg(wxWindow* parent, int currentGrid)
    : wxDialog(parent, wxID_ANY, "Go To Grid"), m_nGrid(currentGrid > 0 ? currentGrid : 1) {
  SetName("GoToGridDialog");
  m_edit = new wxTextCtrl(this, wxID_ANY, std::to_string(m_nGrid), wxDefaultPosition, wxSize(120, -1),
                          wxTE_PROCESS_ENTER);
  m_edit->SetMaxLength(kMaxDigits);
  // With wxTE_PROCESS_ENTER the field receives Enter itself instead of the default button, so it
  // has to call OnOK.
  m_edit->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent& e) { OnOK(e); });
  auto* field = new wxBoxSizer(wxHORIZONTAL);
  field->Add(new wxStaticText(this, wxID_ANY, "&Grid number:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  field->Add(m_edit, 1);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(field, 0, wxEXPAND | wxALL, 10);
  top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);
  CentreOnParent();
  m_edit->SelectAll();
  m_edit->SetFocus();
  Bind(wxEVT_BUTTON, &CGoToGridDlg::OnOK, this, wxID_OK);
}

// The event is not skipped, so an empty field keeps the dialog open. The number is not compared
// with the existing grids here.
void CGoToGridDlg::OnOK(wxCommandEvent&) {
  const std::string text = FieldText(m_edit);
  if (text.empty()) {
    KvMessageBox("Grid number is a required field.", wxOK | wxICON_INFORMATION, this);
    m_edit->SetFocus();
    return;
  }
  m_nGrid = kv::goto_rules::ParseGoToNumber(text);
  AcceptAndClose();
}

// Does nothing when the window has no results to move between, or when the dialog is cancelled.
void RunGoToGridDialog(CChildFrame& frame) {
  ResultPanes* panes = frame.Panes();
  if (!panes || !panes->CanGoTo()) return;
  CGoToGridDlg dlg(&frame, panes->CurrentGrid());
  if (dlg.ShowModal() != wxID_OK) return;
  panes->GoToGrid(dlg.m_nGrid);
}
