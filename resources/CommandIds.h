#pragma once
// Command, control and string ids of the program's menus, bars and dialogs. The numbers are
// the program's own and are kept stable: settings, recent lists and window items refer to
// them, and ranges of them are computed (window items, driver items, resource links).

namespace kvid {

// Application commands.
constexpr int kAppAbout = 57664;
constexpr int kAppExit = 57665;
constexpr int kFilePrintSetup = 57606;

// File > Open family (mode 0 to 6 of the open-file dispatch).
constexpr int kFileOpen = 57601;                      // "&File...\tCtrl+O"
constexpr int kFileOpenWithCurrentConnection = 33109;
constexpr int kFileOpenWithChangedConnection = 33113;
constexpr int kFileOpenWithDataSources = 33121;
constexpr int kFileOpenWithConnectionString = 33122;
constexpr int kFileOpenDisconnected = 33111;

// New query windows.
constexpr int kNewQueryDataSources = 32984;           // "&Data Sources...\tCtrl+T"
constexpr int kNewQueryConnectionString = 33074;      // "Connection &String...\tCtrl+Alt+G"
constexpr int kNewQueryDisconnected = 33137;          // "Query &Disconnected\tCtrl+Shift+D"
constexpr int kNewQueryWithCurrentConnection = 32805;
constexpr int kNewQueryWithChangedConnection = 33145;
constexpr int kFilesWithConnection = 33124;           // "Files &with Connection...\tCtrl+Shift+O"
constexpr int kDsnLessLoginsEmpty = 33086;            // "(Empty)" placeholder of driver submenus

// Closing and windows.
constexpr int kWindowClose = 32785;                   // "&Close\tCtrl+F4"
constexpr int kWindowCloseAll = 32772;                // "Clos&e All\tCtrl+Shift+F4"
constexpr int kGoToLine = 32809;                      // "&Go to Line...\tCtrl+G"
constexpr int kWindowArrangeIcons = 57649;
constexpr int kWindowCascade = 57650;
constexpr int kWindowTileHorizontally = 57651;
constexpr int kWindowTileVertically = 57652;
constexpr int kWindowNext = 32821;
constexpr int kWindowPrevious = 32822;
constexpr int kWindowList = 117;                      // "&Windows...\tCtrl+W"
constexpr int kFocusCatalogCombo = 116;
constexpr int kWindowItemFirst = 65280;               // window n has 65279 + n
constexpr int kWindowItemLast = 65792;
constexpr int kWindowItemLabelLast = 65791;

// Driver menus.
constexpr int kNewDriverFirst = 50000;
constexpr int kNewDriverLast = 52048;
constexpr int kOpenDriverFirst = 52500;
constexpr int kOpenDriverLast = 54548;

// Recent lists.
constexpr int kRecentFileFirst = 57616;
constexpr int kRecentFileLast = 57631;
constexpr int kRecentDataSourceFirst = 32911;
constexpr int kRecentDataSourceLast = 32926;
constexpr int kRecentDsnLessFirst = 32985;
constexpr int kRecentDsnLessLast = 33000;

// Tools.
constexpr int kToolOdbcAdministrator = 32896;
constexpr int kToolServices = 33060;
constexpr int kToolRemoteDesktop = 33101;
constexpr int kToolTaskScheduler = 33102;
constexpr int kToolSystemInformation = 32975;
constexpr int kToolCommandPrompt = 33100;
constexpr int kSettingsImport = 33079;
constexpr int kSettingsExport = 33080;
constexpr int kSettingsImportV5 = 33081;
constexpr int kCustomizeApplicationStartup = 32934;
constexpr int kOptionsEnvironment = 33085;
constexpr int kOptionsNewConnections = 32811;
constexpr int kOptionsObjectExplorer = 32899;
constexpr int kOptionsEditor = 32900;
constexpr int kOptionsResults = 32901;
constexpr int kOptionsRecentlyUsedLists = 32902;

// Help.
constexpr int kHelpReadme = 32808;                    // "&Readme\tF1"
constexpr int kHelpFeedback = 33019;
constexpr int kHelpOrganizeResources = 32880;
constexpr int kHelpArchive1 = 33169;
constexpr int kHelpArchive2 = 33174;
constexpr int kResourceLinkFirst = 47000;
constexpr int kResourceLinkLast = 49048;

// Status bar panes of the main frame.
constexpr int kIndicatorConnections = 108;
constexpr int kIndicatorMainStatus = 104;

// Controls.
constexpr int kHiddenGridControl = 1120;
constexpr int kCatalogCombo = 1174;

}  // namespace kvid
