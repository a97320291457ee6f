#pragma once
// The connection-string dialog: the user types, pastes or builds an ODBC connection string
// and connects with it, in a new query window or (change mode) in the window whose connection
// is being changed. A string built through the dialogs is shown without its password; the
// password is held aside and put back on OK while the text is still the built one.
#include <sql.h>
#include <sqlext.h>

#include <wx/dialog.h>
#include <wx/menu.h>

#include <memory>
#include <string>

class wxButton;
class wxTextCtrl;

// What the dialog's OK does, provided by the main frame (new window) or the window whose
// connection changes.
class IConnectionStringDlgHost {
 public:
  virtual ~IConnectionStringDlgHost() = default;
  // The application's try-silently-first flag, set for the duration of OK's connect.
  virtual void SetConnectNoPrompt(bool on) = 0;
  // New-window mode: a new query window with the string (and the file when not empty);
  // true when a window was created.
  virtual bool NewQueryWindow(const std::string& connect, const std::string& file) = 0;
  // Change mode: connects the target window with the string; true when it is connected.
  virtual bool ConnectTarget(const std::string& connect) = 0;
};

class CConnectConnectionStringDlg : public wxDialog {
 public:
  CConnectConnectionStringDlg(wxWindow* parent, IConnectionStringDlgHost& host, const std::string& file,
                              bool changeMode, const std::string& connect = {});

  void OnClickedOk();
  void OnBuild();
  void OnChange();
  void OnEditChange();
  // The drop-down of Build: "Data Sources...", the installed drivers and the main frame's
  // tools, shown below the button.
  void OnBuildDropDown();
  std::unique_ptr<wxMenu> MakeBuildDropDownMenu();
  // The installed driver at this position of the drop-down: its "DRIVER={...}" string, then
  // the driver's dialog.
  void OnDriverConnectString(size_t driver);

  std::string m_strFile;
  std::string m_strConnect;
  bool m_bChangeMode = false;

  wxTextCtrl* m_edit = nullptr;  // 1186
  wxButton* m_build = nullptr;   // 3
  wxButton* m_change = nullptr;  // 1222
  wxButton* m_buildMenu = nullptr;  // 1223, the drop-down beside Build

 private:
  void Build(bool dataSourceDialog, bool readEditFirst);
  std::string BuildConnectString(std::string& error, bool dataSourceDialog);
  void ReadEdit();
  void SelectEdit();
  void OnCharHook(wxKeyEvent& event);
  wxWindow* MainFrameWindow() const;
  bool MainFrameOffers(int id) const;
  void OnTool(int id);

  IConnectionStringDlgHost& m_host;
  // The password of the last built string, and the text shown for it.
  std::string m_strHeldPassword;
  std::string m_strBuiltShown;
};
