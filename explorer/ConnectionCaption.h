#pragma once
// The short text that names a connection everywhere: the explorer's root node, document
// titles, recent lists, and (sanitised) the keys of stored filters and remembered folders.
// Stored keys derive from it, so the same connection must always give the same text.
#include <string>
#include <string_view>

struct ExplorerConnectionInfo;

// TRUE when the text is longer than 2 characters and starts with a drive path ("X:\") or
// with two backslashes (a network path).
bool IsPathName(std::string_view text);

// The folder part of a path in short form. There are no short names here: always false.
bool ShortenFolderPath(const std::string& path, std::string& result, int flag);

// The caption of a connection; a null window gives an empty text. bLong keeps paths of up to
// 115 characters whole and adds the DBMS part; bDbms adds the DBMS part to the short form.
std::string FormatConnectionCaption(const ExplorerConnectionInfo* window, bool bLong, bool bDbms);
