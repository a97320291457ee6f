#pragma once
// Guards run before costly work (a new query window, a batch, a grid, results in text,
// printing, explorer fills): they fail when the machine's memory and swap (the page
// file) or the process's handle quotas are used to 99 % or more, with a text the caller
// shows before giving up the work.
//
// The quotas stand in for the per-process object quotas of the original platform: the
// "GDI" count is the process's open descriptors against their limit (RLIMIT_NOFILE),
// the "USER" count is the process's live windows against the window quota (10000).
#include <cstdint>
#include <string>

inline constexpr const char* kPageFileUsageWarning =
    "Page file usage exceeds 99%.\r\nIt is recommended that you save "
    "your work, free some memory, and/or restart the application.";
inline constexpr const char* kGdiUsageWarning =
    "GDI object count usage exceeds 99%.\r\nIt is recommended that you save "
    "your work, close some windows, and/or some applications.";
inline constexpr const char* kUserUsageWarning =
    "USER object count usage exceeds 99%.\r\nIt is recommended that you save "
    "your work, close some windows, and/or some applications.";

struct GuiHandleQuotas {
  uint32_t gdi = 0;       // descriptors; 0 (or above the limit) = the descriptor limit
  uint32_t user = 10000;  // windows
};

// The quotas the guards use; the application sets them at start-up.
void SetGuiHandleQuotas(const GuiHandleQuotas& quotas);
GuiHandleQuotas GetGuiHandleQuotas();

// Page-file usage in whole percent, truncated; -1 when it cannot be read. Any thread.
int GetPageFileUsage();

// The handle checks (UI thread). False with the warning or the system's error text.
bool CheckGuiResourceUsage(std::string& message);
bool CheckGuiResourceUsage(std::string& message, const GuiHandleQuotas& quotas);

// Page file, then descriptors, then windows; the first failing test decides the
// message. Callers pass an empty message and leave it alone on success (UI thread).
bool CheckMemoryUsage(std::string& message);
bool CheckMemoryUsage(std::string& message, const GuiHandleQuotas& quotas);

// A text table of the memory figures for fatal-error reports. Never raises. Any thread.
void GetMemoryUsageSnapshot(std::string& text);
std::string GetMemoryUsageSnapshot();

// During a run the page file is compared with the window's own limit: 92 % while the
// option "Check Memory Usage" is on, 93 % while it is off.
int PageFileLimitForRun(bool checkMemoryUsage);
// True when `usage` (from GetPageFileUsage) is above `limit`; an unreadable usage (-1)
// never is.
bool PageFileUsageExceeds(int usage, int limit);
