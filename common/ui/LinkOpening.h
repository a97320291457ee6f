#pragma once
// Opening links, documents and folders from a window with the desktop's opener, without the
// window waiting for the opener to end: an opener may take its time to fail, and the window
// answers meanwhile. A failure is shown in a message box with the stop icon over the window
// whenever it comes: at once when the opener cannot even start, else when the opener ends
// (over the program's main window once the window itself is gone).
#include <functional>
#include <string>

#include "common/LinkOpener.h"

class wxWindow;

// The report of a started opener for `owner`: shows a failure as above; `opened` runs when the
// opener reports success and `owner` still exists. Both on the UI thread, whichever thread the
// report comes from.
LinkOpened ReportOpenerTo(wxWindow* owner, std::function<void()> opened = {});

// Starts opening a link; false (its error shown) when it could not even be started.
bool OpenLinkFromWindow(wxWindow* owner, const std::string& link, std::function<void()> opened = {});

// Starts showing a file's folder in the desktop's file manager, as OpenLinkFromWindow.
bool ShowFolderFromWindow(wxWindow* owner, const std::string& path);
