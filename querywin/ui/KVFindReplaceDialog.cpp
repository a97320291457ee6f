/*
 * Runs the modeless Find and Replace dialogs, which are one class with different controls. Create
 * builds the controls for one mode, loads options and histories, and binds the events; SetTarget
 * names the editor and frame to work on. The buttons pass their action to kvfind, which does the
 * searching, and kvfind's shared state holds the pointer to the open dialog and the note that it
 * was used. Settings are saved once, on closing or at the latest in the destructor.
 */
#include "querywin/ui/KVFindReplaceDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>

#include "common/ui/ControlHelpers.h"
#include "platform/registry/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/TextFinder.h"

namespace {

constexpr const char* kFindSection = "General\\Find";

}  // namespace

// Covers a dialog that is deleted without a close event, for instance along with its parent. The
// child controls still exist here, because the base class deletes them later, so their values can
// be read. The shared pointer is cleared only if it still names this dialog and not a newer one.
CKVFindReplaceDialog::~CKVFindReplaceDialog() {
  SaveSettingsIfUsed();
  kvfind::FindState& state = kvfind::SharedState();
  if (state.dialog == this) state.dialog = nullptr;
}

// The controls of the other mode are not created and their pointers stay null, which is why the
// accessors test them. On false no control has been made.
bool CKVFindReplaceDialog::Create(bool findOnly, const wxString& findWhat, const wxString& replaceWith,
                                  wxWindow* parent) {
  m_bFindOnly = findOnly;
  if (!wxDialog::Create(parent, wxID_ANY, findOnly ? "Find" : "Replace", wxDefaultPosition, wxDefaultSize,
                        wxDEFAULT_DIALOG_STYLE))
    return false;
  SetName(findOnly ? "FindDialog" : "ReplaceDialog");

  auto* fields = new wxFlexGridSizer(2, wxSize(6, 6));
  fields->AddGrowableCol(1);
  fields->Add(new wxStaticText(this, wxID_ANY, "Fi&nd what:"), 0, wxALIGN_CENTER_VERTICAL);
  m_findCombo = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(260, -1));
  m_findCombo->SetName("FindWhat");
  fields->Add(m_findCombo, 1, wxEXPAND);
  if (!findOnly) {
    fields->Add(new wxStaticText(this, wxID_ANY, "Re&place with:"), 0, wxALIGN_CENTER_VERTICAL);
    m_replaceCombo = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(260, -1));
    m_replaceCombo->SetName("ReplaceWith");
    fields->Add(m_replaceCombo, 1, wxEXPAND);
  }

  auto* options = new wxBoxSizer(wxVERTICAL);
  m_wholeWord = new wxCheckBox(this, wxID_ANY, "Match &whole word");
  m_matchCase = new wxCheckBox(this, wxID_ANY, "Match &case");
  options->Add(m_wholeWord, 0, wxBOTTOM, 4);
  options->Add(m_matchCase, 0);

  auto* choice = new wxStaticBoxSizer(wxHORIZONTAL, this, findOnly ? "Direction" : "Search in");
  if (findOnly) {
    // wxRB_GROUP starts a new group and the next button joins it, so that choosing one clears the
    // other.
    m_up = new wxRadioButton(choice->GetStaticBox(), wxID_ANY, "&Up", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_down = new wxRadioButton(choice->GetStaticBox(), wxID_ANY, "&Down");
    choice->Add(m_up, 0, wxALL, 3);
    choice->Add(m_down, 0, wxALL, 3);
  } else {
    m_document = new wxRadioButton(choice->GetStaticBox(), wxID_ANY, "Ac&tive document", wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP);
    m_selection = new wxRadioButton(choice->GetStaticBox(), wxID_ANY, "&Selection");
    choice->Add(m_document, 0, wxALL, 3);
    choice->Add(m_selection, 0, wxALL, 3);
  }
  auto* lower = new wxBoxSizer(wxHORIZONTAL);
  lower->Add(options, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
  lower->Add(choice, 0);

  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(fields, 0, wxEXPAND | wxBOTTOM, 8);
  left->Add(lower, 0);

  auto* buttons = new wxBoxSizer(wxVERTICAL);
  m_findNext = new wxButton(this, wxID_OK, "&Find Next");
  m_findNext->SetDefault();
  buttons->Add(m_findNext, 0, wxEXPAND | wxBOTTOM, 4);
  if (!findOnly) {
    m_replace = new wxButton(this, wxID_ANY, "&Replace");
    m_replaceAll = new wxButton(this, wxID_ANY, "Replace &All");
    buttons->Add(m_replace, 0, wxEXPAND | wxBOTTOM, 4);
    buttons->Add(m_replaceAll, 0, wxEXPAND | wxBOTTOM, 4);
  }
  buttons->Add(new wxButton(this, wxID_CANCEL, "Close"), 0, wxEXPAND);

  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(left, 1, wxEXPAND | wxALL, 10);
  top->Add(buttons, 0, wxTOP | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);

  // Options from the settings; the direction is always down in the replace dialog.
  m_matchCase->SetValue(kv::GetProfileInt(kFindSection, "Match Case", 0) != 0);
  m_wholeWord->SetValue(kv::GetProfileInt(kFindSection, "Match Whole Word Only", 0) != 0);
  // Only the Find dialog has direction buttons; a missing setting means down.
  if (findOnly) SetSearchDown(kv::GetProfileInt(kFindSection, "Direction", 1) != 0);

  LoadComboHistory("Find", m_findCombo, kFindSection);
  // A text passed in wins over the history, whose first entry is used only when there is none.
  if (!findWhat.empty()) m_findCombo->SetValue(findWhat);
  else if (m_findCombo->GetCount() > 0) m_findCombo->SetSelection(0);
  m_findCombo->SelectAll();
  if (m_replaceCombo) {
    LoadComboHistory("Replace", m_replaceCombo, kFindSection);
    // Set even when empty, so an old replacement from the history is never put in the field
    // unasked.
    m_replaceCombo->SetValue(replaceWith);
    m_replaceCombo->SelectAll();
    SetScopeControls(m_bSelectionScope);
  }
  // The handlers are bound below, so the values set so far updated nothing in the Find dialog.
  // This call gives its button the right first state.
  SyncButtons();

  m_findCombo->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { SyncButtons(); });
  m_findCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { SyncButtons(); });
  if (m_document) {
    m_document->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SyncButtons(); });
    m_selection->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SyncButtons(); });
  }
  // The button has the id wxID_OK, but its event is not skipped, so the dialog stays open for the
  // next search.
  m_findNext->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAction(Action::FindNext); });
  if (m_replace) {
    m_replace->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAction(Action::Replace); });
    m_replaceAll->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAction(Action::ReplaceAll); });
  }
  // The Close button goes through the close event too, so that OnClose is the one place that saves
  // and destroys.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); }, wxID_CANCEL);
  Bind(wxEVT_CLOSE_WINDOW, &CKVFindReplaceDialog::OnClose, this);
  Bind(wxEVT_ACTIVATE, &CKVFindReplaceDialog::OnActivate, this);
  return true;
}

void CKVFindReplaceDialog::SetTarget(wxStyledTextCtrl* text, CChildFrame* frame) {
  m_target = text;
  m_frame = frame;
}

// Null when no frame is held, so each caller tests the result. The cast relies on SetTarget, which
// takes nothing but a CChildFrame.
CChildFrame* CKVFindReplaceDialog::TargetFrame() const {
  return m_frame ? static_cast<CChildFrame*>(m_frame.get()) : nullptr;
}

wxString CKVFindReplaceDialog::FindWhat() const { return m_findCombo ? m_findCombo->GetValue() : wxString(); }
wxString CKVFindReplaceDialog::ReplaceWith() const {
  return m_replaceCombo ? m_replaceCombo->GetValue() : wxString();
}
void CKVFindReplaceDialog::SetFindWhat(const wxString& text) {
  if (m_findCombo) m_findCombo->SetValue(text);
  SyncButtons();
}
bool CKVFindReplaceDialog::MatchCase() const { return m_matchCase && m_matchCase->GetValue(); }
bool CKVFindReplaceDialog::WholeWord() const { return m_wholeWord && m_wholeWord->GetValue(); }
// Without direction buttons, as in the Replace dialog, the answer is down.
bool CKVFindReplaceDialog::SearchDown() const { return !m_down || m_down->GetValue(); }
void CKVFindReplaceDialog::SetSearchDown(bool down) {
  if (!m_down) return;
  m_down->SetValue(down);
  m_up->SetValue(!down);
}
bool CKVFindReplaceDialog::SelectionScope() const { return m_selection && m_selection->GetValue(); }

// Selects the scope as well as enabling it. Without a usable selection the choice falls back to
// the whole document, so the disabled button is never left chosen.
void CKVFindReplaceDialog::SetScopeControls(bool selection) {
  if (!m_selection) return;
  m_document->SetValue(!selection);
  m_selection->SetValue(selection);
  m_selection->Enable(selection);
  SyncButtons();
}

// Find Next needs a text; the selection scope only works with Replace All.
void CKVFindReplaceDialog::SyncButtons() {
  // With "abc" in the field and the selection scope chosen, only Replace All is enabled; with an
  // empty field none of the three is.
  const bool hasText = !FindWhat().empty();
  const bool inSelection = SelectionScope();
  if (m_findNext) m_findNext->Enable(hasText && !inSelection);
  if (m_replace) m_replace->Enable(hasText && !inSelection);
  if (m_replaceAll) m_replaceAll->Enable(hasText);
}

void CKVFindReplaceDialog::UpdateHistoryLists() {
  auto toTop = [](wxComboBox* combo) {
    if (!combo) return;
    // Copied first, because changing the list can alter the text in the field; it is put back at
    // the end.
    const wxString text = combo->GetValue();
    if (text.empty()) return;
    // Runs from the end so that a deletion does not shift entries still to be checked. Spellings
    // that differ only in case count as the same: with "b", "A" in the list and "a" in the field,
    // the result is "a", "b".
    for (int i = static_cast<int>(combo->GetCount()) - 1; i >= 0; --i)
      if (combo->GetString(i).CmpNoCase(text) == 0) combo->Delete(i);
    // The newest text goes to the top, and whatever then exceeds the history size is cut from the
    // bottom.
    combo->Insert(text, 0);
    while (combo->GetCount() > static_cast<unsigned>(kComboHistorySize)) combo->Delete(combo->GetCount() - 1);
    combo->SetValue(text);
  };
  // The lists stay as they are until the dialog has been used.
  if (!kvfind::SharedState().dialogUsed) return;
  toTop(m_findCombo);
  toTop(m_replaceCombo);
}

void CKVFindReplaceDialog::ShowActive() {
  if (GetParent()) CentreOnParent();
  Show();
  Raise();
  m_findCombo->SetFocus();
}

// Moves the dialog vertically off the match, and only if it covers it. With a dialog 200 high and
// a screen area ending at 1000, a match ending at 500 puts it at 520. For a match from 880 to 900,
// 920 plus 200 does not fit, so it goes above, to 660.
void CKVFindReplaceDialog::MoveOff(const wxRect& hit) {
  const wxRect mine = GetScreenRect();
  if (!mine.Intersects(hit)) return;
  const int display = wxDisplay::GetFromWindow(this);
  // A dialog that lies on no display is measured against the first one.
  const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
  int y = hit.GetBottom() + 20;
  if (y + mine.height > area.GetBottom()) y = hit.GetTop() - mine.height - 20;
  // If it fits neither below nor above, it goes to the top of the area, even if it then covers
  // part of the match.
  if (y < area.GetTop()) y = area.GetTop();
  Move(mine.x, y);
}

void CKVFindReplaceDialog::OnAction(Action action) {
  kvfind::OnDialogAction(*this, action);
}

void CKVFindReplaceDialog::OnActivate(wxActivateEvent& event) {
  event.Skip();
  // Leaving the dialog clears the frame's status message, so an old search result does not linger
  // there.
  CChildFrame* frame = TargetFrame();
  if (!event.GetActive()) {
    if (frame) frame->SetMainStatus("");
    return;
  }
  // The replace dialog offers the selection scope while the editor's selection spans lines.
  if (!m_bFindOnly && m_target) {
    // Read on each activation, since the user can change the selection in the editor while the
    // dialog is open. This also replaces a scope chosen earlier.
    const wxString selected = m_target->GetSelectedText();
    m_bSelectionScope = selected.find_first_of("\r\n") != wxString::npos;
    SetScopeControls(m_bSelectionScope);
  }
}

void CKVFindReplaceDialog::OnClose(wxCloseEvent&) {
  // Saving and clearing the shared pointer come before Destroy, so that nothing finds a dialog
  // through the shared state that is about to be deleted.
  SaveSettingsIfUsed();
  kvfind::FindState& state = kvfind::SharedState();
  if (state.dialog == this) state.dialog = nullptr;
  if (CChildFrame* frame = TargetFrame()) frame->SetMainStatus("");
  Destroy();
}

// Writes the settings once per dialog: m_saved keeps the destructor from repeating what OnClose
// did. Without any use nothing is written, so a dialog merely opened and closed leaves the history
// alone.
void CKVFindReplaceDialog::SaveSettingsIfUsed() {
  kvfind::FindState& state = kvfind::SharedState();
  if (m_saved || !state.dialogUsed) return;
  m_saved = true;
  SaveComboHistory(FindWhat().utf8_string(), m_findCombo, kFindSection, "Find");
  if (m_replaceCombo) SaveComboHistory(ReplaceWith().utf8_string(), m_replaceCombo, kFindSection, "Replace");
  kv::WriteProfileInt(kFindSection, "Match Whole Word Only", WholeWord() ? 1 : 0);
  kv::WriteProfileInt(kFindSection, "Match Case", MatchCase() ? 1 : 0);
  // The Replace dialog must not write this: SearchDown is true there for lack of buttons and would
  // overwrite a stored upward direction.
  if (m_bFindOnly) kv::WriteProfileInt(kFindSection, "Direction", SearchDown() ? 1 : 0);
  // Reset so that the next dialog saves only if it is used itself.
  state.dialogUsed = false;
}
