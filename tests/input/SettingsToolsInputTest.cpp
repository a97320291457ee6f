// The Tools menu of a query window, reached as a user reaches it: the menu opened with Alt+T and
// the items chosen by their mnemonics. The settings are exported, changed and imported back
// through the settings dialog; version 5.0's settings come in through theirs; the system tools
// report what is missing (the tests' PATH holds no tool, so nothing real is ever started), from
// the menu and from the connection-string dialog's Tools submenu alike.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ImportV5Settings.h"
#include "app/SettingsTransfer.h"
#include "app/ui/ImportFromV5Dlg.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "app/ui/SettingsFileDlg.h"
#include "common/TaskDialogModel.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "connection/ui/ConnectionStringDlg.h"
#include "platform/fs/AtomicFile.h"
#include "platform/registry/Profile.h"
#include "platform/registry/RegistryStore.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "resources/CommandIds.h"
#include "support/MainFrameTest.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"

namespace {

using kvtest::Settle;
using kv::reg::Value;

const std::string kProduct = "Software\\Marlowen\\Korvane (using ODBC) 6.1";

class SettingsToolsInput : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::SetProfileRegistryKey("Marlowen");
    kv::SetProfileName("Korvane (using ODBC) 6.1");
    app = KorvaneApp();
    ASSERT_NE(app, nullptr);
    app->SetStateFilePaths();
    ASSERT_TRUE(kv::fs::WriteFileAtomically(app->m_strStateFile.utf8_string(), "Kept|state\r\n", 0600));
    app->m_bStateFileLoaded = 0;
    app->m_bRestartAfterImport = false;
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r);
      return (r.style & wxYES_NO) ? wxYES : wxOK;
    });
    CKVTaskDialog::SetTestAnswerer([this](CKVTaskDialog& d) {
      questions.push_back(d.BuildConfig().mainInstruction);
      d.ClickButton(TDID_CANCEL);
    });
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
    setenv("PATH", kvtest::MakeTempDir("nothing-installed").c_str(), 1);

    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->Show();
    Settle(10);
    IQueryWindow* w = frame->NewQueryWindow({}, {}, {}, true);
    Settle(5);
    ASSERT_NE(w, nullptr);
    window = w->GetChildFrame();
  }
  void TearDown() override {
    setenv("PATH", savedPath.c_str(), 1);
    if (frame) {
      kvtest::DestroyQuietly(frame);
    }
    Settle(10);
    SetMessageBoxAnswerer(nullptr);
    CKVTaskDialog::SetTestAnswerer(nullptr);
    app->m_bStateFileLoaded = 0;
    app->m_bRestartAfterImport = false;
  }

  // Alt+T with the focus in the editor, then the mnemonics and arrows (>) and Return (\r)
  // typed into the open menus.
  void ChooseFromTools(const std::string& keys) {
    kvtest::PressKey(window->m_pQryView, 't', wxMOD_ALT);
    for (char c : keys) {
      kvtest::PumpFor(80);
      if (c == '>') kvtest::Press(WXK_RIGHT);
      else if (c == '\r') kvtest::Press(WXK_RETURN);
      else kvtest::Press(c);
    }
  }
  // Tools > Settings (the second "s" of the menu: System Information comes first) > item.
  void ChooseSettingsItem(char mnemonic) { ChooseFromTools(std::string("ss>") + mnemonic); }

  // Replaces a text box's text with the keyboard.
  static void TypeInto(wxTextCtrl* edit, const std::string& text) {
    kvtest::FocusForInput(edit);
    kvtest::Press('a', wxMOD_CONTROL);
    kvtest::Type(text.c_str());
  }
  static void ClickOk(wxDialog* d) { kvtest::ClickWindow(d->FindWindow(wxID_OK)); }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& b : boxes) texts.push_back(b.text.utf8_string());
    return texts;
  }

  CKorvaneApp* app = nullptr;
  CMainFrame* frame = nullptr;
  CChildFrame* window = nullptr;
  std::vector<MessageBoxRequest> boxes;
  std::vector<std::string> questions;
  std::string savedPath;
};

}  // namespace

// Tools > Settings > Export writes the file the user names; after a change, Tools > Settings >
// Import puts every value back, saves the replaced settings first, and asks about the restart.
TEST_F(SettingsToolsInput, ExportThenImportThroughTheToolsMenu) {
  const std::string dir = kvtest::MakeTempDir("exported");
  const std::string backups = kvtest::MakeTempDir("backups");
  kv::WriteProfileInt("Options\\Editor", "Tab Size", 4);
  kv::WriteProfileString("General\\Find", "Find_0", "select *\r\nfrom t");
  kv::WriteProfileString("Settings", "IE Current Settings Location", backups);

  std::string title;
  kvtest::WhenModal([&](wxDialog* d) {
    title = d->GetTitle().utf8_string();
    auto* dlg = dynamic_cast<CExportImportSettingsDlg*>(d);
    if (!dlg) return d->EndModal(wxID_CANCEL);
    TypeInto(dlg->m_fileEdit, dir + "/mine");
    ClickOk(d);
  });
  ChooseSettingsItem('e');
  ASSERT_TRUE(kvtest::WaitFor([&] { return !title.empty() && kvtest::ModalDialog() == nullptr; }, 20000));
  EXPECT_EQ(title, "Export Settings");
  EXPECT_TRUE(boxes.empty()) << BoxTexts().front();
  const std::string file = dir + "/mine.kvodbc61s";
  EXPECT_EQ(kv::settings::GetSettingsFileKind(file, "Korvane (using ODBC) 6.1"), kv::settings::SettingsFileKind::Text);
  EXPECT_EQ(kv::GetProfileString("Settings", "IE Settings Initial Dir", ""), dir);
  const auto exported = kv::ProfileStore().Snapshot(kProduct);

  kv::WriteProfileInt("Options\\Editor", "Tab Size", 8);
  kv::WriteProfileString("General\\Find", "Find_0", "changed");

  title.clear();
  bool backupTicked = false;
  kvtest::WhenModal([&](wxDialog* d) {
    title = d->GetTitle().utf8_string();
    auto* dlg = dynamic_cast<CExportImportSettingsDlg*>(d);
    if (!dlg) return d->EndModal(wxID_CANCEL);
    backupTicked = dlg->m_saveCurrent->GetValue();
    TypeInto(dlg->m_fileEdit, file);
    ClickOk(d);
  });
  ChooseSettingsItem('i');
  ASSERT_TRUE(kvtest::WaitFor([&] { return !questions.empty(); }, 20000));
  Settle();
  EXPECT_EQ(title, "Import Settings");
  EXPECT_TRUE(backupTicked);
  EXPECT_TRUE(boxes.empty()) << BoxTexts().front();
  EXPECT_EQ(questions, std::vector<std::string>{"The imported settings will take effect when you restart the application."});
  EXPECT_FALSE(app->m_bRestartAfterImport);
  EXPECT_EQ(kv::GetProfileInt("Options\\Editor", "Tab Size", 0), 4);
  EXPECT_EQ(kv::GetProfileString("General\\Find", "Find_0", ""), "select *\r\nfrom t");
  EXPECT_EQ(kvtest::ReadFileBytes(app->m_strStateFile.utf8_string()), "Kept|state\r\n");
  EXPECT_EQ(app->m_stateValues["Kept"], "state");
  // The replaced settings went to the day's backup file, whose folder is remembered.
  int y = 0, m = 0, d = 0;
  kv::settings::LocalDate(y, m, d);
  char name[64];
  std::snprintf(name, sizeof name, "/cs-KVODBC61-%04d-%02d-%02d.kvodbc61s", y, m, d);
  EXPECT_EQ(kv::settings::GetSettingsFileKind(backups + name, "Korvane (using ODBC) 6.1"),
            kv::settings::SettingsFileKind::Text);
  EXPECT_EQ(kv::GetProfileString("Settings", "IE Current Settings Location", ""), backups);
}

// Tools > Settings > Export onto an existing file on a disk without room for the new one: after
// "Replace existing file?" Yes, the export fails inside the dialog with the cause, and the old
// file is still there byte for byte, with nothing beside it.
TEST_F(SettingsToolsInput, ExportOntoAFullDiskKeepsTheFileThatWasThere) {
  kvtest::SmallDisk disk(64 * 1024, "full");
  KV_REQUIRE_SMALL_DISK(disk);
  const std::string file = disk.path() + "/mine.kvodbc61s";
  const std::string old = kvtest::ReadFileBytes(kv::ProfileStore().FilePath()) + "[an earlier export]\r\n";
  ASSERT_TRUE(kv::fs::WriteFileAtomically(file, old, 0600));
  ASSERT_TRUE(disk.FillLeaving(0));

  bool stayed = false;
  kvtest::WhenModal([&](wxDialog* d) {
    auto* dlg = dynamic_cast<CExportImportSettingsDlg*>(d);
    if (!dlg) return d->EndModal(wxID_CANCEL);
    TypeInto(dlg->m_fileEdit, file);
    ClickOk(d);
    stayed = d->IsModal();
    d->EndModal(wxID_CANCEL);
  });
  ChooseSettingsItem('e');
  ASSERT_TRUE(kvtest::WaitFor([&] { return boxes.size() >= 2 && kvtest::ModalDialog() == nullptr; }, 20000))
      << ::testing::PrintToString(BoxTexts());
  EXPECT_TRUE(stayed);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"'" + file + "'\nThis file already exists. Replace existing file?",
                                                  "'" + file + "'.\n" + std::strerror(ENOSPC)}));
  EXPECT_TRUE(boxes[1].style & wxICON_ERROR);
  EXPECT_EQ(old, kvtest::ReadFileBytes(file));
  EXPECT_EQ(std::vector<std::string>{"mine.kvodbc61s"}, disk.Names());
}

// Tools > Settings > Export onto a symbolic link: after "Replace existing file?" Yes, the link
// is still a link, and the file it points to (in another folder) holds the export, private to
// the user as settings are; nothing is left beside either.
TEST_F(SettingsToolsInput, ExportOntoALinkWritesTheFileItPointsTo) {
  const std::string dir = kvtest::MakeTempDir("linked");
  const std::string elsewhere = kvtest::MakeTempDir("target");
  const std::string target = elsewhere + "/real.kvodbc61s";
  ASSERT_TRUE(kv::fs::WriteFileAtomically(target, "[an earlier export]\r\n", 0644));
  const std::string link = dir + "/mine.kvodbc61s";
  ASSERT_EQ(0, ::symlink(target.c_str(), link.c_str()));
  kv::WriteProfileInt("Options\\Editor", "Tab Size", 6);

  kvtest::WhenModal([&](wxDialog* d) {
    auto* dlg = dynamic_cast<CExportImportSettingsDlg*>(d);
    if (!dlg) return d->EndModal(wxID_CANCEL);
    TypeInto(dlg->m_fileEdit, link);
    ClickOk(d);
  });
  ChooseSettingsItem('e');
  ASSERT_TRUE(kvtest::WaitFor([&] { return !boxes.empty() && kvtest::ModalDialog() == nullptr; }, 20000));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"'" + link + "'\nThis file already exists. Replace existing file?"});
  struct stat st {};
  ASSERT_EQ(0, ::lstat(link.c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(kv::settings::GetSettingsFileKind(target, "Korvane (using ODBC) 6.1"), kv::settings::SettingsFileKind::Text);
  EXPECT_EQ(kvtest::ReadFileBytes(target).find("earlier"), std::string::npos);
  ASSERT_EQ(0, ::stat(target.c_str(), &st));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto names = [](const std::string& folder) {
    std::vector<std::string> list;
    for (const auto& e : std::filesystem::directory_iterator(folder)) list.push_back(e.path().filename().string());
    return list;
  };
  EXPECT_EQ(names(dir), std::vector<std::string>{"mine.kvodbc61s"});
  EXPECT_EQ(names(elsewhere), std::vector<std::string>{"real.kvodbc61s"});
}

// Tools > Settings > Export onto a symbolic link that points to no file yet (written with a
// relative path, into another folder): no question, the link is still a link, and the file it
// points to is made with the export, private to the user; nothing is left beside either.
TEST_F(SettingsToolsInput, ExportOntoALinkThatPointsNowhereMakesTheFileItPointsTo) {
  const std::string dir = kvtest::MakeTempDir("dangling");
  const std::string elsewhere = kvtest::MakeTempDir("dangling-target");
  const std::string link = dir + "/mine.kvodbc61s";
  const std::string relative = "../" + elsewhere.substr(elsewhere.rfind('/') + 1) + "/new.kvodbc61s";
  ASSERT_EQ(0, ::symlink(relative.c_str(), link.c_str()));
  kv::WriteProfileInt("Options\\Editor", "Tab Size", 7);

  kvtest::WhenModal([&](wxDialog* d) {
    auto* dlg = dynamic_cast<CExportImportSettingsDlg*>(d);
    if (!dlg) return d->EndModal(wxID_CANCEL);
    TypeInto(dlg->m_fileEdit, link);
    ClickOk(d);
  });
  ChooseSettingsItem('e');
  ASSERT_TRUE(kvtest::WaitFor([&] { return kvtest::ModalDialog() == nullptr; }, 20000));
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(BoxTexts());
  struct stat st {};
  ASSERT_EQ(0, ::lstat(link.c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  const std::string target = elsewhere + "/new.kvodbc61s";
  EXPECT_EQ(kv::settings::GetSettingsFileKind(target, "Korvane (using ODBC) 6.1"), kv::settings::SettingsFileKind::Text);
  ASSERT_EQ(0, ::lstat(target.c_str(), &st));
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto names = [](const std::string& folder) {
    std::vector<std::string> list;
    for (const auto& e : std::filesystem::directory_iterator(folder)) list.push_back(e.path().filename().string());
    return list;
  };
  EXPECT_EQ(names(dir), std::vector<std::string>{"mine.kvodbc61s"});
  EXPECT_EQ(names(elsewhere), std::vector<std::string>{"new.kvodbc61s"});
}

// A file that is not a settings file is refused inside the dialog, which stays open with the
// settings untouched.
TEST_F(SettingsToolsInput, ImportOfAnotherFileIsRefusedAndTheDialogStays) {
  const std::string other = kvtest::MakeTempDir("other") + "/query.sql";
  ASSERT_TRUE(kv::fs::WriteFileAtomically(other, "SELECT 1;\r\n", 0600));
  kv::WriteProfileInt("Options\\Editor", "Tab Size", 6);
  const std::string before = kvtest::ReadFileBytes(kv::ProfileStore().FilePath());

  bool stayed = false;
  kvtest::WhenModal([&](wxDialog* d) {
    auto* dlg = dynamic_cast<CExportImportSettingsDlg*>(d);
    if (!dlg) return d->EndModal(wxID_CANCEL);
    TypeInto(dlg->m_fileEdit, other);
    ClickOk(d);
    stayed = d->IsModal();
    d->EndModal(wxID_CANCEL);
  });
  ChooseSettingsItem('i');
  ASSERT_TRUE(kvtest::WaitFor([&] { return !boxes.empty() && kvtest::ModalDialog() == nullptr; }, 20000));
  EXPECT_TRUE(stayed);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"'" + other + "'\nFile is not a valid KVODBC 6.1 settings file."});
  EXPECT_TRUE(boxes[0].style & wxICON_ERROR);
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(kvtest::ReadFileBytes(kv::ProfileStore().FilePath()), before);
}

// Tools > Settings > Import v5.0 Settings... maps the old values, keeps this version's own ones,
// and asks about the restart.
TEST_F(SettingsToolsInput, ImportOfVersion5SettingsThroughTheToolsMenu) {
  auto& store = kv::ProfileStore();
  ASSERT_TRUE(store.SetValue(kv::settings::kV5ProductKey + std::string("\\Query"), "Tab Size", Value::Dword(3)));
  ASSERT_TRUE(store.SetValue(kv::settings::kV5ProductKey + std::string("\\Configure"), "Startup", Value::Dword(1)));
  kv::WriteProfileString("General\\Files with Connections\\Filters", "F1", "*.sql");
  kv::WriteProfileInt("Options\\Editor", "Tab Size", 8);
  const std::string install = kvtest::MakeTempDir("kvodbc50");
  ASSERT_TRUE(kv::fs::WriteFileAtomically(install + "/KVODBC50.EXE", "", 0644));

  std::string title;
  kvtest::WhenModal([&](wxDialog* d) {
    title = d->GetTitle().utf8_string();
    auto* dlg = dynamic_cast<CImportFromV5Dlg*>(d);
    if (!dlg) return d->EndModal(wxID_CANCEL);
    TypeInto(dlg->m_folderEdit, install);
    kvtest::ClickWindow(dlg->m_saveCurrent);  // no backup this time
    ClickOk(d);
  });
  ChooseSettingsItem('5');
  ASSERT_TRUE(kvtest::WaitFor([&] { return !questions.empty(); }, 20000));
  Settle();
  EXPECT_EQ(title, "Import KVODBC 5.0 Settings");
  EXPECT_TRUE(boxes.empty()) << BoxTexts().front();
  EXPECT_EQ(kv::GetProfileInt("Options\\Editor", "Tab Size", 0), 3);
  EXPECT_EQ(kv::GetProfileInt("Customize\\Application Startup", "Startup Item", -1), 3);
  EXPECT_EQ(kv::GetProfileString("General\\Files with Connections\\Filters", "F1", ""), "*.sql");
  EXPECT_EQ(kv::GetProfileInt("Settings", "IE Save Current Settings", -1), 0);
}

// An old state file that cannot be read does not stop the import from the menu, and the user is
// told once the dialog has closed.
TEST_F(SettingsToolsInput, ImportOfVersion5SettingsNamesAnOldStateFileItCouldNotRead) {
  ASSERT_TRUE(kv::ProfileStore().SetValue(kv::settings::kV5ProductKey + std::string("\\Query"), "Tab Size",
                                          Value::Dword(3)));
  const std::string install = kvtest::MakeTempDir("kvodbc50");
  ASSERT_TRUE(kv::fs::WriteFileAtomically(install + "/KVODBC50.EXE", "", 0644));
  ASSERT_EQ(0, mkdir((install + "/ooefs.txt").c_str(), 0700));  // there, but no file to read

  kvtest::WhenModal([&](wxDialog* d) {
    auto* dlg = dynamic_cast<CImportFromV5Dlg*>(d);
    if (!dlg) return d->EndModal(wxID_CANCEL);
    TypeInto(dlg->m_folderEdit, install);
    kvtest::ClickWindow(dlg->m_saveCurrent);
    ClickOk(d);
  });
  ChooseSettingsItem('5');
  ASSERT_TRUE(kvtest::WaitFor([&] { return !questions.empty(); }, 20000));
  Settle();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(BoxTexts().front(), "'" + install + "/ooefs.txt'\nThe file could not be read.");
  EXPECT_TRUE(boxes[0].style & wxICON_ERROR);
  EXPECT_EQ(kv::GetProfileInt("Options\\Editor", "Tab Size", 0), 3);
  EXPECT_EQ(kvtest::ReadFileBytes(app->m_strStateFile.utf8_string()), "Kept|state\r\n");
}

// The system tools from the Tools menu: with none installed, each names what to install. An item
// whose mnemonic a later item shares is selected by it and chosen with Return; the command
// prompt, second of its pair, is chosen by its command.
TEST_F(SettingsToolsInput, ToolsMenuNamesTheMissingTool) {
  struct Case {
    const char* keys;
    const char* package;
  } cases[] = {
      {"e", "\"systemd\""}, {"r", "\"remmina\""}, {"o\r", "\"iodbc\""},
      {"k\r", "\"cron\""}, {"s\r", "\"hardinfo\""}, {"", "\"xterm\""},
  };
  for (const Case& c : cases) {
    boxes.clear();
    if (*c.keys) {
      ChooseFromTools(c.keys);
    } else {
      wxCommandEvent e(wxEVT_MENU, kvid::kToolCommandPrompt);
      e.SetEventObject(frame);
      frame->ProcessWindowEvent(e);
    }
    ASSERT_TRUE(kvtest::WaitFor([&] { return !boxes.empty(); }, 10000)) << c.keys;
    Settle();
    ASSERT_EQ(boxes.size(), 1u) << c.keys;
    EXPECT_NE(BoxTexts()[0].find("Install the package " + std::string(c.package)), std::string::npos)
        << c.keys << ": " << BoxTexts()[0];
    EXPECT_TRUE(boxes[0].style & wxICON_ERROR);
  }
}

// The connection-string dialog's Tools submenu runs the main frame's launcher: the dialog opened
// with Ctrl+Alt+G, its drop-down clicked, Tools > ODBC Data Source Administrator chosen.
TEST_F(SettingsToolsInput, ConnectionStringDialogsToolsReachTheSameLauncher) {
  bool chosen = false;
  kvtest::WhenModal([&](wxDialog* d) {
    auto* dlg = dynamic_cast<CConnectConnectionStringDlg*>(d);
    if (!dlg) return d->EndModal(wxID_CANCEL);
    {
      kvtest::PopupMenuKeys keys("to");
      kvtest::ClickWindow(dlg->m_buildMenu);
      chosen = kvtest::WaitFor([&] { return !boxes.empty(); }, 5000);
    }
    d->EndModal(wxID_CANCEL);
  });
  kvtest::PressKey(window->m_pQryView, 'g', wxMOD_CONTROL | wxMOD_ALT);
  ASSERT_TRUE(kvtest::WaitFor([&] { return chosen && kvtest::ModalDialog() == nullptr; }, 20000));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(BoxTexts()[0].find("Install the package \"iodbc\""), std::string::npos) << BoxTexts()[0];
}

// The restart question's "Restart Now" sets the restart the program's end carries out.
TEST_F(SettingsToolsInput, RestartNowIsTheOnlyAnswerThatRestarts) {
  CKVTaskDialog::SetTestAnswerer([](CKVTaskDialog& d) { d.ClickButton(TDID_YES); });
  EXPECT_TRUE(frame->AskRestartAfterImport());
  CKVTaskDialog::SetTestAnswerer([](CKVTaskDialog& d) { d.ClickButton(TDID_CANCEL); });
  EXPECT_FALSE(frame->AskRestartAfterImport());
}
