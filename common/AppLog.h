#pragma once
// The command-line log, as every layer reaches it: the application opens the log file
// (command-line mode) and installs a writer; while one is installed the log is open and
// errors go into it instead of message boxes.
#include <functional>
#include <string>

// Installs the writer of the open log (null: the log is closed). The writer gets the
// text unchanged; the caller supplies the line ends.
void SetLogWriter(std::function<void(const std::string&)> writer);
bool IsLogOpen();
// Writes the text when the log is open; nothing otherwise. Never raises. UI thread.
void WriteLog(const std::string& text) noexcept;
