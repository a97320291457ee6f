/*
 * Shows the options of one query window and copies them back into m_options once OK has accepted
 * them. ShowValues carries an options struct to the controls, both at the start and for Reset All;
 * OnOK goes the other way. It checks the time-out and the separator, then sends the
 * quoted-identifier choice, and writes to m_options only when none of these failed. A refused OK
 * or a cancel therefore leaves m_options as it was passed in, and the caller takes the values
 * after wxID_OK.
 */
#include "connection/ui/CurrentConnOptionsDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>

#include "common/StringHelpers.h"
#include "common/ui/MessageBox.h"

CCurrentConnOptionsDlg::CCurrentConnOptionsDlg(wxWindow* parent, const kvconn::CurrentConnOptions& options,
                                               std::function<std::string(bool on)> sendQuotedIdentifiers)
    : wxDialog(parent, wxID_ANY, "Current Connection Options"),
      m_options(options),
      m_sendQuotedIdentifiers(std::move(sendQuotedIdentifiers)) {
  auto* source = new wxStaticBoxSizer(wxVERTICAL, this, "Data Source");
  // Controls inside the group are made children of the static box itself, not of the dialog.
  wxWindow* box = source->GetStaticBox();
  auto* fields = new wxFlexGridSizer(2, 4, 6);
  fields->Add(new wxStaticText(box, wxID_ANY, "Query &Time-out (secs)*:"), 0, wxALIGN_CENTER_VERTICAL);
  m_timeout = new wxTextCtrl(box, kQueryTimeoutId, {}, wxDefaultPosition, wxSize(100, -1), wxTE_DONTWRAP,
                             wxTextValidator(wxFILTER_DIGITS));
  // Ten characters hold the largest 32-bit int, 2147483647, but also larger numbers such as
  // 9999999999. The validator only keeps out non-digits, so OnOK still has to check the value.
  m_timeout->SetMaxLength(10);
  fields->Add(m_timeout);
  fields->Add(new wxStaticText(box, wxID_ANY, "&Query batch separator:"), 0, wxALIGN_CENTER_VERTICAL);
  m_separator = new wxTextCtrl(box, kBatchSeparatorId, {}, wxDefaultPosition, wxSize(100, -1), wxTE_DONTWRAP);
  m_separator->SetMaxLength(8);
  fields->Add(m_separator);
  source->Add(fields, 0, wxALL, 4);
  m_stopOnError =
      new wxCheckBox(box, kStopOnErrorId, "&When a query batch fails do not execute subsequent query batches");
  source->Add(m_stopOnError, 0, wxALL, 4);
  m_quotedIdentifiers = new wxCheckBox(box, kQuotedIdentifiersId, "&Use quoted identifiers");
  source->Add(m_quotedIdentifiers, 0, wxALL, 4);

  auto* other = new wxStaticBoxSizer(wxHORIZONTAL, this, "Other");
  other->Add(new wxStaticText(other->GetStaticBox(), wxID_ANY, "Query execution thread &priority:"), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 4);
  m_priority = new wxChoice(other->GetStaticBox(), kPriorityId);
  for (const kvconn::ThreadPriority& p : kvconn::kThreadPriorities) m_priority->Append(p.name);
  other->Add(m_priority, 1, wxALL, 4);

  auto* reset = new wxButton(this, kResetAllId, "&Reset All");
  auto* bottom = new wxBoxSizer(wxHORIZONTAL);
  bottom->Add(reset, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
  bottom->Add(new wxStaticText(this, wxID_ANY, "*A value of 0 means \"transfinite\"."), 1, wxALIGN_CENTER_VERTICAL);

  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(source, 0, wxEXPAND | wxALL, 8);
  outer->Add(other, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  outer->Add(bottom, 0, wxEXPAND | wxALL, 8);
  outer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxALIGN_RIGHT, 8);
  SetSizerAndFit(outer);
  CentreOnParent();

  ShowValues(options);
  // While quoted identifiers are not available, the box is greyed out, and ShowValues keeps it
  // unticked.
  m_quotedIdentifiers->Enable(options.quotedIdentifiersEnabled);
  reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // Changes the controls only, so Cancel still discards a reset. Whether quoted identifiers are
    // available is not a setting to be reset, so it is carried over from m_options.
    ShowValues(kvconn::CurrentConnOptions::ResetAll(m_options.quotedIdentifiersEnabled));
  });
  // The event comes from a choice made by the user, not from SetStringSelection, so neither
  // ShowValues nor the fallback to "Normal" brings up the warning.
  m_priority->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnPriorityChosen(); });
  // Without a Skip, wxDialog's own OK handling does not run, and the dialog closes only through
  // the EndModal in OnOK.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

void CCurrentConnOptionsDlg::ShowValues(const kvconn::CurrentConnOptions& o) {
  m_timeout->ChangeValue(wxString::Format("%d", o.queryTimeout));
  m_separator->ChangeValue(wxString::FromUTF8(o.batchSeparator));
  m_stopOnError->SetValue(o.stopOnError);
  // Ticked only when the option is both available and on: a stored choice of true still shows as
  // unticked while quotedIdentifiersEnabled is false.
  m_quotedIdentifiers->SetValue(o.quotedIdentifiersEnabled && o.useQuotedIdentifiers);
  m_priority->SetStringSelection(kvconn::ThreadPriorityName(o.threadPriority));
}

// Choosing "Normal" needs no confirmation. Answering No to the warning selects "Normal", not the
// level that was set before the choice.
void CCurrentConnOptionsDlg::OnPriorityChosen() {
  if (EqualsNoCase(m_priority->GetStringSelection().utf8_string(), "Normal")) return;
  if (KvMessageBox(kvconn::kThreadPriorityWarning, wxYES_NO | wxICON_QUESTION, this) == wxNO)
    m_priority->SetStringSelection("Normal");
}

void CCurrentConnOptionsDlg::OnOK() {
  wxBusyCursor wait;
  int timeout = 0;
  // CheckQueryTimeout returns a message on a fault and nothing on success, with the parsed number
  // left in `timeout`. On a fault the field is selected for retyping and the dialog stays open.
  if (auto fault = kvconn::CheckQueryTimeout(m_timeout->GetValue().utf8_string(), timeout)) {
    KvMessageBox(wxString::FromUTF8(*fault), wxOK | wxICON_INFORMATION, this);
    m_timeout->SetFocus();
    m_timeout->SelectAll();
    return;
  }
  const std::string separator = m_separator->GetValue().utf8_string();
  if (auto fault = kvconn::CheckCurrentBatchSeparator(separator)) {
    KvMessageBox(wxString::FromUTF8(*fault), wxOK | wxICON_INFORMATION, this);
    m_separator->SetFocus();
    m_separator->SelectAll();
    return;
  }
  const bool quoted = m_quotedIdentifiers->GetValue();
  // Comes after the local checks, so a bad time-out or separator is caught before anything is sent
  // to the server. The choice is sent at each OK that gets this far, changed or not; an empty
  // return means success.
  if (m_options.quotedIdentifiersEnabled && m_sendQuotedIdentifiers) {
    const std::string error = m_sendQuotedIdentifiers(quoted);
    if (!error.empty()) {
      KvMessageBox(wxString::FromUTF8(error), wxOK | wxICON_STOP, this);
      return;
    }
  }
  // Nothing from here on can refuse the values, so m_options takes them all together.
  m_options.queryTimeout = timeout;
  m_options.batchSeparator = separator;
  m_options.stopOnError = m_stopOnError->GetValue();
  m_options.useQuotedIdentifiers = quoted;
  // The list holds display names, so the selected name is turned back into a priority, the reverse
  // of ThreadPriorityName in ShowValues.
  m_options.threadPriority = kvconn::ThreadPriorityFromName(m_priority->GetStringSelection().utf8_string());
  EndModal(wxID_OK);
}
