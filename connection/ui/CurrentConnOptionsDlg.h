#pragma once
// Current Connection Options: the query time-out, batch separator, stop-after-failure, quoted
// identifiers and worker priority of one query window, changed while it is connected. Nothing
// here is stored; the window takes the values after OK.
#include <wx/dialog.h>

#include <functional>
#include <string>

#include "connection/CurrentConnOptions.h"

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

class CCurrentConnOptionsDlg : public wxDialog {
 public:
  static constexpr int kQueryTimeoutId = 1029;
  static constexpr int kBatchSeparatorId = 1030;
  static constexpr int kPriorityId = 1031;
  static constexpr int kStopOnErrorId = 1032;
  static constexpr int kQuotedIdentifiersId = 1013;
  static constexpr int kResetAllId = 1020;

  // `sendQuotedIdentifiers`, when given, sends the quoted-identifier choice to the server at OK
  // and returns the error text when that failed (the dialog then stays open).
  CCurrentConnOptionsDlg(wxWindow* parent, const kvconn::CurrentConnOptions& options,
                         std::function<std::string(bool on)> sendQuotedIdentifiers);

  // The values after OK.
  kvconn::CurrentConnOptions m_options;

 private:
  void ShowValues(const kvconn::CurrentConnOptions& o);
  void OnPriorityChosen();
  void OnOK();

  wxTextCtrl* m_timeout = nullptr;
  wxTextCtrl* m_separator = nullptr;
  wxCheckBox* m_stopOnError = nullptr;
  wxCheckBox* m_quotedIdentifiers = nullptr;
  wxChoice* m_priority = nullptr;
  std::function<std::string(bool)> m_sendQuotedIdentifiers;
};
