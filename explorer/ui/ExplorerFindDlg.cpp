/*
 * Asks what to find in the object explorer and shows a window with a Stop button while a search
 * runs. The find dialog takes its switches and text history from one profile section and writes
 * them back in OnOK, so canceling stores nothing. The progress window is modeless: its constructor
 * shows it, starts the clock and disables the program's other windows, ShowProgress moves the
 * gauge, and OnStop only records the request and cancels a server wait. It stays on screen until
 * its owner calls CloseAndDestroy, which enables the other windows again.
 */
#include "explorer/ui/ExplorerFindDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>

#include "common/StringHelpers.h"
#include "common/ui/ControlHelpers.h"
#include "common/ui/ServerWaitWindow.h"
#include "platform/registry/Profile.h"

namespace {

constexpr const char* kFindSection = "Options\\Object Explorer\\Find";

}  // namespace

// The profile is read on the first call only; later calls return the same object, with whatever
// callers have changed in it. The find dialog keeps its own m_options and does not write to this
// one.
ExplorerFindOptions& SharedExplorerFindOptions() {
  static ExplorerFindOptions options = [] {
    ExplorerFindOptions o;
    o.text = kv::GetProfileString(kFindSection, "Find_0", "");
    o.wholeWord = kv::GetProfileInt(kFindSection, "Match Whole Word Only", 0) != 0;
    o.matchCase = kv::GetProfileInt(kFindSection, "Match Case", 0) != 0;
    o.includeColumns = kv::GetProfileInt(kFindSection, "Include Columns and Parameters", 0) != 0;
    return o;
  }();
  return options;
}

std::string FindTextFromLabel(const std::string& label) {
  std::string text = label;
  // The separators are tried in this order and the first one that occurs ends the text; the others
  // are then not looked for. "@id (int)" has no ";", is cut at " (" to "@id" and ends up as "id".
  for (const char* cut : {";", " (", " ["}) {
    const size_t at = text.find(cut);
    if (at != std::string::npos) {
      text = text.substr(0, at);
      break;
    }
  }
  // Every "@" goes, not just a leading one.
  text.erase(std::remove(text.begin(), text.end(), '@'), text.end());
  return Trim(text);
}

CEditDatabaseObjFindDlg::CEditDatabaseObjFindDlg(wxWindow* parent, const std::string& prefill)
    : wxDialog(parent, wxID_ANY, "Find in Object Explorer") {
  m_options.wholeWord = kv::GetProfileInt(kFindSection, "Match Whole Word Only", 0) != 0;
  m_options.matchCase = kv::GetProfileInt(kFindSection, "Match Case", 0) != 0;
  m_options.includeColumns = kv::GetProfileInt(kFindSection, "Include Columns and Parameters", 0) != 0;
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, "Fi&nd what:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  m_comboFind = new wxComboBox(this, 1147, "", wxDefaultPosition, wxSize(280, -1));
  row->Add(m_comboFind, 1, wxEXPAND);
  left->Add(row, 0, wxEXPAND | wxALL, 8);
  m_chkMatchCase = new wxCheckBox(this, 1003, "Match &case");
  m_chkWholeWord = new wxCheckBox(this, 1004, "Match &whole word");
  m_chkColumns = new wxCheckBox(this, 1005, "&Look at columns and parameters");
  for (wxCheckBox* box : {m_chkWholeWord, m_chkMatchCase, m_chkColumns}) left->Add(box, 0, wxLEFT | wxBOTTOM, 8);
  top->Add(left, 1, wxEXPAND);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  m_btnFindNext = new wxButton(this, wxID_OK, "&Find Next");
  m_btnFindNext->SetDefault();
  buttons->Add(m_btnFindNext, 0, wxEXPAND | wxALL, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  top->Add(buttons, 0);
  SetSizerAndFit(top);
  // With no affirmative button, wxDialog does not accept and close by itself; OnOK decides whether
  // the dialog ends.
  SetAffirmativeId(wxID_NONE);

  m_chkMatchCase->SetValue(m_options.matchCase);
  m_chkWholeWord->SetValue(m_options.wholeWord);
  m_chkColumns->SetValue(m_options.includeColumns);
  LoadComboHistory("Find", m_comboFind, kFindSection);
  // A prefill wins over the history; without one the combo's first entry, if there is one, becomes
  // the text.
  if (!prefill.empty())
    m_comboFind->SetValue(wxString::FromUTF8(prefill));
  else if (m_comboFind->GetCount() > 0)
    m_comboFind->SetSelection(0);
  m_comboFind->SelectAll();
  m_comboFind->SetFocus();
  // The handlers are bound only below, so the button's state for the starting text is set here.
  OnTextChange();
  m_comboFind->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnTextChange(); });
  m_comboFind->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnTextChange(); });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

void CEditDatabaseObjFindDlg::OnTextChange() { m_btnFindNext->Enable(!m_comboFind->GetValue().empty()); }

void CEditDatabaseObjFindDlg::OnOK() {
  m_options.text = m_comboFind->GetValue().utf8_string();
  // The dialog stays open on an empty text. Blanks are not trimmed, so a text of blanks only is
  // accepted.
  if (m_options.text.empty()) return;
  SaveComboHistory(m_options.text, m_comboFind, kFindSection, "Find");
  m_options.matchCase = m_chkMatchCase->GetValue();
  m_options.wholeWord = m_chkWholeWord->GetValue();
  m_options.includeColumns = m_chkColumns->GetValue();
  kv::WriteProfileInt(kFindSection, "Match Whole Word Only", m_options.wholeWord ? 1 : 0);
  kv::WriteProfileInt(kFindSection, "Match Case", m_options.matchCase ? 1 : 0);
  kv::WriteProfileInt(kFindSection, "Include Columns and Parameters", m_options.includeColumns ? 1 : 0);
  EndModal(wxID_OK);
}

CSearchProgressDlg::CSearchProgressDlg(wxWindow* parent, const wxString& title, bool showProgress)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU), m_timer(this) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  if (showProgress) {
    // Long labels are cut at the end: the window keeps its size while the walk goes on.
    m_staticProgress = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxSize(FromDIP(360), -1),
                                        wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    top->Add(m_staticProgress, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
    // The range starts at 1, since the total is not known before the first ShowProgress.
    m_gauge = new wxGauge(this, wxID_ANY, 1, wxDefaultPosition, wxSize(FromDIP(360), -1));
    top->Add(m_gauge, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
  }
  m_staticElapsed = new wxStaticText(this, 1132, "Elapsed time: Calculating...");
  top->Add(m_staticElapsed, 0, wxALL, 12);
  m_btnStop = new wxButton(this, wxID_CANCEL, "&Stop");
  top->Add(m_btnStop, 0, wxALIGN_CENTER | wxBOTTOM, 12);
  SetSizerAndFit(top);
  SetEscapeId(wxID_CANCEL);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnStop(); }, wxID_CANCEL);
  // The close event is neither skipped nor answered with Destroy, so closing the window is just
  // another way to ask for a stop.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnStop(); });
  Bind(wxEVT_TIMER, &CSearchProgressDlg::OnTimer, this);
  // Esc stops the search as Stop does.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE)
      OnStop();
    else
      event.Skip();
  });
  // A steady clock keeps the elapsed time right when the system time is changed.
  m_start = std::chrono::steady_clock::now();
  m_timer.Start(1000);
  CentreOnParent();
  Show();
  // Nothing else of the program takes input while the search runs: the keys come here, where
  // Esc can reach Stop (the windows behind are disabled and would drop them).
  m_disabler = std::make_unique<wxWindowDisabler>(this);
  m_keepsInput = std::make_unique<ServerWaitKeepsInput>(this);
  Raise();
  m_btnStop->SetFocus();
}

// After CloseAndDestroy the timer is stopped and both pointers are empty, so these steps do
// nothing more; they count when the window is deleted another way, for example along with its
// parent.
CSearchProgressDlg::~CSearchProgressDlg() {
  m_timer.Stop();
  m_keepsInput.reset();
  m_disabler.reset();
}

void CSearchProgressDlg::OnTimer(wxTimerEvent&) {
  const long seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_start).count();
  char text[64];
  // Hours wrap after a day: 3725 seconds show as 01:02:05, and 90000 seconds (25 hours) as
  // 01:00:00.
  std::snprintf(text, sizeof text, "Elapsed time: %02ld:%02ld:%02ld", (seconds / 3600) % 24, (seconds / 60) % 60,
                seconds % 60);
  m_staticElapsed->SetLabel(text);
}

void CSearchProgressDlg::ShowProgress(const wxString& where, int at, int total) {
  // There is no label or gauge when the window was made without progress, and after a stop the
  // last state stays.
  if (m_staticProgress == nullptr || m_bStop) return;
  // SetLabelText shows an "&" in a name as it is, where SetLabel would take it for a mnemonic.
  m_staticProgress->SetLabelText(where + wxString::Format(": %d of %d", at, total));
  // The range is set before the value, which must lie within it. A total of 0 gives the range 1
  // and the value 0; a position past the total is held at the end.
  m_gauge->SetRange(std::max(total, 1));
  m_gauge->SetValue(std::clamp(at, 0, std::max(total, 1)));
}

void CSearchProgressDlg::OnStop() {
  // The button, Esc and the close event all come here; only the first of them acts, so the wait is
  // canceled once.
  if (m_bStop) return;
  // The flag is set before the wait is canceled, so code that resumes from the wait already finds
  // it.
  m_bStop = true;
  m_btnStop->Disable();
  m_staticElapsed->SetLabel("Stopping...");
  // Another tick would overwrite "Stopping..." with the elapsed time.
  m_timer.Stop();
  // A fill that waits on the server now is canceled: the walk ends without waiting for it.
  CancelServerWait();
}

void CSearchProgressDlg::CloseAndDestroy() {
  m_timer.Stop();
  m_keepsInput.reset();
  // The other windows are enabled before this one hides; otherwise the system would find no window
  // of the program to activate and could bring another program to the front.
  m_disabler.reset();
  Hide();
  // Destroy deletes the window, so it has to be created with new and its pointer not used after
  // this call.
  Destroy();
}
