#pragma once
// The import of version 5.0's settings: asks where that version is installed and, from the
// menu, whether to save the current settings first; OK imports. A refused input or a failure
// keeps the dialog open.
#include <wx/dialog.h>
#include <wx/string.h>

class wxButton;
class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

class CImportFromV5Dlg : public wxDialog {
 public:
  // `atStartup`: offered at the first start, where there is nothing of this version to keep.
  CImportFromV5Dlg(wxWindow* parent, bool atStartup);

  // OK: validates, imports and reloads. True when the dialog may close.
  bool OnOK();

  bool m_bAtStartup = false;
  bool m_bSaveCurrent = false;
  wxString m_strSettingsFile;
  wxString m_strFolder;
  // After OK: whether the replaced settings were saved to m_strSettingsFile, and what went
  // wrong with the old state file (shown once the dialog has closed).
  bool m_bSettingsSaved = false;
  wxString m_strMessage;

  wxTextCtrl* m_folderEdit = nullptr;
  wxButton* m_folderBrowse = nullptr;
  wxCheckBox* m_saveCurrent = nullptr;
  wxStaticText* m_fileLabel = nullptr;
  wxTextCtrl* m_fileEdit = nullptr;
  wxButton* m_fileBrowse = nullptr;

 private:
  void OnSaveCurrentClicked();
  void OnBrowseFolder();
  void OnBrowseSettingsFile();
  bool ValidateSettingsFileName();
  int Ask(const wxString& text, long style);
};
