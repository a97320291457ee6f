#pragma once
// How the program's link controls and task dialogs open a link: with the desktop's default
// program, only http, https and file links. Tests replace the opener so nothing is launched.
#include <functional>
#include <string>

using LinkOpener = std::function<bool(const std::string& link, std::string& error)>;

// Installs an opener; an empty one restores the desktop's.
void SetLinkOpener(LinkOpener opener);

// Opens the link; false with a readable error when it cannot be opened.
bool OpenLink(const std::string& link, std::string& error);
