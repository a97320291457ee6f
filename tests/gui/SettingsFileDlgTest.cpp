// The settings dialog's own checks on OK (the main paths are pressed through the Tools menu in
// the input tests): existing files, names, the file kinds it refuses and the backup's rules.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "app/SettingsTransfer.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/SettingsFileDlg.h"
#include "common/ui/MessageBox.h"
#include "platform/fs/AtomicFile.h"
#include "platform/registry/Profile.h"
#include "support/TestEnv.h"

namespace {

const char* const kProductName = "Korvane (using ODBC) 6.1";

class SettingsFileDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::SetProfileRegistryKey("Marlowen");
    kv::SetProfileName(kProductName);
    KorvaneApp()->SetStateFilePaths();
    ASSERT_TRUE(kv::fs::WriteFileAtomically(KorvaneApp()->m_strStateFile.utf8_string(), "", 0600));
    kv::WriteProfileInt("Options\\Editor", "Tab Size", 4);
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r);
      if (!(r.style & wxYES_NO)) return wxOK;
      int answer = answers.empty() ? wxYES : answers.front();
      if (!answers.empty()) answers.erase(answers.begin());
      return answer;
    });
  }
  void TearDown() override { SetMessageBoxAnswerer(nullptr); }

  std::string Text(size_t i) const { return i < boxes.size() ? boxes[i].text.utf8_string() : std::string(); }

  std::string dir = kvtest::MakeTempDir("dlg");
  std::vector<MessageBoxRequest> boxes;
  std::vector<int> answers;
};

}  // namespace

TEST_F(SettingsFileDlgTest, ExportAddsTheExtensionAndAsksBeforeReplacing) {
  CExportImportSettingsDlg dlg(nullptr, true, "Export Settings", wxString::FromUTF8(dir), "mine");
  ASSERT_TRUE(dlg.OnFileNameOK());
  const std::string file = dir + "/mine.kvodbc61s";
  EXPECT_EQ(dlg.m_strPath.utf8_string(), file);
  EXPECT_EQ(kv::settings::GetSettingsFileKind(file, kProductName), kv::settings::SettingsFileKind::Text);
  EXPECT_TRUE(boxes.empty());

  // No keeps the dialog open and the file as it was; Yes replaces it.
  ASSERT_TRUE(kv::fs::WriteFileAtomically(file, "keep me", 0600));
  answers = {wxNO};
  EXPECT_FALSE(dlg.OnFileNameOK());
  EXPECT_EQ(Text(0), "'" + file + "'\nThis file already exists. Replace existing file?");
  EXPECT_EQ(kvtest::ReadFileBytes(file), "keep me");
  answers = {wxYES};
  EXPECT_TRUE(dlg.OnFileNameOK());
  EXPECT_EQ(kv::settings::GetSettingsFileKind(file, kProductName), kv::settings::SettingsFileKind::Text);
}

// What the import refuses before anything is written: files of other kinds, and backup names
// it cannot use. Each refusal keeps the dialog open with the store untouched.
TEST_F(SettingsFileDlgTest, ImportRefusalsLeaveTheSettingsAlone) {
  const std::string settings = dir + "/good.kvodbc61s";
  {
    CExportImportSettingsDlg exporter(nullptr, true, "Export Settings", wxString::FromUTF8(dir), "good");
    ASSERT_TRUE(exporter.OnFileNameOK());
  }
  const std::string hive = dir + "/saved.hiv";
  ASSERT_TRUE(kv::fs::WriteFileAtomically(hive, std::string("regf\0\0", 6) + kProductName, 0600));
  kv::WriteProfileInt("Options\\Editor", "Tab Size", 9);
  const std::string storeBefore = kvtest::ReadFileBytes(kv::ProfileStore().FilePath());

  struct Case {
    const char* what;
    std::string file, backup;
    std::vector<int> answers;
    std::string message;
  } cases[] = {
      {"a registry hive", hive, "", {}, "'" + hive + "'\nThis file is a binary registry hive"},
      {"no backup name", settings, "  ", {}, "Settings file name is a required field."},
      {"a backup name with a bar", settings, dir + "/a|b", {}, "Settings file name is not valid."},
      {"the backup is the imported file, and the user stops",
       settings,
       settings,
       {wxNO, wxNO},
       "'" + settings + "'\nSettings file already exists. Replace existing file?"},
  };
  for (const Case& c : cases) {
    boxes.clear();
    answers = c.answers;
    CExportImportSettingsDlg dlg(nullptr, false, "Import Settings", wxString::FromUTF8(dir));
    dlg.m_fileEdit->SetValue(wxString::FromUTF8(c.file));
    dlg.m_backupEdit->SetValue(wxString::FromUTF8(c.backup));
    EXPECT_FALSE(dlg.OnFileNameOK()) << c.what;
    EXPECT_EQ(Text(0).rfind(c.message, 0), 0u) << c.what << ": " << Text(0);
    EXPECT_EQ(kvtest::ReadFileBytes(kv::ProfileStore().FilePath()), storeBefore) << c.what;
  }

  // Saving over the file to import asks twice; going on imports it after all.
  boxes.clear();
  answers = {wxYES, wxNO};
  CExportImportSettingsDlg same(nullptr, false, "Import Settings", wxString::FromUTF8(dir));
  same.m_fileEdit->SetValue(wxString::FromUTF8(settings));
  same.m_backupEdit->SetValue(wxString::FromUTF8(settings));
  EXPECT_FALSE(same.OnFileNameOK());
  EXPECT_EQ(Text(1),
            "The Settings file that you are attempting to save and the File that you are attempting to import are the "
            "same. Do you want to continue?");

  // Without the backup ticked nothing is saved first and the import runs.
  boxes.clear();
  CExportImportSettingsDlg plain(nullptr, false, "Import Settings", wxString::FromUTF8(dir));
  plain.m_fileEdit->SetValue("good.kvodbc61s");
  plain.m_saveCurrent->SetValue(false);
  EXPECT_TRUE(plain.OnFileNameOK());
  EXPECT_FALSE(plain.m_bBackupWritten);
  EXPECT_TRUE(boxes.empty()) << Text(0);
  EXPECT_EQ(kv::GetProfileInt("Options\\Editor", "Tab Size", 0), 4);
  EXPECT_EQ(kv::GetProfileInt("Settings", "IE Save Current Settings", -1), 0);
}
