#pragma once
// Names of the files an execute-and-save run writes, and of the command line's log: a later
// result set of the run gets its number and a unique suffix, and a run that appends its start
// time carries it to the millisecond.
#include <ctime>
#include <string>

// The moment a command-line run started: local calendar time and its milliseconds.
struct BatchStartTime {
  std::tm local{};
  int milliseconds = 0;
  bool valid = false;
};

// The current local time with its milliseconds.
BatchStartTime CurrentBatchStartTime();

// folder + title [+ "_" + number when number is not -1] + "_" + 32 lower-case hexadecimal
// digits + "." + extension. A path without extension ends in the dot.
void MakeUniqueOutputFileName(int number, std::string& path);

// folder + title + "_" + "YYYY-MM-DD-hh-mm-ss-mmm" + "." + extension; when a file of that
// name exists, a unique suffix follows the time stamp (MakeUniqueOutputFileName with -1).
void MakeTimestampedFileName(std::string& path, const std::tm& start, int milliseconds);

// "YYYY-MM-DD-hh-mm-ss-mmm".
std::string FormatFileTimestamp(const std::tm& start, int milliseconds);
