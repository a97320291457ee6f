#pragma once
// How the program's link controls and task dialogs open a link: with the desktop's default
// program, only http, https and file links. Tests replace the opener so nothing is launched.
#include <functional>
#include <memory>
#include <string>

#include "platform/shell/ShellLaunch.h"

using LinkOpener = std::function<bool(const std::string& link, std::string& error)>;

// Installs an opener; an empty one restores the desktop's.
void SetLinkOpener(LinkOpener opener);

// Opens the link and waits for the desktop's opener to end; false with a readable error when
// it cannot be opened. For workers: a window uses StartOpeningLink.
bool OpenLink(const std::string& link, std::string& error);

// Starts opening the link without waiting for the desktop's opener: null with a readable error
// when it cannot even be started. An installed opener runs at once and its outcome comes as an
// opener that has ended.
std::unique_ptr<kv::shell::StartedOpener> StartOpeningLink(const std::string& link, std::string& error);

// Starts showing a file's folder in the desktop's file manager, as StartOpeningLink.
std::unique_ptr<kv::shell::StartedOpener> StartShowingFolder(const std::string& path, std::string& error);
