#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/textctrl.h>
#include <wx/evtloop.h>
#include <wx/aui/aui.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <utility>
#include <vector>
#include <sys/stat.h>

#include "app/SingleInstance.h"
#include "app/ui/ImportFromV5Dlg.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "common/ComServer.h"
#include "common/ui/MessageBox.h"
#include "common/ui/MessagePump.h"
#include "common/ui/TaskDialog.h"
#include "platform/registry/Profile.h"
#include "platform/registry/RegistryStore.h"
#include "platform/sysinfo/SystemResources.h"
#include "resources/CommandIds.h"
#include "support/FileAccess.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"
#include "platform/fs/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

std::string DataHome() { return std::getenv("XDG_DATA_HOME"); }
std::string ConfigHome() { return std::getenv("XDG_CONFIG_HOME"); }
std::string StateFilePath() { return DataHome() + "/Marlowen/KVODBC61/ooefs.dat"; }

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

unsigned Mode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0xFFFF;
}

void Settle() {
  for (int i = 0; i < 5; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
  }
}

// What an earlier start in this test process left: the settings, the state file and the
// remembered lists go, so that the next start is a first one.
void ForgetEarlierStarts() {
  fs::remove_all(ConfigHome() + "/Marlowen");
  fs::remove_all(DataHome() + "/Marlowen");
  if (CKorvaneApp* app = KorvaneApp()) {
    app->m_folderLocations.clear();
    app->m_filesWithConnection.clear();
    app->m_stateValues.clear();
    app->m_strAppDataFolder.clear();  // made again by the next start
  }
}

// Runs the program's start-up (no command line) and returns its main frame. Unless asked
// for the configured start-up item, none is opened.
CMainFrame* StartProgram(bool startupItem = false) {
  if (!startupItem) {
    kv::SetProfileRegistryKey("Marlowen");
    kv::SetProfileName("Korvane (using ODBC) 6.1");
    kv::WriteProfileInt("Customize\\Application Startup", "Startup Item", 3);
  }
  CKorvaneApp* app = KorvaneApp();
  EXPECT_NE(app, nullptr);
  EXPECT_TRUE(app->InitInstance(wxArrayString()));
  Settle();
  return app->GetMainFrame();
}

// Closes the main frame as the user does and runs the program's end.
void CloseProgram(CMainFrame* frame) {
  if (frame) {
    frame->Close();
    Settle();
  }
  KorvaneApp()->ExitInstance();
}

}  // namespace

TEST(Startup, FirstStartCreatesSettingsAndPrivateStateFileAndSavesStateAtExit) {
  ForgetEarlierStarts();
  ASSERT_FALSE(fs::exists(StateFilePath()));
  ASSERT_FALSE(fs::exists(ConfigHome() + "/Marlowen/user.reg"));
  CMainFrame* frame = StartProgram(true);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsShown());
  EXPECT_TRUE(frame->GetTitle().EndsWith("Korvane (using ODBC) 6.1")) << frame->GetTitle();

  // The state file exists at once (empty), private to the user; so does the settings store.
  EXPECT_TRUE(fs::exists(StateFilePath()));
  EXPECT_EQ(Mode(StateFilePath()), 0600u);
  EXPECT_EQ(Mode(ConfigHome() + "/Marlowen/user.reg"), 0600u);
  EXPECT_EQ(KorvaneApp()->m_bStateFileLoaded, 1);
  EXPECT_EQ(kv::GetProfileInt("General", "FLT", 0), 1);
  // The driver-information component beside the program registered itself.
  EXPECT_TRUE(IsProgIdRegistered("Drvinfo.ODBCDriverInfo61"));

  // Status bar: texts, connection count, CAP, NUM, SCRL.
  wxStatusBar* bar = frame->GetStatusBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetFieldsCount(), 5);
  EXPECT_TRUE(bar->GetStatusText(1).StartsWith("Connections: 0; Windows: "));

  KorvaneApp()->m_stateValues["Zeta"] = "last";
  KorvaneApp()->m_stateValues["Alpha"] = "a|b";
  CloseProgram(frame);
  EXPECT_EQ(ReadBytes(StateFilePath()), "Alpha|a|b\r\nZeta|last\r\n");
  EXPECT_EQ(Mode(StateFilePath()), 0600u);
}

TEST(Startup, UnreadableStateFileIsLeftByteIdenticalAfterStartAndClose) {
  ForgetEarlierStarts();
  fs::create_directories(DataHome() + "/Marlowen/KVODBC61");
  const std::string original = "Filter|kept\r\nweird line\r\n";
  std::ofstream(StateFilePath(), std::ios::binary) << original;
  ::chmod(StateFilePath().c_str(), 0);
  struct stat before {};
  ::stat(StateFilePath().c_str(), &before);
  {
    kvtest::ScopedFilePermissionsEnforced enforced;
    CMainFrame* frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(KorvaneApp()->m_bStateFileLoaded, 0);
    EXPECT_TRUE(KorvaneApp()->m_stateValues.empty());
    // The state still works in memory; it is simply not written over the file.
    KorvaneApp()->m_stateValues["new"] = "value";
    CloseProgram(frame);
  }
  struct stat after {};
  ::stat(StateFilePath().c_str(), &after);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_ino, before.st_ino);
  ::chmod(StateFilePath().c_str(), 0600);
  EXPECT_EQ(ReadBytes(StateFilePath()), original);
}

TEST(Startup, LowMemoryAndCommandLineRunsWriteNoStateAtExit) {
  for (int mode = 0; mode < 2; ++mode) {
    CMainFrame* frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    std::string before = ReadBytes(StateFilePath());
    KorvaneApp()->m_stateValues["changed"] = std::to_string(mode);
    if (mode == 0) KorvaneApp()->m_bLowMemory = true;
    else KorvaneApp()->m_bCmdLineExecute = true;
    CloseProgram(frame);
    EXPECT_EQ(ReadBytes(StateFilePath()), before) << mode;
    KorvaneApp()->m_bLowMemory = false;
    KorvaneApp()->m_bCmdLineExecute = false;
    KorvaneApp()->m_stateValues.clear();
  }
}

TEST(Startup, OlderFolderSettingsMoveIntoTheStateFileOnce) {
  ForgetEarlierStarts();
  kv::SetProfileRegistryKey("Marlowen");
  kv::SetProfileName("Korvane (using ODBC) 6.1");
  kv::WriteProfileString("General\\Folder Locations", "Server_A", "/srv/a");
  kv::WriteProfileString("General\\Folder Locations", "Server_B", "/srv/b");
  CMainFrame* frame = StartProgram();
  const std::string sep = "BA989919-4439-47B3-8C25-D133335C5804";
  EXPECT_EQ(KorvaneApp()->m_folderLocations, (std::list<std::string>{"Server_A" + sep + "/srv/a",
                                                                      "Server_B" + sep + "/srv/b"}));
  EXPECT_TRUE(kv::ProfileEntryNames("General\\Folder Locations").empty());
  EXPECT_EQ(kv::GetProfileInt("General", "FLT", 0), 1);
  CloseProgram(frame);
  EXPECT_NE(ReadBytes(StateFilePath()).find("Server_B" + sep + "/srv/b\r\n"), std::string::npos);
}

TEST(Startup, WindowPlaceAndGridFontAreRememberedAcrossRuns) {
  CMainFrame* frame = StartProgram();
  ASSERT_NE(frame, nullptr);
  frame->SetSize(120, 90, 700, 500);
  Settle();
  wxRect placed = frame->GetRect();
  // The grid font command stores its font in this section.
  kv::WriteProfileInt("Options\\Results\\Grid\\Font", "Height", -15);
  kv::WriteProfileString("Options\\Results\\Grid\\Font", "FaceName", "DejaVu Sans");
  kv::WriteProfileInt("Options\\Results\\Grid\\Font", "Size", 110000);
  CloseProgram(frame);
  EXPECT_EQ(kv::GetProfileString("Settings", "WindowPos"),
            wxString::Format("0,1,-1,-1,-1,-1,%d,%d,%d,%d", placed.x, placed.y, placed.GetRight() + 1,
                             placed.GetBottom() + 1)
                .ToStdString());

  frame = StartProgram();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetRect(), placed);
  EXPECT_EQ(frame->m_gridFont.height, -15);
  EXPECT_EQ(frame->m_strGridFontName, "DejaVu Sans");
  EXPECT_EQ(frame->m_nGridFontSize, 110000);
  CloseProgram(frame);
}

TEST(Startup, DamagedPlacementOpensAtThreeQuartersOfTheScreen) {
  kv::SetProfileRegistryKey("Marlowen");
  kv::SetProfileName("Korvane (using ODBC) 6.1");
  kv::WriteProfileString("Settings", "WindowPos", "0,1,-1,-1,-1,-1,10,10,500");
  CMainFrame* frame = StartProgram();
  ASSERT_NE(frame, nullptr);
  wxSize screen = wxGetDisplaySize();
  EXPECT_EQ(frame->GetSize(), wxSize(screen.x * 3 / 4, screen.y * 3 / 4));
  CloseProgram(frame);
}

// A place stored off the screen or larger than it (a hand-edited value, a monitor since
// removed) opens the window on the screen, at most its size; the place it really had is stored.
TEST(Startup, APlaceOffTheScreenOrLargerOpensOnItAndTheRealPlaceIsStored) {
  kv::SetProfileRegistryKey("Marlowen");
  kv::SetProfileName("Korvane (using ODBC) 6.1");
  const wxRect area = wxDisplay(0u).GetClientArea();
  const std::vector<std::pair<std::string, wxSize>> cases = {
      {"0,1,-1,-1,-1,-1,-5000,-5000,-4000,-4000", wxSize(1000, 1000)},
      {"0,1,-1,-1,-1,-1,99999999,99999999,199999999,199999999", area.GetSize()},
      {"0,1,-1,-1,-1,-1,1400,1100,2200,1700", wxSize(800, 600)},
  };
  for (const auto& [stored, size] : cases) {
    SCOPED_TRACE(stored);
    kv::WriteProfileString("Settings", "WindowPos", stored);
    CMainFrame* frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    const wxRect placed = frame->GetRect();
    EXPECT_TRUE(area.Contains(placed)) << placed.x << "," << placed.y << " " << placed.width << "x" << placed.height;
    EXPECT_EQ(placed.GetSize(), size);
    CloseProgram(frame);
    EXPECT_EQ(kv::GetProfileString("Settings", "WindowPos"),
              wxString::Format("0,1,-1,-1,-1,-1,%d,%d,%d,%d", placed.x, placed.y, placed.GetRight() + 1,
                               placed.GetBottom() + 1)
                  .ToStdString());
  }
}

TEST(Startup, OnlyOlderVersionSettingsOfferTheirImportOnce) {
  ForgetEarlierStarts();
  auto& store = kv::reg::RegistryStore::CurrentUser();
  ASSERT_TRUE(store.SetValue("Software\\Marlowen\\Korvane (using ODBC) 5.0\\General", "FLT",
                             kv::reg::Value::Dword(1)));
  int imports = 0;
  auto programsOwn = KorvaneApp()->m_importV5Settings;
  KorvaneApp()->m_importV5Settings = [&] { ++imports; };
  std::string instruction, footer;
  CKVTaskDialog::SetTestAnswerer([&](CKVTaskDialog& dlg) {
    TaskDialogConfig config = dlg.BuildConfig();
    instruction = config.mainInstruction;
    footer = config.footer;
    dlg.ClickButton(TDID_YES);
  });
  CMainFrame* frame = StartProgram(true);
  EXPECT_EQ(imports, 1);
  EXPECT_EQ(instruction, "Korvane (using ODBC) 5.0 settings found.");
  EXPECT_NE(footer.find("Tools > Settings > Import v5.0 Settings..."), std::string::npos);
  CloseProgram(frame);

  // Once this version has settings of its own, nothing is offered.
  frame = StartProgram();
  EXPECT_EQ(imports, 1);
  CloseProgram(frame);
  CKVTaskDialog::SetTestAnswerer(nullptr);
  KorvaneApp()->m_importV5Settings = programsOwn;
}

// The program itself installs the offer: "Import Now" opens the import dialog in its start-up
// form (nothing of this version to save), and OK brings the old settings in before the start
// goes on.
TEST(Startup, TheOfferOpensTheImportOfTheOlderSettings) {
  ForgetEarlierStarts();
  auto& store = kv::reg::RegistryStore::CurrentUser();
  const std::string old = "Software\\Marlowen\\Korvane (using ODBC) 5.0";
  ASSERT_TRUE(store.SetValue(old + "\\Query", "Tab Size", kv::reg::Value::Dword(5)));
  ASSERT_TRUE(store.SetValue(old + "\\Configure", "Startup", kv::reg::Value::Dword(3)));
  const std::string install = kvtest::MakeTempDir("kvodbc50");
  ASSERT_TRUE(kv::fs::WriteFileAtomically(install + "/KVODBC50.EXE", "", 0644));
  ASSERT_TRUE(kv::fs::WriteFileAtomically(install + "/ooefs.txt", "Old|state\r\n", 0600));
  ASSERT_TRUE(KorvaneApp()->m_importV5Settings);

  CKVTaskDialog::SetTestAnswerer([](CKVTaskDialog& dlg) { dlg.ClickButton(TDID_YES); });
  std::string title;
  bool saveOffered = true;
  kvtest::WhenModal([&](wxDialog* d) {
    title = d->GetTitle().utf8_string();
    auto* dlg = dynamic_cast<CImportFromV5Dlg*>(d);
    if (!dlg) return d->EndModal(wxID_CANCEL);
    saveOffered = dlg->m_saveCurrent->IsEnabled() || dlg->m_fileEdit->IsEnabled();
    dlg->m_folderEdit->SetValue(install);
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(d->FindWindow(wxID_OK));
    d->FindWindow(wxID_OK)->ProcessWindowEvent(ok);
  });
  CMainFrame* frame = StartProgram(true);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(title, "Import KVODBC 5.0 Settings");
  EXPECT_FALSE(saveOffered);
  EXPECT_EQ(kv::GetProfileInt("Options\\Editor", "Tab Size", 0), 5);
  EXPECT_EQ(KorvaneApp()->m_stateValues["Old"], "state");
  CloseProgram(frame);
  CKVTaskDialog::SetTestAnswerer(nullptr);
}

TEST(Startup, StartupItemThreeOrUnknownOpensNoWindowAndItemZeroOpensOne) {
  for (int item : {3, 9, 0}) {
    kv::SetProfileRegistryKey("Marlowen");
    kv::SetProfileName("Korvane (using ODBC) 6.1");
    kv::WriteProfileInt("Customize\\Application Startup", "Startup Item", item);
    CMainFrame* frame = StartProgram(true);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->m_childFrames.size(), item == 0 ? 1u : 0u) << item;
    EXPECT_TRUE(frame->m_strRequestedConnect.empty());
    CloseProgram(frame);
  }
}

TEST(Startup, MissingComponentBesideTheProgramRefusesToStart) {
  std::string folder = kvtest::MakeTempDir("program");
  std::ofstream(folder + "/KVODBC61") << "program";
  std::vector<MessageBoxRequest> boxes;
  SetMessageBoxAnswerer([&](const MessageBoxRequest& r) {
    boxes.push_back(r);
    return wxOK;
  });
  KorvaneApp()->m_strModuleFolder = wxString::FromUTF8(folder);  // readme.htm is missing there
  EXPECT_FALSE(KorvaneApp()->InitInstance(wxArrayString()));
  EXPECT_EQ(KorvaneApp()->GetMainFrame(), nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "The application components may have been corrupted. Please re-run the installer package and then "
            "try again.");
  EXPECT_TRUE(boxes[0].style & wxICON_ERROR);
  KorvaneApp()->m_strModuleFolder.clear();
  SetMessageBoxAnswerer(nullptr);
}

// What the program installs at start-up and relies on later: the count of its live windows
// for the resource guards, and the quit request that stops loops pumping messages once the
// program leaves its main loop.
TEST(Startup, InstallsTheWindowCounterAndAsksLoopsToStopAtTheEnd) {
  kv::sysinfo::SetLiveWindowCounter(nullptr);
  ASSERT_EQ(kv::sysinfo::LiveWindowCount(), 0u);
  CMainFrame* frame = StartProgram();
  ASSERT_NE(frame, nullptr);
  EXPECT_GT(kv::sysinfo::LiveWindowCount(), 3u);
  EXPECT_FALSE(IsProgramQuitRequested());
  // A loop that pumps inside the main loop, which is asked to end meanwhile.
  bool pumped = false, stopped = false;
  wxTheApp->CallAfter([&] {
    pumped = PumpWaitingMessages();
    KorvaneApp()->ExitMainLoop();
    stopped = !PumpWaitingMessages();
  });
  KorvaneApp()->MainLoop();
  EXPECT_TRUE(pumped);
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(IsProgramQuitRequested());
  CloseProgram(frame);
  // A program started again in this process starts afresh.
  frame = StartProgram();
  EXPECT_FALSE(IsProgramQuitRequested());
  CloseProgram(frame);
}
