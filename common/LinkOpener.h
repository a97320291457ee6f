#pragma once
// How the program's link controls and task dialogs open a link: with the desktop's default
// program, only http, https and file links. Tests replace the opener so nothing is launched.
#include <functional>
#include <string>

using LinkOpener = std::function<bool(const std::string& link, std::string& error)>;

// Installs an opener; an empty one restores the desktop's.
void SetLinkOpener(LinkOpener opener);

// Opens the link and waits for the desktop's opener to end; false with a readable error when
// it cannot be opened. For workers: a window uses StartOpeningLink.
bool OpenLink(const std::string& link, std::string& error);

// What opening a link or a file's folder without waiting reports once the opener has ended:
// an empty error when it opened. Called on the thread that waited for the opener (at once, on
// the caller's thread, for an installed opener).
using LinkOpened = std::function<void(const std::string& error)>;

// Starts opening the link without waiting: false with a readable error when it cannot even
// be started; otherwise `opened` follows.
bool StartOpeningLink(const std::string& link, LinkOpened opened, std::string& error);

// Starts showing a file's folder in the desktop's file manager, as StartOpeningLink.
bool StartShowingFolder(const std::string& path, LinkOpened opened, std::string& error);
