#pragma once
// The six option dialogs of Tools > Options. Each shows the values it was given and, on OK,
// checks what the user typed (a message box with the information icon names the fault, the
// focus goes back to the edit box and the dialog stays open). The main frame writes and applies
// the Environment, Editor, Results and Object Explorer values; the New Connections and Recently
// Used Lists dialogs write their own values when OK succeeds.
#include <wx/dialog.h>

#include <functional>

#include "app/OptionSettings.h"

class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

// Control ids of the dialogs.
namespace optid {
inline constexpr int kDisplayOpenConnections = 1197;
inline constexpr int kDisplayDisconnectPrompt = 1218;
inline constexpr int kPopulateFindWhat = 1194;
inline constexpr int kCloseFindDialog = 1195;
inline constexpr int kDisplayInfoMessages = 1196;
inline constexpr int kExplorerTheme = 1221;
inline constexpr int kTabSize = 1113;
inline constexpr int kSaveTabsAsSpaces = 1112;
inline constexpr int kMaxUndoLimit = 1097;
inline constexpr int kDefaultEditor = 1024;
inline constexpr int kWordWrap = 1023;
inline constexpr int kLoginTimeout = 1004;
inline constexpr int kBatchSeparator = 1030;
inline constexpr int kDoNotExecContinuously = 1032;
inline constexpr int kUseQuotedIdentifiers = 1013;
inline constexpr int kDisplayDbmsNameVersion = 1125;
inline constexpr int kAutoCommit = 1126;
inline constexpr int kIsolationLevel = 1153;
inline constexpr int kIsolationLabel = 1154;
inline constexpr int kResetAll = 1020;
inline constexpr int kTrimTrailingWsc = 1185;
inline constexpr int kBeep = 1022;
inline constexpr int kMsAccuracy = 1141;
inline constexpr int kSelectColumn = 1121;
inline constexpr int kSortColumn = 1122;
inline constexpr int kAutoAdjustColWidth = 1199;
inline constexpr int kCheckMemoryUsage = 1219;
inline constexpr int kSizeColsToFit = 1217;
inline constexpr int kIncludeColNames = 1180;
inline constexpr int kIncludeSchemaAndTn = 1181;
inline constexpr int kShowLines = 1040;
inline constexpr int kFullRowSelect = 1226;
inline constexpr int kNeither = 1227;
inline constexpr int kHide = 1038;
inline constexpr int kExpandAll = 1039;
inline constexpr int kMaxItems = 1039;
}  // namespace optid

// Shared by the dialogs: OK runs the dialog's check and closes only when it passes.
class COptionDialog : public wxDialog {
 public:
  COptionDialog(wxWindow* parent, const wxString& title);

 protected:
  // Lays the body out above OK and Cancel.
  void Finish(wxSizer* body);
  // True when the values are good (and taken into the dialog's options).
  virtual bool CheckAndTake() = 0;
  // Shows a fault of an edit box: the message with the information icon, the focus back on it.
  void Refuse(const std::string& message, wxTextCtrl* edit);

 private:
  void OnOK(wxCommandEvent& event);
};

class CEnvSettingsDlg : public COptionDialog {
 public:
  CEnvSettingsDlg(wxWindow* parent, const kvopt::EnvironmentOptions& options, bool themeAvailable);
  kvopt::EnvironmentOptions m_options;

 private:
  bool CheckAndTake() override;
  wxCheckBox* m_checks[6] = {};
};

class CEditorSettingsDlg : public COptionDialog {
 public:
  CEditorSettingsDlg(wxWindow* parent, const kvopt::EditorOptions& options);
  kvopt::EditorOptions m_options;

 private:
  bool CheckAndTake() override;
  wxTextCtrl* m_tabSize = nullptr;
  wxTextCtrl* m_undoLimit = nullptr;
  wxCheckBox* m_saveTabs = nullptr;
  wxCheckBox* m_defaultEditor = nullptr;
  wxCheckBox* m_wordWrap = nullptr;
};

class CNewConnOptionsDlg : public COptionDialog {
 public:
  // The values are read from the profile; OK writes them there.
  explicit CNewConnOptionsDlg(wxWindow* parent);
  kvopt::NewConnectionOptions m_options;

 private:
  bool CheckAndTake() override;
  void ShowValues(const kvopt::NewConnectionOptions& o);
  void UpdateIsolationState();
  wxTextCtrl* m_loginTimeout = nullptr;
  wxTextCtrl* m_separator = nullptr;
  wxCheckBox* m_stopOnError = nullptr;
  wxCheckBox* m_useQi = nullptr;
  wxCheckBox* m_displayDbms = nullptr;
  wxCheckBox* m_autoCommit = nullptr;
  wxStaticText* m_isolationLabel = nullptr;
  wxChoice* m_isolation = nullptr;
};

class CResultsOptionsDlg : public COptionDialog {
 public:
  CResultsOptionsDlg(wxWindow* parent, const kvopt::ResultsOptions& options);
  kvopt::ResultsOptions m_options;

 private:
  bool CheckAndTake() override;
  void UpdateAutoAdjustState();
  wxCheckBox* m_trim = nullptr;
  wxCheckBox* m_beep = nullptr;
  wxCheckBox* m_msAccuracy = nullptr;
  wxRadioButton* m_selectColumn = nullptr;
  wxRadioButton* m_sortColumn = nullptr;
  wxCheckBox* m_autoAdjust = nullptr;
  wxCheckBox* m_checkMemory = nullptr;
  wxCheckBox* m_sizeColsToFit = nullptr;
  wxTextCtrl* m_tabSize = nullptr;
  wxCheckBox* m_saveTabs = nullptr;
  wxCheckBox* m_wordWrap = nullptr;
};

class CSchemaOptionsDlg : public COptionDialog {
 public:
  CSchemaOptionsDlg(wxWindow* parent, const kvopt::ExplorerOptions& options);
  kvopt::ExplorerOptions m_options;

 private:
  bool CheckAndTake() override;
  wxCheckBox* m_includeColNames = nullptr;
  wxCheckBox* m_includeSchema = nullptr;
  wxRadioButton* m_showLines = nullptr;
  wxRadioButton* m_fullRow = nullptr;
  wxRadioButton* m_neither = nullptr;
  wxCheckBox* m_hide = nullptr;
  wxCheckBox* m_expandAll = nullptr;
};

class CWorkspaceOptionsDlg : public COptionDialog {
 public:
  // The value is read from the profile. OK writes the recent lists as they are (before), then
  // "Max Items", then has the lists made again at the new size (after).
  CWorkspaceOptionsDlg(wxWindow* parent, std::function<void()> before, std::function<void()> after);
  kvopt::RecentListOptions m_options;

 private:
  bool CheckAndTake() override;
  wxTextCtrl* m_maxItems = nullptr;
  std::function<void()> m_before, m_after;
};
