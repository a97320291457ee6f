/*
 * Runs a settings export or import from one dialog, which asks for the file and, on import, for a
 * backup file. OK leads to OnFileNameOK, which completes the typed name, checks the import file
 * and the backup name, writes the backup, and then does the export or import. m_strPath has to be
 * set before ValidateBackupFile compares the two names, and the backup has to be written before
 * the import changes the store. The backup controls are created in import mode only; in an export
 * their pointers stay null, so the methods that use them must not run there.
 */
#include "app/ui/SettingsFileDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <sys/stat.h>

#include "app/ui/KorvaneApp.h"
#include "common/FileHelpers.h"
#include "common/StringHelpers.h"
#include "common/ui/MessageBox.h"
#include "platform/registry/Profile.h"
#include "querywin/ui/Prompts.h"

namespace {

constexpr int kSaveCurrentId = 1187;
constexpr int kBackupLabelId = 1192;
constexpr int kBackupEditId = 1193;
constexpr int kBackupBrowseId = 1002;
constexpr const char* kReplaceQuestion = "'%s'\nThis file already exists. Replace existing file?";

std::string Utf8(const wxString& s) { return s.utf8_string(); }

// True for a folder as well as a file, and false whenever stat fails, whatever the reason.
bool Exists(const wxString& path) {
  struct stat st {};
  return ::stat(path.utf8_str(), &st) == 0;
}

// "/data/set" gives "/data". A file directly under the root, "/set", gives an empty string, and so
// does a name without a slash, so callers test for the slash first where the difference matters.
wxString FolderOf(const wxString& path) { return path.BeforeLast('/'); }

wxString Wildcard() { return wxString::FromUTF8(kv::settings::kSettingsFilter); }

}  // namespace

CExportImportSettingsDlg::CExportImportSettingsDlg(wxWindow* parent, bool exportMode, const wxString& title,
                                                   const wxString& folder, const wxString& fileName)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_bExport(exportMode),
      m_strFolder(folder) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* grid = new wxFlexGridSizer(3, 5, 6);
  grid->AddGrowableCol(1);
  grid->Add(new wxStaticText(this, wxID_ANY, "File &name:"), 0, wxALIGN_CENTER_VERTICAL);
  // The folder is put in front only when both parts are given; otherwise the edit would start with
  // a bare folder or a stray slash.
  wxString initial = fileName.empty() || folder.empty() ? fileName : folder + "/" + fileName;
  m_fileEdit = new wxTextCtrl(this, wxID_ANY, initial, wxDefaultPosition, wxSize(420, -1));
  grid->Add(m_fileEdit, 1, wxEXPAND);
  m_browse = new wxButton(this, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  m_browse->SetToolTip(exportMode ? "Choose the file to export to" : "Choose the file to import");
  grid->Add(m_browse);
  top->Add(grid, 0, wxEXPAND | wxALL, 10);

  if (!exportMode) {
    m_saveCurrent = new wxCheckBox(this, kSaveCurrentId, "&Save current settings before importing");
    top->Add(m_saveCurrent, 0, wxLEFT | wxRIGHT, 10);
    auto* backup = new wxFlexGridSizer(3, 5, 6);
    backup->AddGrowableCol(1);
    m_backupLabel = new wxStaticText(this, kBackupLabelId, "Settings file name:");
    backup->Add(m_backupLabel, 0, wxALIGN_CENTER_VERTICAL);
    m_backupEdit = new wxTextCtrl(this, kBackupEditId, "");
    backup->Add(m_backupEdit, 1, wxEXPAND);
    m_backupBrowse = new wxButton(this, kBackupBrowseId, "&...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    backup->Add(m_backupBrowse);
    top->Add(backup, 0, wxEXPAND | wxALL, 10);

    // With nothing stored yet the backup is on. The suggested backup name is built from the stored
    // folder, or from the application's default folder when the stored one is blank, together with
    // today's date.
    m_bSaveBeforeImport = kv::GetProfileInt("Settings", "IE Save Current Settings", 1) != 0;
    m_saveCurrent->SetValue(m_bSaveBeforeImport);
    wxString location = wxString::FromUTF8(Trim(kv::GetProfileString("Settings", "IE Current Settings Location", "")));
    if (location.empty())
      if (CKorvaneApp* app = KorvaneApp()) app->GetDefaultFileFolder(location);
    int y = 0, m = 0, d = 0;
    kv::settings::LocalDate(y, m, d);
    m_strBackupFile = wxString::FromUTF8(kv::settings::DefaultBackupFileName(Utf8(location), y, m, d));
    m_backupEdit->SetValue(m_strBackupFile);
    m_saveCurrent->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnSaveCurrentClicked(); });
    m_backupBrowse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowseBackupFile(); });
    // Called once by hand so that the label, edit and browse button start out matching the stored
    // check box state; setting the value in code sends no click event.
    OnSaveCurrentClicked();
  }
  top->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(top);
  CentreOnParent();

  m_browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowseFile(); });
  // The handler does not skip the event, so the default OK handling of wxDialog does not close the
  // window. A false result from OnFileNameOK therefore keeps the dialog open with the user's
  // input.
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        if (OnFileNameOK()) EndModal(wxID_OK);
      },
      wxID_OK);
  m_fileEdit->SetFocus();
}

int CExportImportSettingsDlg::Ask(const wxString& text, long style) { return KvMessageBox(text, style, this); }

void CExportImportSettingsDlg::OnBrowseFile() {
  kvui::FileRequest request;
  request.save = m_bExport;
  request.title = GetTitle();
  wxString current = m_fileEdit->GetValue().Trim().Trim(false);
  // The picker opens in the folder being typed, or in m_strFolder for a bare name: "/data/set"
  // opens "/data" with "set" suggested.
  request.folder = current.Contains("/") ? FolderOf(current) : m_strFolder;
  request.fileName = current.AfterLast('/');
  request.wildcard = Wildcard();
  request.defaultExtension = kv::settings::kSettingsExtension;
  wxString path = kvui::AskFilePath(request, this);
  if (!path.empty()) m_fileEdit->SetValue(path);
}

void CExportImportSettingsDlg::OnSaveCurrentClicked() {
  m_bSaveBeforeImport = m_saveCurrent->GetValue();
  m_backupLabel->Enable(m_bSaveBeforeImport);
  m_backupEdit->Enable(m_bSaveBeforeImport);
  m_backupBrowse->Enable(m_bSaveBeforeImport);
}

void CExportImportSettingsDlg::OnBrowseBackupFile() {
  kvui::FileRequest request;
  request.save = true;
  request.title = "Settings File Name";
  wxString current = m_backupEdit->GetValue().Trim().Trim(false);
  request.folder = FolderOf(current);
  wxString name = current.AfterLast('/');
  // The suggested name goes to the picker without its extension, which is passed separately in
  // defaultExtension. The comparison uses the lower-cased name, so an extension typed in capitals
  // is cut off too.
  const wxString extension = wxString(".") + kv::settings::kSettingsExtension;
  if (name.Lower().EndsWith(extension)) name.Truncate(name.size() - extension.size());
  request.fileName = name;
  request.wildcard = Wildcard();
  request.defaultExtension = kv::settings::kSettingsExtension;
  wxString path = kvui::AskFilePath(request, this);
  if (!path.empty()) m_backupEdit->SetValue(path);
}

// Checks the backup name and, on success, leaves the full path in m_strBackupFile for the export
// that follows. With the box cleared it succeeds at once and leaves m_strBackupFile alone. Each
// refusal has already told the user and moved the focus to the edit, so the caller just returns.
bool CExportImportSettingsDlg::ValidateBackupFile() {
  m_bSaveBeforeImport = m_saveCurrent->GetValue();
  if (!m_bSaveBeforeImport) return true;
  auto refuse = [this](const wxString& text, long style, bool selectAll = false) {
    Ask(text, wxOK | style);
    m_backupEdit->SetFocus();
    if (selectAll) m_backupEdit->SelectAll();
    return false;
  };
  wxString path = m_backupEdit->GetValue().Trim().Trim(false);
  if (path.empty()) return refuse("Settings file name is a required field.", wxICON_INFORMATION);
  // The folder is taken before the path is completed. It is empty for a file directly under the
  // root, and then there is no folder to create.
  wxString folder = path.Contains("/") ? FolderOf(path) : m_strFolder;
  wxString name = path.AfterLast('/');
  if (!path.Contains("/")) path = folder + "/" + name;
  std::string message;
  if (!folder.empty() && !CreateFolderPath(Utf8(folder), message))
    return refuse("The directory path of the settings file name is not valid.", wxICON_ERROR);
  if (name.empty() || name.find_first_of("\\:*?\"<>|") != wxString::npos)
    return refuse("Settings file name is not valid.", wxICON_ERROR);
  // The extension is added before the existence test, so the question is about the file that will
  // really be written. The completed path is also put back into the edit for the user to see.
  path = wxString::FromUTF8(kv::settings::WithSettingsExtension(Utf8(path)));
  m_backupEdit->SetValue(path);
  if (Exists(path)) {
    wxString question = wxString::Format(kReplaceQuestion, path);
    question.Replace("This file ", "Settings file ");
    if (Ask(question, wxYES_NO | wxICON_QUESTION) != wxYES) {
      m_backupEdit->SetFocus();
      return false;
    }
  }
  // The backup is written before the import file is read, so with equal paths the current settings
  // would replace the very file to be imported. That needs a question of its own, even after the
  // one about replacing an existing file.
  if (path == m_strPath &&
      Ask("The Settings file that you are attempting to save and the File that you are attempting to import are the "
          "same. Do you want to continue?",
          wxYES_NO | wxICON_QUESTION) != wxYES) {
    m_backupEdit->SetFocus();
    m_backupEdit->SelectAll();
    m_backupEdit->ShowPosition(0);
    return false;
  }
  m_strBackupFile = path;
  return true;
}

// Without a running application object stateFile keeps its default value, and the store and
// product key are still filled in.
kv::settings::SettingsPlace CExportImportSettingsDlg::ProgramPlace() {
  kv::settings::SettingsPlace place;
  place.store = &kv::ProfileStore();
  place.productKey = kv::ProfileProductKey();
  if (CKorvaneApp* app = KorvaneApp()) place.stateFile = Utf8(app->m_strStateFile);
  return place;
}

bool CExportImportSettingsDlg::ExportProgramSettings(const wxString& path, wxString& error) {
  error.clear();
  if (CKorvaneApp* app = KorvaneApp()) {
    // Only a failure that comes with a text stops the export; a false result with an empty error
    // lets it go on. The clear afterwards drops any text left by a save that succeeded.
    if (!app->SaveProfileState(error) && !error.empty()) return false;
    error.clear();
  }
  std::string text;
  if (kv::settings::ExportSettingsToFile(ProgramPlace(), Utf8(path), text)) return true;
  error = wxString::FromUTF8(text);
  return false;
}

bool CExportImportSettingsDlg::OnFileNameOK() {
  wxBusyCursor wait;
  // Each press of OK is a new attempt, so a backup written by an earlier failed one no longer
  // counts.
  m_bBackupWritten = false;
  wxString typed = m_fileEdit->GetValue().Trim().Trim(false);
  if (typed.empty()) {
    m_fileEdit->SetFocus();
    return false;
  }
  // A name that does not start with a slash is taken relative to m_strFolder: with "/data", the
  // entry "sub/set" becomes "/data/sub/set".
  m_strPath = typed.StartsWith("/") ? typed : m_strFolder + "/" + typed;
  // The last part of the key: "A\B\C" gives "C". Without a backslash rfind returns npos, and npos
  // + 1 wraps to 0, so the whole key is used.
  const std::string product = kv::ProfileProductKey().substr(kv::ProfileProductKey().rfind('\\') + 1);

  if (m_bExport) {
    m_strPath = wxString::FromUTF8(kv::settings::WithSettingsExtension(Utf8(m_strPath)));
    if (Exists(m_strPath)) {
      // The export takes the old file's place only once it is written whole; until then the old
      // file stays, and an export that fails (a full disk) leaves it as it was.
      if (Ask(wxString::Format(kReplaceQuestion, m_strPath), wxYES_NO | wxICON_QUESTION) != wxYES) return false;
    }
  } else {
    // The kind is checked before the backup is asked about or written, so an unsuitable file ends
    // the attempt with the settings untouched.
    switch (kv::settings::GetSettingsFileKind(Utf8(m_strPath), product)) {
      case kv::settings::SettingsFileKind::Invalid:
        Ask("'" + m_strPath + "'\nFile is not a valid KVODBC 6.1 settings file.", wxOK | wxICON_ERROR);
        return false;
      case kv::settings::SettingsFileKind::Hive:
        // A binary hive is the store of another system; only the text form is read here.
        Ask("'" + m_strPath +
                "'\nThis file is a binary registry hive, which cannot be imported here. Export the settings to a "
                "text settings file and import that file instead.",
            wxOK | wxICON_ERROR);
        return false;
      case kv::settings::SettingsFileKind::Text: break;
    }
    if (!ValidateBackupFile()) return false;
  }

  wxString error;
  // A failed backup stops here, before the import, so the current settings are not replaced
  // without the copy the user asked for.
  if (!m_bExport && m_bSaveBeforeImport) {
    if (!ExportProgramSettings(m_strBackupFile, error)) {
      Ask(error, wxOK | wxICON_ERROR);
      return false;
    }
    m_bBackupWritten = true;
  }
  if (m_bExport) {
    if (!ExportProgramSettings(m_strPath, error)) {
      Ask(error, wxOK | wxICON_ERROR);
      return false;
    }
    return true;
  }
  std::string text;
  if (!kv::settings::ImportSettingsFromFile(ProgramPlace(), Utf8(m_strPath), text)) {
    Ask(wxString::FromUTF8(text), wxOK | wxICON_ERROR);
    return false;
  }
  // The running program takes over the imported values here. An error at this point keeps the
  // dialog open although the import itself has been done.
  if (CKorvaneApp* app = KorvaneApp()) {
    app->ReloadSettingsAfterImport(error, false);
    if (!error.empty()) {
      Ask(error, wxOK | wxICON_ERROR);
      return false;
    }
  }
  // Stored after the import, so that a value brought in by the file does not override the choice
  // just made in the dialog. An export returns earlier and leaves the stored choice alone.
  kv::WriteProfileInt("Settings", "IE Save Current Settings", m_bSaveBeforeImport ? 1 : 0);
  return true;
}
