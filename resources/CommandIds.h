#pragma once
// Command, control and string ids of the program's menus, bars and dialogs. The numbers are
// the program's own and are kept stable: settings, recent lists and window items refer to
// them, and ranges of them are computed (window items, driver items, resource links).
//
// Menu item ids end at 32766, so a command numbered 32767 or above takes a window id below
// that: its number less 30000 (32767 to 39999) or less 40000 (40000 and above). The
// constants below are window ids, ready for menus and event tables; ranges stay ranges
// (window item n is WindowId(65279 + n), that is kWindowItemFirst + n - 1).

namespace kvid {

constexpr int WindowId(int commandNumber) {
  return commandNumber >= 40000 ? commandNumber - 40000
         : commandNumber >= 0x7FFF ? commandNumber - 30000
                                   : commandNumber;
}

// Application commands.
constexpr int kAppAbout = WindowId(57664);
constexpr int kAppExit = WindowId(57665);
constexpr int kFilePrintSetup = WindowId(57606);

// File > Open family (mode 0 to 6 of the open-file dispatch).
constexpr int kFileOpen = WindowId(57601);                      // "&File...\tCtrl+O"
constexpr int kFileOpenWithCurrentConnection = WindowId(33109);
constexpr int kFileOpenWithChangedConnection = WindowId(33113);
constexpr int kFileOpenWithDataSources = WindowId(33121);
constexpr int kFileOpenWithConnectionString = WindowId(33122);
constexpr int kFileOpenDisconnected = WindowId(33111);

// New query windows.
constexpr int kNewQueryDataSources = WindowId(32984);           // "&Data Sources...\tCtrl+T"
constexpr int kNewQueryConnectionString = WindowId(33074);      // "Connection &String...\tCtrl+Alt+G"
constexpr int kNewQueryDisconnected = WindowId(33137);          // "Query &Disconnected\tCtrl+Shift+D"
constexpr int kNewQueryWithCurrentConnection = WindowId(32805);
constexpr int kNewQueryWithChangedConnection = WindowId(33145);
constexpr int kFilesWithConnection = WindowId(33124);           // "Files &with Connection...\tCtrl+Shift+O"
constexpr int kDsnLessLoginsEmpty = WindowId(33086);            // "(Empty)" placeholder of driver submenus

// Closing and windows.
constexpr int kWindowClose = WindowId(32785);                   // "&Close\tCtrl+F4"
constexpr int kWindowCloseAll = WindowId(32772);                // "Clos&e All\tCtrl+Shift+F4"
constexpr int kGoToLine = WindowId(32809);                      // "&Go to Line...\tCtrl+G"
constexpr int kWindowArrangeIcons = WindowId(57649);
constexpr int kWindowCascade = WindowId(57650);
constexpr int kWindowTileHorizontally = WindowId(57651);
constexpr int kWindowTileVertically = WindowId(57652);
constexpr int kWindowNext = WindowId(32821);
constexpr int kWindowPrevious = WindowId(32822);
constexpr int kWindowList = 117;                      // "&Windows...\tCtrl+W"
constexpr int kFocusCatalogCombo = 116;
constexpr int kWindowItemFirst = WindowId(65280);               // window n has 65279 + n
constexpr int kWindowItemLast = WindowId(65792);
constexpr int kWindowItemLabelLast = WindowId(65791);

// Driver menus.
constexpr int kNewDriverFirst = WindowId(50000);
constexpr int kNewDriverLast = WindowId(52048);
constexpr int kOpenDriverFirst = WindowId(52500);
constexpr int kOpenDriverLast = WindowId(54548);

// Recent lists.
constexpr int kRecentFileFirst = WindowId(57616);
constexpr int kRecentFileLast = WindowId(57631);
constexpr int kRecentDataSourceFirst = WindowId(32911);
constexpr int kRecentDataSourceLast = WindowId(32926);
constexpr int kRecentDsnLessFirst = WindowId(32985);
constexpr int kRecentDsnLessLast = WindowId(33000);

// Tools.
constexpr int kToolOdbcAdministrator = WindowId(32896);
constexpr int kToolServices = WindowId(33060);
constexpr int kToolRemoteDesktop = WindowId(33101);
constexpr int kToolTaskScheduler = WindowId(33102);
constexpr int kToolSystemInformation = WindowId(32975);
constexpr int kToolCommandPrompt = WindowId(33100);
constexpr int kSettingsImport = WindowId(33079);
constexpr int kSettingsExport = WindowId(33080);
constexpr int kSettingsImportV5 = WindowId(33081);
constexpr int kCustomizeApplicationStartup = WindowId(32934);
constexpr int kOptionsEnvironment = WindowId(33085);
constexpr int kOptionsNewConnections = WindowId(32811);
constexpr int kOptionsObjectExplorer = WindowId(32899);
constexpr int kOptionsEditor = WindowId(32900);
constexpr int kOptionsResults = WindowId(32901);
constexpr int kOptionsRecentlyUsedLists = WindowId(32902);

// Help.
constexpr int kHelpReadme = WindowId(32808);                    // "&Readme\tF1"
constexpr int kHelpFeedback = WindowId(33019);
constexpr int kHelpOrganizeResources = WindowId(32880);
constexpr int kHelpArchive1 = WindowId(33169);
constexpr int kHelpArchive2 = WindowId(33174);
constexpr int kResourceLinkFirst = WindowId(47000);
constexpr int kResourceLinkLast = WindowId(49048);

// Status bar panes of the main frame.
constexpr int kIndicatorConnections = 108;
constexpr int kIndicatorMainStatus = 104;

// Controls.
constexpr int kHiddenGridControl = 1120;
constexpr int kCatalogCombo = 1174;

}  // namespace kvid

static_assert(kvid::kWindowItemLast < 0x7FFF && kvid::kNewDriverLast < 0x7FFF && kvid::kAppExit < 0x7FFF,
              "menu item ids end at 32766");
