/*
 * Builds output paths by splitting a path into folder, title and extension and rejoining them
 * around a suffix. Nothing here creates a file, so the caller gets only a name.
 */
#include "exec/OutputFileNames.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdio>

#include "common/FileHelpers.h"
#include "common/StringHelpers.h"

BatchStartTime CurrentBatchStartTime() {
  BatchStartTime t;
  timeval now{};
  gettimeofday(&now, nullptr);
  const time_t seconds = now.tv_sec;
  localtime_r(&seconds, &t.local);
  // Integer division keeps this within 0 to 999: 999999 microseconds give 999.
  t.milliseconds = static_cast<int>(now.tv_usec / 1000);
  t.valid = true;
  return t;
}

void MakeUniqueOutputFileName(int number, std::string& path) {
  std::string folder, title, extension;
  SplitPath(path, folder, title, extension);
  if (number != -1) title += "_" + std::to_string(number);
  std::string guid;
  CreateGuidName(guid);
  guid.erase(std::remove(guid.begin(), guid.end(), '_'), guid.end());
  path = folder + title + "_" + ToLowerAscii(guid) + "." + extension;
}

std::string FormatFileTimestamp(const std::tm& start, int milliseconds) {
  char stamp[64];
  // tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 print as 2024-01. The
  // clamp holds the last field to three digits.
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d-%02d-%02d-%02d-%03d", start.tm_year + 1900,
                start.tm_mon + 1, start.tm_mday, start.tm_hour, start.tm_min, start.tm_sec,
                std::clamp(milliseconds, 0, 999));
  return stamp;
}

void MakeTimestampedFileName(std::string& path, const std::tm& start, int milliseconds) {
  std::string folder, title, extension;
  SplitPath(path, folder, title, extension);
  path = folder + title + "_" + FormatFileTimestamp(start, milliseconds) + "." + extension;
  struct stat st {};
  // The stamp is already part of the title when the path is split again, so it survives.
  if (::stat(path.c_str(), &st) == 0) MakeUniqueOutputFileName(-1, path);
}
