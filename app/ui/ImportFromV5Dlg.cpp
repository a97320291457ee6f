/*
 * Imports the 5.0 settings from a modal dialog that works in two modes. From the menu, OK leads
 * through OnOK in a fixed order: check the install folder, look for old settings, let
 * ValidateSettingsFileName settle the backup path, export the current settings, import, and make
 * the running application reload. At start-up the backup and the reload drop out, and only the
 * folder is asked for. Results stay in public members, which the caller reads after the dialog has
 * closed.
 */
#include "app/ui/ImportFromV5Dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <sys/stat.h>

#include "app/ImportV5Settings.h"
#include "app/SettingsTransfer.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/SettingsFileDlg.h"
#include "common/FileHelpers.h"
#include "common/StringHelpers.h"
#include "common/ui/FolderPicker.h"
#include "common/ui/MessageBox.h"
#include "platform/registry/Profile.h"
#include "querywin/ui/Prompts.h"

namespace {

constexpr int kFolderEditId = 1188;
constexpr int kSaveCurrentId = 1187;
constexpr int kFileLabelId = 1192;
constexpr int kFileEditId = 1193;
constexpr int kFolderBrowseId = 1002;
constexpr int kFileBrowseId = 1003;

std::string Utf8(const wxString& s) { return s.utf8_string(); }

// True for whatever stat can reach, a folder as well as a regular file.
bool Exists(const wxString& path) {
  struct stat st {};
  return ::stat(path.utf8_str(), &st) == 0;
}

}  // namespace

CImportFromV5Dlg::CImportFromV5Dlg(wxWindow* parent, bool atStartup)
    : wxDialog(parent, wxID_ANY, "Import KVODBC 5.0 Settings", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_bAtStartup(atStartup),
      m_strFolder(wxString::FromUTF8(kv::settings::DefaultV5InstallFolder())) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* grid = new wxFlexGridSizer(3, 5, 6);
  grid->AddGrowableCol(1);
  grid->Add(new wxStaticText(this, wxID_ANY, "KVODBC 5.0 install &location:"), 0, wxALIGN_CENTER_VERTICAL);
  m_folderEdit = new wxTextCtrl(this, kFolderEditId, m_strFolder, wxDefaultPosition, wxSize(380, -1));
  m_folderEdit->SetMaxLength(255);
  grid->Add(m_folderEdit, 1, wxEXPAND);
  m_folderBrowse = new wxButton(this, kFolderBrowseId, "&...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  grid->Add(m_folderBrowse);
  top->Add(grid, 0, wxEXPAND | wxALL, 10);

  m_saveCurrent = new wxCheckBox(this, kSaveCurrentId, "&Save current settings before importing");
  top->Add(m_saveCurrent, 0, wxLEFT | wxRIGHT, 10);
  auto* file = new wxFlexGridSizer(3, 5, 6);
  file->AddGrowableCol(1);
  m_fileLabel = new wxStaticText(this, kFileLabelId, "Settings &file name:");
  file->Add(m_fileLabel, 0, wxALIGN_CENTER_VERTICAL);
  m_fileEdit = new wxTextCtrl(this, kFileEditId, "");
  m_fileEdit->SetMaxLength(255);
  file->Add(m_fileEdit, 1, wxEXPAND);
  m_fileBrowse = new wxButton(this, kFileBrowseId, "&...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  file->Add(m_fileBrowse);
  top->Add(file, 0, wxEXPAND | wxALL, 10);
  top->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(top);
  CentreOnParent();

  if (m_bAtStartup) {
    // Nothing of this version exists yet to be saved.
    m_bSaveCurrent = false;
    m_saveCurrent->Enable(false);
    m_fileLabel->Enable(false);
    m_fileEdit->Enable(false);
    m_fileBrowse->Enable(false);
  } else {
    // With nothing stored yet the default of 1 ticks the box, so a backup is made unless the user
    // declines it.
    m_bSaveCurrent = kv::GetProfileInt("Settings", "IE Save Current Settings", 1) != 0;
    m_saveCurrent->SetValue(m_bSaveCurrent);
    wxString location = wxString::FromUTF8(Trim(kv::GetProfileString("Settings", "IE Current Settings Location", "")));
    if (location.empty())
      if (CKorvaneApp* app = KorvaneApp()) app->GetDefaultFileFolder(location);
    int y = 0, m = 0, d = 0;
    kv::settings::LocalDate(y, m, d);
    m_strSettingsFile = wxString::FromUTF8(kv::settings::DefaultBackupFileName(Utf8(location), y, m, d));
    m_fileEdit->SetValue(m_strSettingsFile);
    m_saveCurrent->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnSaveCurrentClicked(); });
    m_fileBrowse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowseSettingsFile(); });
    // SetValue on a check box sends no click event, so the handler is called once by hand to bring
    // the file row in line with the stored choice.
    OnSaveCurrentClicked();
  }
  m_folderBrowse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowseFolder(); });
  // This handler does not skip the event, so the dialog's own OK handling does not run and the
  // dialog closes only when OnOK returns true.
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        if (OnOK()) EndModal(wxID_OK);
      },
      wxID_OK);
}

int CImportFromV5Dlg::Ask(const wxString& text, long style) { return KvMessageBox(text, style, this); }

void CImportFromV5Dlg::OnSaveCurrentClicked() {
  m_bSaveCurrent = m_saveCurrent->GetValue();
  m_fileLabel->Enable(m_bSaveCurrent);
  m_fileEdit->Enable(m_bSaveCurrent);
  m_fileBrowse->Enable(m_bSaveCurrent);
}

void CImportFromV5Dlg::OnBrowseFolder() {
  CFolderPicker picker(this);
  picker.m_strTitle = "Select the folder where KVODBC 5.0 is installed.";
  picker.m_strInitialFolder = Trim(Utf8(m_folderEdit->GetValue()));
  if (picker.Browse()) m_folderEdit->SetValue(wxString::FromUTF8(picker.m_strPath));
}

void CImportFromV5Dlg::OnBrowseSettingsFile() {
  kvui::FileRequest request;
  request.save = true;
  request.title = "Settings File Name";
  wxString current = m_fileEdit->GetValue().Trim().Trim(false);
  // The text is split at its last slash: "/home/a/old" gives the folder "/home/a" and the name
  // "old". Without a slash the folder is empty and the whole text is the name.
  request.folder = current.BeforeLast('/');
  wxString name = current.AfterLast('/');
  const wxString extension = wxString(".") + kv::settings::kSettingsExtension;
  if (name.Lower().EndsWith(extension)) name.Truncate(name.size() - extension.size());
  request.fileName = name;
  request.wildcard = wxString::FromUTF8(kv::settings::kSettingsFilter);
  request.defaultExtension = kv::settings::kSettingsExtension;
  wxString path = kvui::AskFilePath(request, this);
  // An empty path means that no file was chosen; the field then keeps its text.
  if (!path.empty()) m_fileEdit->SetValue(path);
}

// Settles m_strSettingsFile, which OnOK exports to. It is set only once every check has passed and
// any replacement has been confirmed; false leaves the focus in the file field.
bool CImportFromV5Dlg::ValidateSettingsFileName() {
  if (m_bAtStartup || !m_bSaveCurrent) return true;
  auto refuse = [this](const wxString& text, long style) {
    Ask(text, wxOK | style);
    m_fileEdit->SetFocus();
    return false;
  };
  wxString path = m_fileEdit->GetValue().Trim().Trim(false);
  if (path.empty()) return refuse("Settings file name is a required field.", wxICON_INFORMATION);
  wxString folder = path.BeforeLast('/');
  wxString name = path.AfterLast('/');
  std::string message;
  // BeforeLast gives an empty folder both for "old" and for "/old", so the slash is tested
  // separately: "old" is refused, while "/old" passes without a call to CreateFolderPath.
  if (!path.Contains("/") || (!folder.empty() && !CreateFolderPath(Utf8(folder), message)))
    return refuse("The directory path of the settings file name is not valid.", wxICON_ERROR);
  if (name.empty() || name.find_first_of("\\:*?\"<>|") != wxString::npos)
    return refuse("Settings file name is not valid.", wxICON_ERROR);
  // The extension is settled before the existence test, so the question about replacing names the
  // very file the export will write.
  path = wxString::FromUTF8(kv::settings::WithSettingsExtension(Utf8(path)));
  m_fileEdit->SetValue(path);
  if (Exists(path)) {
    wxString question = wxString::Format("'%s'\nThis file already exists. Replace existing file?", path);
    question.Replace("This file ", "Settings file ");
    if (Ask(question, wxYES_NO | wxICON_QUESTION) != wxYES) {
      m_fileEdit->SetFocus();
      return false;
    }
  }
  m_strSettingsFile = path;
  return true;
}

bool CImportFromV5Dlg::OnOK() {
  wxBusyCursor wait;
  // A failed attempt leaves the dialog open and OK can be pressed again, so the results of the
  // previous attempt are cleared first.
  m_bSettingsSaved = false;
  m_strMessage.clear();
  wxString folder = m_folderEdit->GetValue().Trim().Trim(false);
  if (folder.empty()) {
    Ask("KVODBC 5.0 install location is a required field.", wxOK | wxICON_INFORMATION);
    m_folderEdit->SetFocus();
    return false;
  }
  // From here on the folder ends in a slash, in the check, in m_strFolder and in the import:
  // "/opt/kv" becomes "/opt/kv/".
  if (!folder.EndsWith("/")) folder += "/";
  if (!kv::settings::IsV5InstallFolder(Utf8(folder))) {
    Ask("KVODBC 5.0 install location is not valid.", wxOK | wxICON_ERROR);
    m_folderEdit->SetFocus();
    return false;
  }
  m_strFolder = folder;

  kv::settings::V5ImportPlace place;
  place.store = &kv::ProfileStore();
  place.newKey = kv::ProfileProductKey();
  if (CKorvaneApp* app = KorvaneApp()) place.stateFile = Utf8(app->m_strStateFile);

  // Old settings are looked for before the file name is checked, so nobody is asked about
  // replacing a file when there is nothing to import. The start-up offer is made only after the
  // application has found the 5.0 key.
  if (!m_bAtStartup) {
    if (!kv::settings::HasV5Settings(place)) {
      Ask("KVODBC 5.0 settings not found.", wxOK | wxICON_INFORMATION);
      return false;
    }
    if (!ValidateSettingsFileName()) return false;
  }
  wxString error;
  // The export must come before the import, which changes the stored settings. If it fails, OnOK
  // stops here with the import not yet begun.
  if (!m_bAtStartup && m_bSaveCurrent) {
    if (!CExportImportSettingsDlg::ExportProgramSettings(m_strSettingsFile, error)) {
      Ask(error, wxOK | wxICON_ERROR);
      return false;
    }
    m_bSettingsSaved = true;
  }
  std::string message, failure;
  if (!kv::settings::ImportV5Settings(place, m_bAtStartup, Utf8(folder), message, failure)) {
    // Only a copy written in this attempt is removed, which is what m_bSettingsSaved records; the
    // flag is then cleared so that it never points to a deleted file.
    if (m_bSettingsSaved) ::wxRemoveFile(m_strSettingsFile);
    m_bSettingsSaved = false;
    Ask(wxString::FromUTF8(failure), wxOK | wxICON_ERROR);
    return false;
  }
  m_strMessage = wxString::FromUTF8(message);
  // At start-up no reload is needed: InitInstance reads the state file and creates the recent
  // lists after this dialog has closed.
  if (!m_bAtStartup) {
    if (CKorvaneApp* app = KorvaneApp()) {
      app->ReloadSettingsAfterImport(error, true);
      // The reload clears the text on success and always fills it on failure, so the text alone
      // tells the outcome.
      if (!error.empty()) {
        // The import has changed the stored settings already: the saved copy is the only one
        // of the settings as they were, so it stays.
        Ask(error, wxOK | wxICON_ERROR);
        return false;
      }
    }
    // Stored only from the menu: at start-up m_bSaveCurrent is forced to false, and writing that 0
    // would leave the box unticked the next time.
    kv::WriteProfileInt("Settings", "IE Save Current Settings", m_bSaveCurrent ? 1 : 0);
  }
  return true;
}
