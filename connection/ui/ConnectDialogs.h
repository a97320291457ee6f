#pragma once
// The program's own connection dialogs, standing where a driver manager would prompt: the
// data-source dialog (user and system data sources, a file data source, or an installed
// driver) and the attribute dialog of a connection string, with passwords masked.
#include <sql.h>
#include <sqlext.h>

#include <wx/dialog.h>

#include <string>
#include <vector>

#include "connection/ConnectAttributes.h"
#include "connection/ConnectPrompts.h"

class wxFlexGridSizer;
class wxListBox;
class wxScrolledWindow;
class wxNotebook;
class wxTextCtrl;

class CConnectAttributesDlg : public wxDialog {
 public:
  CConnectAttributesDlg(wxWindow* parent, const std::string& connect);
  // The string the rows make now.
  std::string GetConnectString() const;

  // One row per attribute, and a last empty one for a new attribute: typing a key there adds
  // the next empty row. A value is masked while its key names a password.
  std::vector<wxTextCtrl*> m_keys;
  std::vector<wxTextCtrl*> m_values;
  std::vector<bool> m_masked;
  // The value the data source holds for the row's key (rows of a data source's own attributes).
  std::vector<std::optional<std::string>> m_stored;

 private:
  void AddRow(const ConnectAttribute& row);
  void OnKeyChanged(wxTextCtrl* key);
  // Gives the row's value the masking its key asks for.
  void MaskValue(size_t row, bool masked);

  wxScrolledWindow* m_scroll = nullptr;
  wxFlexGridSizer* m_grid = nullptr;
};

class CDataSourceDlg : public wxDialog {
 public:
  enum Page { kUserPage = 0, kSystemPage = 1, kFilePage = 2, kDriverPage = 3 };

  explicit CDataSourceDlg(wxWindow* parent);
  // "DSN=name", "FILEDSN=path" or "DRIVER={name}" of the selection on the shown page; empty
  // when nothing is selected there.
  std::string GetConnectString() const;
  // Shows the page and selects the entry with this name (the path on the file page); false
  // when it is not listed.
  bool Select(Page page, const std::string& name);

  wxNotebook* m_pages = nullptr;
  wxListBox* m_userList = nullptr;
  wxListBox* m_systemList = nullptr;
  wxTextCtrl* m_filePath = nullptr;
  wxListBox* m_driverList = nullptr;

 private:
  void OnBrowse();
  void OnOk();
};

// The dialogs above as the connect code's prompts, owned by the application's top window.
class CConnectPromptsUi : public IConnectPrompts {
 public:
  std::optional<std::string> ChooseDataSource() override;
  std::optional<std::string> ChooseFileDataSource() override;
  std::optional<std::string> EditConnectAttributes(const std::string& connect) override;
};

// Installs the dialogs as the connect code's prompts (the application does this at start).
void InstallConnectDialogs();
