#pragma once
// Opening links, documents and folders from a window with the desktop's opener, without the
// window waiting for the opener to end: an opener may take its time to fail, and the window
// answers meanwhile. A failure is shown in a message box with the stop icon over the window
// whenever it comes: at once when the opener cannot even start, else when the opener ends
// (over the program's main window once the window itself is gone).
//
// Started openers are looked at from the UI thread a few times a second, no thread waits
// for them: the code that watches them can be unloaded with its component once it stopped
// watching.
#include <functional>
#include <memory>
#include <string>

#include "platform/shell/ShellLaunch.h"

class wxWindow;

// Watches a started opener for `owner` (see above); `opened` runs when the opener reports
// success while `owner` still exists.
void WatchOpener(wxWindow* owner, std::unique_ptr<kv::shell::StartedOpener> opener,
                 std::function<void()> opened = {});

// Starts opening a link; false (its error shown) when it could not even be started.
bool OpenLinkFromWindow(wxWindow* owner, const std::string& link, std::function<void()> opened = {});

// Starts showing a file's folder in the desktop's file manager, as OpenLinkFromWindow.
bool ShowFolderFromWindow(wxWindow* owner, const std::string& path);

// For code in a component that may be unloaded: `busy` runs when watching begins, `idle` once
// the last watched opener has been reported (both on the UI thread).
void SetOpenerWatchHooks(std::function<void()> busy, std::function<void()> idle);
