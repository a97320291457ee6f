#pragma once
// The settings file dialog: names the file to export the settings to or to import them from,
// and for an import, the file into which the current settings are saved first. OK does the
// work; any error is shown and the dialog stays open, so that another file can be chosen.
#include <wx/dialog.h>
#include <wx/string.h>

#include "app/SettingsTransfer.h"

class wxButton;
class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

class CExportImportSettingsDlg : public wxDialog {
 public:
  // `folder` is where a typed name without a folder goes; `fileName` the suggested name.
  CExportImportSettingsDlg(wxWindow* parent, bool exportMode, const wxString& title, const wxString& folder,
                           const wxString& fileName = {});

  // OK: checks the names and runs the export or import. True when it was done (the dialog
  // then closes).
  bool OnFileNameOK();

  // The settings files the work uses (the store and state file of the program).
  static kv::settings::SettingsPlace ProgramPlace();
  // Saves the program's recent lists, state and window place, then exports.
  static bool ExportProgramSettings(const wxString& path, wxString& error);

  bool m_bSaveBeforeImport = true;
  wxString m_strBackupFile;
  bool m_bExport = false;
  // After OK: the chosen file, and whether the replaced settings were saved to m_strBackupFile.
  wxString m_strPath;
  bool m_bBackupWritten = false;

  wxTextCtrl* m_fileEdit = nullptr;
  wxButton* m_browse = nullptr;
  wxCheckBox* m_saveCurrent = nullptr;
  wxStaticText* m_backupLabel = nullptr;
  wxTextCtrl* m_backupEdit = nullptr;
  wxButton* m_backupBrowse = nullptr;

 private:
  void OnBrowseFile();
  void OnSaveCurrentClicked();
  void OnBrowseBackupFile();
  bool ValidateBackupFile();
  int Ask(const wxString& text, long style);

  wxString m_strFolder;
};
