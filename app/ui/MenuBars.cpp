// The two menu bars of the main frame: File, Tools and Help while no query window is open;
// File, Edit, View, Query, Tools, Window and Help with one. Every command of the program has its
// item here, at its position, with its text, keys and status-bar prompt; an item whose command
// is not built stands greyed (the routing's rule, querywin/ui/CommandRouting.cpp). The keys
// after the tab are shown only: the key table of CommandRouting.cpp carries them out.
#include <wx/menu.h>

#include "app/ResourceLinks.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MenuParts.h"
#include "common/ui/MenuAccelerators.h"
#include "querywin/ui/QueryWindowIds.h"
#include "resources/CommandIds.h"

namespace {

// An item with its keys after a tab (the first of several keys separated by "/", which is the
// one a menu can show) and its status-bar prompt.
wxMenuItem* Item(wxMenu* menu, int id, const char* text, const char* keys, const char* prompt,
                 wxItemKind kind = wxITEM_NORMAL) {
  // BeforeFirst gives the text before the first "/", or the whole string when it holds none:
  // "F5/Ctrl+E/Alt+X" becomes "F5", "Ctrl+N" stays as it is and "" stays empty. Just the keys are
  // cut, so a "/" in the text or the prompt survives. A key that is itself "/" can't be passed
  // this way. The strings are read as UTF-8, so a label with non-ASCII letters must be stored in
  // that encoding.
  return AppendMenuItemWithKeys(menu, id, wxString::FromUTF8(text), wxString::FromUTF8(keys).BeforeFirst('/'),
                                wxString::FromUTF8(prompt), kind);
}

// The kind is fixed when the item is made, so a command that shows a tick has to come through here
// or pass wxITEM_CHECK itself. The item starts unticked, and nothing in these builders ticks it:
// whoever holds the state must set it after the bar is built.
wxMenuItem* CheckItem(wxMenu* menu, int id, const char* text, const char* keys, const char* prompt) {
  return Item(menu, id, text, keys, prompt, wxITEM_CHECK);
}

// The parent menu takes ownership of sub and deletes it with itself, so a menu may be attached
// once and must not be deleted by its builder. The entry that opens it gets an id chosen by
// wxWidgets, not one of the command ids, so it can't be looked up by a command.
wxMenuItem* Submenu(wxMenu* menu, wxMenu* sub, const char* text, const char* prompt = "") {
  return menu->AppendSubMenu(sub, wxString::FromUTF8(text), wxString::FromUTF8(prompt));
}

// File > New. With a query window it starts with the commands on that window's connection.
wxMenu* NewMenu(bool queryWindow) {
  // The menu belongs to nobody until FileMenu hands it to Submenu. It gets five entries with a
  // query window (two items, a separator, the submenu, the disconnected item) and two without.
  auto* menu = new wxMenu;
  // These two commands take the connection of the active window, so they are left out, not greyed,
  // when there is none. The separator stays inside the branch; outside it, the shorter menu would
  // begin with a line.
  if (queryWindow) {
    Item(menu, kvid::kNewQueryWithCurrentConnection, "&Query with Current Connection", "Ctrl+N",
         "Open a new query window with the connection of the active window");
    Item(menu, kvid::kNewQueryWithChangedConnection, "Query with Chan&ged Connection...", "Ctrl+Shift+N",
         "Open a new query window with the connection of the active window, changed first");
    menu->AppendSeparator();
  }
  auto* withNew = new wxMenu;
  Item(withNew, kvid::kNewQueryDataSources, "&Data Sources...", "Ctrl+T",
       "Open a new query window connected to a data source you choose");
  // NewDriverSubmenu is called afresh here and in OpenMenu, because a wxMenu can hang under one
  // parent only. Keeping one result and attaching it in both places would have two parents
  // deleting the same menu.
  Submenu(withNew, NewDriverSubmenu(), "\"DSN-less\" Lo&gins", "Open a new query window connected through a driver");
  Item(withNew, kvid::kNewQueryConnectionString, "Connection &String...", "Ctrl+Alt+G",
       "Open a new query window connected with a connection string");
  // withNew is attached once it is filled, the pattern of the submenus in these builders. The
  // place in the parent is set by this call and not by where the submenu was created, so moving
  // this line moves the entry.
  Submenu(menu, withNew, "Query with New &Connection");
  Item(menu, kvid::kNewQueryDisconnected, "Query &Disconnected", "Ctrl+Shift+D",
       "Open a new query window without a connection");
  return menu;
}

// File > Open. Without a query window only the commands that make a new window are offered.
wxMenu* OpenMenu(bool queryWindow) {
  auto* menu = new wxMenu;
  // The first item loads into the active window and the next two borrow its connection, so all
  // three need one. Eight entries result with a query window, separators included, and four
  // without.
  if (queryWindow) {
    Item(menu, kvid::kFileOpen, "&File...", "Ctrl+O", "Open an SQL file in the active window");
    Item(menu, kvid::kFileOpenWithCurrentConnection, "File with &Current Connection...", "",
         "Open an SQL file in a new window with the connection of the active window");
    Item(menu, kvid::kFileOpenWithChangedConnection, "File with Chan&ged Connection...", "",
         "Open an SQL file in a new window with the connection of the active window, changed first");
    menu->AppendSeparator();
  }
  Item(menu, kvid::kFilesWithConnection, "Files &with Connection...", "Ctrl+Shift+O",
       "Open remembered files, each with the connection it was saved with");
  // This separator can stay outside the branch, since the item above it is added in both cases and
  // the line therefore has something on either side.
  menu->AppendSeparator();
  auto* withNew = new wxMenu;
  Item(withNew, kvid::kFileOpenWithDataSources, "&Data Sources...", "",
       "Open an SQL file in a new window connected to a data source you choose");
  Submenu(withNew, NewDriverSubmenu(), "\"DSN-less\" Lo&gins", "Open an SQL file in a new window connected through a driver");
  Item(withNew, kvid::kFileOpenWithConnectionString, "Connection &String...", "",
       "Open an SQL file in a new window connected with a connection string");
  Submenu(menu, withNew, "File with &New Connection");
  Item(menu, kvid::kFileOpenDisconnected, "File &Disconnected...", "", "Open an SQL file in a new window without a connection");
  return menu;
}

// Adds to the menu it is given and returns nothing, unlike the builders around it, so the caller
// decides what stands above. It puts no separator before its first entry; FileMenu adds that one
// just before the call.
void AppendRecentAndExit(wxMenu* file) {
  // The three recent submenus come from the same function, and the id passed is all that tells
  // them apart here. A wrong id would put one list under another's title.
  Submenu(file, NewRecentSubmenu(kvid::kRecentFileFirst), "Recent &Files");
  Submenu(file, NewRecentSubmenu(kvid::kRecentDataSourceFirst), "Recent &Data Sources");
  Submenu(file, NewRecentSubmenu(kvid::kRecentDsnLessFirst), "Recent \"DSN-less\" Lo&gins");
  file->AppendSeparator();
  Item(file, kvid::kAppExit, "E&xit", "", "Quit the application; prompts to save documents");
}

wxMenu* FileMenu(bool queryWindow) {
  // The one flag shapes three menus: it is passed on to NewMenu and OpenMenu and then picks the
  // middle part of this one. All three must get the same value, or commands needing an active
  // window would appear on the bar that has none.
  auto* file = new wxMenu;
  Submenu(file, NewMenu(queryWindow), "&New");
  Submenu(file, OpenMenu(queryWindow), "&Open");
  if (queryWindow) {
    Item(file, kvid::kWindowClose, "&Close", "Ctrl+F4", "Close the active query window");
    Item(file, kvid::kWindowCloseAll, "Clos&e All", "Ctrl+Shift+F4", "Close all query windows");
    file->AppendSeparator();
    Item(file, qwid::kFileSave, "&Save", "Ctrl+S", "Save the active document");
    Item(file, qwid::kFileSaveAs, "Save &As...", "", "Save the active document with a new name");
    Item(file, qwid::kFileSaveAll, "Save Al&l", "Ctrl+Shift+S", "Save all modified documents");
    file->AppendSeparator();
    Item(file, qwid::kFilePrint, "&Print...", "Ctrl+P", "Print the active document");
    // Passes wxITEM_CHECK directly, which makes the same kind of item as CheckItem would, so the
    // preview command can carry a tick.
    Item(file, qwid::kFilePrintPreview, "Print Pre&view", "", "Display full pages", wxITEM_CHECK);
  } else {
    // Stands in for the separators of the other branch, so that Print Setup is set off from the
    // New and Open submenus.
    file->AppendSeparator();
  }
  // Common to both forms of the menu. With a query window it follows Print Preview without a line
  // and closes the print group; without one it forms a group of its own.
  Item(file, kvid::kFilePrintSetup, "Print Set&up...", "", "Change the printer and printing options");
  file->AppendSeparator();
  AppendRecentAndExit(file);
  return file;
}

wxMenu* EditMenu() {
  auto* edit = new wxMenu;
  Item(edit, qwid::kEditCut, "Cu&t", "Ctrl+X", "Cut the selection and put it on the Clipboard");
  Item(edit, qwid::kEditCopy, "&Copy", "Ctrl+C", "Copy the selection and put it on the Clipboard");
  Item(edit, qwid::kEditPaste, "&Paste", "Ctrl+V", "Insert Clipboard contents");
  edit->AppendSeparator();
  Item(edit, qwid::kEditSelectAll, "&Select All", "Ctrl+A", "Select the entire document");
  Item(edit, qwid::kEditClearAll, "Clear A&ll", "Ctrl+Shift+Del", "Erase everything");
  edit->AppendSeparator();
  Item(edit, qwid::kEditFind, "&Find...", "Ctrl+F", "Find the specified text");
  Item(edit, qwid::kEditFindNext, "F&ind Next", "F3", "Repeat the last find");
  Item(edit, qwid::kEditFindPrevious, "Find &Previous", "Shift+F3", "Find the previous occurrence");
  Item(edit, qwid::kEditReplace, "R&eplace...", "Ctrl+H", "Replace specific text with different text");
  edit->AppendSeparator();
  Item(edit, qwid::kFindInFiles, "Find in Fi&les...", "Ctrl+Shift+F", "Find text in files");
  // Esc is also the second key of Cancel Executing Query in QueryMenu. That item shows just its
  // first key, Alt+Pause, so Esc appears in the menus here alone.
  Item(edit, qwid::kStopFindInFiles, "&Stop Find in Files", "Esc", "Stop find in files");
  edit->AppendSeparator();
  // The one id of this menu taken from kvid; the others come from qwid.
  Item(edit, kvid::kGoToLine, "&Go to Line...", "Ctrl+G", "Move to the specified line or grid row");
  edit->AppendSeparator();
  // Two levels are built from the inside out: the comment styles go into this submenu, and this
  // submenu goes into the Edit menu further down.
  auto* advanced = new wxMenu;
  Item(advanced, qwid::kMakeUppercase, "Make Selection &Uppercase", "Ctrl+Shift+U", "Make the selection uppercase");
  Item(advanced, qwid::kMakeLowercase, "Make Selection &Lowercase", "Ctrl+U", "Make the selection lowercase");
  advanced->AppendSeparator();
  Item(advanced, qwid::kTabifySelection, "&Tabify Selection", "Ctrl+B", "Turn leading blanks of the selection into tabs");
  Item(advanced, qwid::kUntabifySelection, "U&ntabify Selection", "Ctrl+Shift+B", "Turn tabs of the selection into blanks");
  advanced->AppendSeparator();
  // Here it matters that the keys are shown and not bound by the menu. As real menu accelerators,
  // Tab, Shift+Tab or Ctrl+V would be taken before the control with the focus saw them, and typing
  // in other fields would suffer.
  Item(advanced, qwid::kIncreaseIndent, "&Increase Indent", "Tab", "Indent the selected lines");
  Item(advanced, qwid::kDecreaseIndent, "&Decrease Indent", "Shift+Tab", "Outdent the selected lines");
  advanced->AppendSeparator();
  auto* comment = new wxMenu;
  // The "&" stands before a sign and not a letter, so "-" is the mnemonic of this item and "/"
  // that of the next. The slashes of the next label reach the menu whole, since Item cuts the keys
  // and not the text.
  Item(comment, qwid::kCommentDashes, "Use '&--' Style", "Ctrl+K", "Comment out the selected lines with --");
  Item(comment, qwid::kCommentBlock, "Use '&/**/' Style", "Ctrl+*", "Comment out the selection with /* and */");
  Submenu(advanced, comment, "&Comment Selection");
  Item(advanced, qwid::kUncommentSelection, "Uncomment &Selection", "Ctrl+Shift+K", "Remove the comment marks of the selection");
  advanced->AppendSeparator();
  Item(advanced, qwid::kMatchBrace, "Match &Brace", "Ctrl+]", "Move to the bracket that pairs with the one at the caret");
  Submenu(edit, advanced, "A&dvanced");
  edit->AppendSeparator();
  CheckItem(edit, qwid::kWordWrap, "&Word Wrap", "F7", "Wrap the text to the window");
  Item(edit, qwid::kEditorFont, "&Font...", "", "Choose the font of the active pane");
  edit->AppendSeparator();
  Item(edit, qwid::kRefresh, "Refres&h", "F8", "Refresh the selected item");
  Item(edit, qwid::kProperties, "&Properties", "Alt+Enter", "Show the properties of the selected object");
  return edit;
}

wxMenu* ViewMenu() {
  auto* view = new wxMenu;
  // The four check items of this menu (object explorer, output, results in text, messages) stand
  // for states that can also change without the menu. Their ticks are therefore not set here and
  // have to be brought up to date from the window.
  CheckItem(view, qwid::kObjectExplorer, "Ob&ject Explorer", "Ctrl+Alt+L", "Show or hide the object explorer");
  CheckItem(view, qwid::kOutput, "&Output", "Ctrl+Alt+O", "Show or hide the results and messages");
  CheckItem(view, qwid::kResultsInText, "&Results in Text", "Ctrl+R", "Show the results of the next runs as text");
  view->AppendSeparator();
  Item(view, qwid::kNextPane, "&Next Pane", "F6", "Move to the next pane");
  Item(view, qwid::kPreviousPane, "&Previous Pane", "Shift+F6", "Move to the previous pane");
  view->AppendSeparator();
  auto* grids = new wxMenu;
  // Ctrl+1 to Ctrl+4 mean previous, next, first and last, not grids one to four. Reaching a grid
  // by its number is the job of the Go to item below.
  Item(grids, qwid::kPreviousGrid, "&Previous", "Ctrl+1", "Show the previous results grid");
  Item(grids, qwid::kNextGrid, "&Next", "Ctrl+2", "Show the next results grid");
  Item(grids, qwid::kFirstGrid, "&First", "Ctrl+3", "Show the first results grid");
  Item(grids, qwid::kLastGrid, "&Last", "Ctrl+4", "Show the last results grid");
  grids->AppendSeparator();
  Item(grids, qwid::kGoToGrid, "&Go to...", "Ctrl+D", "Show the results grid of the given number");
  Submenu(view, grids, "Results &Grid");
  CheckItem(view, qwid::kMessagesOrGrid, "&Messages", "Ctrl+Alt+M", "Switch between the messages and the results grid");
  view->AppendSeparator();
  Item(view, qwid::kNextErrorBatch, "&Next Error Batch/Tag", "F4",
       "Move to the batch or tag containing the next error or tag, respectively");
  Item(view, qwid::kPrevErrorBatch, "Previ&ous Error Batch/Tag", "Shift+F4",
       "Move to the batch or tag containing the previous error or tag, respectively");
  return view;
}

wxMenu* QueryMenu() {
  auto* query = new wxMenu;
  // Three keys are listed, of which the menu shows "F5". The order in the string therefore
  // matters: putting Ctrl+E first would change what the user sees.
  Item(query, qwid::kExecute, "&Execute", "F5/Ctrl+E/Alt+X", "Execute the query");
  auto* saveAs = new wxMenu;
  // The two literals of the prompt are joined by the compiler into one string. The blank at the
  // end of the first keeps the words apart.
  Item(saveAs, qwid::kExportFiles, "&Export Files...", "Ctrl+F5",
       "Execute the query, save result set(s) in CSV file format, and opt to have a copy of the "
       "resulting CSV data published as an Excel file");
  Item(saveAs, qwid::kHtmlFiles, "&HTML Files...", "",
       "Execute the query, save result set(s) in HTML file format, and opt to have the HTML data published");
  Submenu(query, saveAs, "Execute and Sa&ve As");
  // Shown as "Alt+Pause"; the Esc after the slash is dropped by Item.
  Item(query, qwid::kCancelQuery, "Cancel Exec&uting Query", "Alt+Pause/Esc", "Cancel the query being executed");
  query->AppendSeparator();
  Item(query, qwid::kParse, "P&arse", "Ctrl+Alt+Q",
       "Verify query's SQL syntax against the database without running the query");
  Item(query, qwid::kRetrieveNativeSql, "Retrieve Native S&QL", "Ctrl+Shift+Q",
       "Return the SQL string as modified by the driver without running the query");
  query->AppendSeparator();
  auto* connection = new wxMenu;
  Item(connection, qwid::kReconnect, "&Reconnect", "F9", "Connect the window again");
  Item(connection, qwid::kDisconnect, "&Disconnect", "F11", "Close the window's connection");
  connection->AppendSeparator();
  Item(connection, qwid::kReconnectAll, "R&econnect All", "Ctrl+Shift+F9", "Connect every query window again");
  Item(connection, qwid::kDisconnectAll, "D&isconnect All", "Ctrl+Shift+F11", "Close the connections of all query windows");
  connection->AppendSeparator();
  // Nested one level deeper than the other connection commands, so it must be attached to
  // connection, and connection to query. If either Submenu call is left out, its items don't
  // appear and the menu is never freed.
  auto* change = new wxMenu;
  Item(change, qwid::kChangeConnection, "(&Default)...", "Ctrl+Shift+G", "Connect the window to another data source");
  Item(change, qwid::kChangeConnectionString, "Connection &String...", "Ctrl+Shift+H",
       "Connect the window with another connection string");
  Submenu(connection, change, "&Change Connection");
  Submenu(query, connection, "Connect&ion");
  query->AppendSeparator();
  auto* transactions = new wxMenu;
  Item(transactions, qwid::kCommit, "&Commit", "Ctrl+J",
       "Save any changes and end the current transaction. It may also start a new transaction.");
  Item(transactions, qwid::kRollback, "&Rollback", "Ctrl+Shift+J",
       "Cancel any changes made during the current transaction and end the transaction. It may also start a new "
       "transaction.");
  transactions->AppendSeparator();
  Item(transactions, qwid::kCommitAll, "C&ommit All", "", "Commit transactions associated with all connections");
  Item(transactions, qwid::kRollbackAll, "Ro&llback All", "", "Rollback transactions associated with all connections");
  Submenu(query, transactions, "Tra&nsactions");
  query->AppendSeparator();
  Item(query, qwid::kCurrentConnectionOptions, "Current Connection &Options...", "",
       "Change the options of this window's connection");
  return query;
}

wxMenu* ToolsMenu() {
  // Takes no flag, as the menu is the same on both bars, but each bar gets its own copy from its
  // own call. The same ids thus exist twice, and an item greyed or relabelled on one bar stays
  // unchanged on the other.
  auto* tools = new wxMenu;
  Item(tools, kvid::kToolOdbcAdministrator, "&ODBC Data Source Administrator", "", "Start the ODBC data source administrator");
  Item(tools, kvid::kToolServices, "S&ervices", "", "Start the services console");
  Item(tools, kvid::kToolRemoteDesktop, "&Remote Desktop Connection", "", "Start the remote desktop client");
  Item(tools, kvid::kToolTaskScheduler, "Tas&k Scheduler", "", "Start the task scheduler");
  Item(tools, kvid::kToolSystemInformation, "&System Information", "", "Start the system information tool");
  // The version is part of the literal, whereas the About item takes its name from
  // kProductCaption; changing that caption leaves this text as it is.
  Item(tools, kvid::kToolCommandPrompt, "&KVODBC 6.1 Command Prompt", "", "Start a command prompt in the program's folder");
  tools->AppendSeparator();
  auto* settings = new wxMenu;
  Item(settings, kvid::kSettingsImport, "&Import...", "", "Import the settings from a settings file");
  Item(settings, kvid::kSettingsExport, "&Export...", "", "Export the settings to a settings file");
  Item(settings, kvid::kSettingsImportV5, "Import v&5.0 Settings...", "", "Import the settings of version 5.0");
  Submenu(tools, settings, "&Settings");
  auto* customize = new wxMenu;
  Item(customize, kvid::kCustomizeApplicationStartup, "&Application Startup...", "",
       "Customize application startup settings");
  Submenu(tools, customize, "&Customize");
  auto* options = new wxMenu;
  Item(options, kvid::kOptionsEnvironment, "En&vironment...", "", "Change the environment options");
  Item(options, kvid::kOptionsNewConnections, "&New Connections...", "", "Change the options of new connections");
  Item(options, kvid::kOptionsObjectExplorer, "Ob&ject Explorer...", "", "Change the object explorer options");
  Item(options, kvid::kOptionsEditor, "&Editor...", "", "Change the editor options");
  Item(options, kvid::kOptionsResults, "&Results...", "", "Change the results options");
  Item(options, kvid::kOptionsRecentlyUsedLists, "Recently &Used Lists...", "", "Change the options of the recent lists");
  Submenu(tools, options, "&Options");
  return tools;
}

wxMenu* WindowMenu() {
  auto* window = new wxMenu;
  Item(window, kvid::kWindowCascade, "&Cascade", "", "Arrange windows so they overlap");
  Item(window, kvid::kWindowTileHorizontally, "Tile &Horizontally", "", "Arrange windows as non-overlapping tiles");
  Item(window, kvid::kWindowTileVertically, "&Tile Vertically", "", "Arrange windows as non-overlapping tiles");
  Item(window, kvid::kWindowArrangeIcons, "&Icons", "", "Arrange icons at the bottom of the window");
  // The ids mark two families: the layout and activation commands of this menu come from kvid, the
  // Arrange commands from qwid.
  auto* arrange = new wxMenu;
  Item(arrange, qwid::kArrangeAll, "&All", "Ctrl+Q", "Show all query windows in one tab set");
  Item(arrange, qwid::kArrangeRunningQueries, "&Running Queries", "", "Show the windows running a query batch");
  Item(arrange, qwid::kArrangeCanceledQueries, "&Canceled Queries", "", "Show the windows whose batch was canceled");
  Item(arrange, qwid::kArrangePendingTransactions, "&Pending Transactions", "",
       "Show the windows holding a pending transaction");
  Item(arrange, qwid::kArrangeFindInFilesResults, "\"&Find in Files\" Results", "",
       "Show the windows with Find in Files results");
  Item(arrange, qwid::kArrangeConnected, "Connec&ted", "", "Show the connected windows");
  Item(arrange, qwid::kArrangeDisconnected, "&Disconnected", "", "Show the disconnected windows");
  Submenu(window, arrange, "&Arrange");
  window->AppendSeparator();
  Item(window, kvid::kWindowNext, "Ne&xt", "Ctrl+Tab", "Activate the next query window");
  Item(window, kvid::kWindowPrevious, "Pre&vious", "Ctrl+Shift+Tab", "Activate the previous query window");
  window->AppendSeparator();
  Item(window, kvid::kWindowList, "&Windows...", "Ctrl+W", "Manage the open query windows");
  return window;
}

wxMenu* HelpMenu(bool queryWindow) {
  auto* help = new wxMenu;
  // The item and its separator come and go together, so without a query window the menu begins
  // with Readme and not with a line.
  if (queryWindow) {
    Item(help, qwid::kOdbcDriverInformation, "&ODBC Driver Information...", "", "Display ODBC driver information");
    help->AppendSeparator();
  }
  Item(help, kvid::kHelpReadme, "&Readme", "F1", "Open the readme");
  Item(help, kvid::kHelpFeedback, "&Comments and Feedback", "", "Open the readme at its comments and feedback section");
  auto* resources = new wxMenu;
  Item(resources, kvid::kHelpOrganizeResources, "&Organize...", "", "Organize the resource links");
  resources->AppendSeparator();
  auto* archives = new wxMenu;
  // The link serves as both label and prompt. In a label a single "&" marks a mnemonic and isn't
  // drawn, while the prompt shows it as it stands, so a link containing one would need "&&" in the
  // label alone.
  Item(archives, kvid::kHelpArchive1, kv::kArchiveLink1, "", kv::kArchiveLink1);
  Item(archives, kvid::kHelpArchive2, kv::kArchiveLink2, "", kv::kArchiveLink2);
  Submenu(resources, archives, "&Archives");
  Submenu(help, resources, "Reso&urces");
  help->AppendSeparator();
  // The temporary string lives until the end of this whole call, long enough for Item to convert
  // its characters into a wxString. Saving the c_str() pointer in a variable first would leave it
  // dangling by the time Item ran.
  Item(help, kvid::kAppAbout, (std::string("&About ") + kProductCaption).c_str(), "",
       "Display program information, version number and copyright");
  return help;
}

}  // namespace

// Builds a new bar on each call and leaves it unattached: the caller must install it or delete it.
// The ids named in the builders for this bar all come from kvid; those from qwid are added just
// where a query window exists, a split to keep when adding commands.
wxMenuBar* CMainFrame::CreateMainMenuBar() {
  auto* bar = new wxMenuBar;
  bar->Append(FileMenu(false), "&File");
  bar->Append(ToolsMenu(), "&Tools");
  bar->Append(HelpMenu(false), "&Help");
  return bar;
}

// The order of the Append calls is the order on screen and sets the positions, which differ
// between the bars: Tools is 1 and Help 2 on the short bar, 4 and 6 here. Code that reaches a menu
// by position must know which bar it has. The bar owns the menus appended to it, and no state of
// the frame is read, so ticks and greying have to be applied afterwards.
wxMenuBar* CMainFrame::CreateQueryWindowMenuBar() {
  auto* bar = new wxMenuBar;
  bar->Append(FileMenu(true), "&File");
  bar->Append(EditMenu(), "&Edit");
  bar->Append(ViewMenu(), "&View");
  bar->Append(QueryMenu(), "&Query");
  bar->Append(ToolsMenu(), "&Tools");
  bar->Append(WindowMenu(), "&Window");
  bar->Append(HelpMenu(true), "&Help");
  return bar;
}
