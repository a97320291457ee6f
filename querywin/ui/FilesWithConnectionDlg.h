#pragma once
// The "Open Files with Connection" dialog: the remembered files with their connections, a
// filter over names, contents, captions and connection strings, and the commands that reopen
// the selected files in new query windows (with their connection, a changed one, none, or the
// connection alone), delete them from the list, show them in the file manager or show their
// properties.
#include <wx/dialog.h>

#include <list>
#include <string>
#include <vector>

#include "querywin/FilesWithConnection.h"

class wxButton;
class wxCheckBox;
class wxComboBox;
class wxListCtrl;
class wxListEvent;
class wxMenu;
class wxStaticText;
class wxStaticBoxSizer;
class wxBoxSizer;

// What the dialog needs of the main window.
class IFilesWithConnectionHost {
 public:
  virtual ~IFilesWithConnectionHost() = default;
  // The program's remembered files, oldest first (saved in its state file).
  virtual std::list<std::string>& RememberedFiles() = 0;
  struct OpenRequest {
    std::string path;     // empty: the connection alone
    std::string connect;  // empty: none
    bool disconnected = false;
    bool changeConnection = false;        // the driver's dialog, filled from the string
    bool connectionStringDialog = false;  // the connection-string dialog, filled from the string
  };
  // Opens a new query window; true when one resulted. `openFailed`: the window was made but
  // could not open its file.
  virtual bool OpenEntry(const OpenRequest& request, bool& openFailed) = 0;
  // Forgets the folder remembered for the file under the connection's caption.
  virtual void ForgetFolderLocation(const std::string& path, const std::string& caption) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  // The names of the installed ODBC drivers.
  virtual std::vector<std::string> InstalledDrivers() = 0;
};

class CFilesWithConnectionDlg : public wxDialog {
 public:
  CFilesWithConnectionDlg(wxWindow* parent, IFilesWithConnectionHost& host);
  ~CFilesWithConnectionDlg() override;

  // The open variants: disconnected, changed connection, connection only, connection-string
  // dialog.
  void OpenSelected(bool disconnected, bool changedConnection, bool connectionOnly, bool stringDialog);
  void OnOpenAll();
  void OnDelete();
  void OnOpenFileLocation();
  void OnProperties();
  void SelectAll();
  void OnFind();
  void OnResetAll();
  void OnToggleOptions();
  void OnColumnClick(int column);
  // The item menu ("FC"): all twelve positions, or the first seven under the Open button.
  wxMenu* MakeItemMenu(bool dropDown);

  std::vector<long> SelectedRows() const;
  int RowCount() const;
  std::string RowPath(long row) const;  // without "[Not found] "
  const kv::fwc::Entry& RowEntry(long row) const;

  wxComboBox* m_cbFilter = nullptr;
  wxButton* m_find = nullptr;
  wxButton* m_resetAll = nullptr;
  wxButton* m_toggle = nullptr;
  wxStaticText* m_filtered = nullptr;
  wxCheckBox* m_lookAtFileNames = nullptr;
  wxCheckBox* m_lookAtFileContents = nullptr;
  wxCheckBox* m_lookAtConnections = nullptr;
  wxCheckBox* m_lookAtConnectionStrings = nullptr;
  wxCheckBox* m_matchCase = nullptr;
  wxCheckBox* m_wholeWord = nullptr;
  wxCheckBox* m_applyAtStartup = nullptr;
  wxListCtrl* m_list = nullptr;
  wxButton* m_open = nullptr;
  wxButton* m_openDropDown = nullptr;
  wxButton* m_openAll = nullptr;
  wxButton* m_close = nullptr;
  bool m_bSortAscending = true;
  bool m_bOptionsShown = false;

 private:
  kv::fwc::Filter ReadFilter() const;
  bool FillList(std::string& error);
  void ApplyFilter(std::string& error);
  void UpdateFindButton(bool refill);
  void AfterRowsChanged();
  void DisableWhenEmpty();
  void SaveSettings();
  void ShowRows(const std::vector<kv::fwc::Row>& rows, const std::vector<bool>& selected);
  bool DeleteRow(long row, std::string& error);
  void ShowItemMenu(const wxPoint& at, bool dropDown);
  bool AllowStoredDriver(const kv::fwc::Entry& entry);
  bool Open(const IFilesWithConnectionHost::OpenRequest& request, bool& openFailed);
  void BindCommands();
  // The question about a file that cannot be opened: wxYES a new query window in its place,
  // wxNO go on with the next row, wxCANCEL stop; 0 when no task dialog could be shown.
  int ShowItemProblemDialog(const std::string& path, const std::string& problem, const std::string& caption,
                            const kv::fwc::Entry& entry, int selectedCount, int left, const std::string& newQuery);

  IFilesWithConnectionHost& m_host;
  std::vector<kv::fwc::Row> m_rows;  // in list order
  wxStaticBoxSizer* m_lookAt = nullptr;
  wxBoxSizer* m_options = nullptr;
  wxWindow* m_optionsLabel = nullptr;
  bool m_bFilling = false;
  std::vector<std::string> m_installedDrivers;
  bool m_bDriversRead = false;
};
