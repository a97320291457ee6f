#pragma once
// The settings of one query window's connection that the user may change while connected: the
// query time-out, the batch separator, whether later batches are skipped after a failed one,
// quoted identifiers and the priority of the threads that run its batches. They live in the
// window only and are never stored.
#include <optional>
#include <string>

namespace kvconn {

struct CurrentConnOptions {
  int queryTimeout = 0;  // seconds; 0 waits for ever
  std::string batchSeparator = "GO";  // "" means batches are not split
  bool stopOnError = true;
  // The driver has an identifier quote character, so the choice can be changed.
  bool quotedIdentifiersEnabled = false;
  bool useQuotedIdentifiers = true;
  int threadPriority = 0;

  // What Reset All shows.
  static CurrentConnOptions ResetAll(bool quotedIdentifiersEnabled);
};

// The thread priorities the dialog offers, in its list order, with their values.
struct ThreadPriority {
  const char* name;
  int value;
};
inline constexpr ThreadPriority kThreadPriorities[] = {
    {"Time critical", 15}, {"Highest", 2}, {"Above Normal", 1}, {"Normal", 0}, {"Below Normal", -1}, {"Lowest", -2}};
// The value of a listed name (any other text gives 0), and the name of a value ("Normal" when
// it is none of the list's).
int ThreadPriorityFromName(const std::string& name);
std::string ThreadPriorityName(int value);
// The niceness a worker thread of that priority asks for (only a privileged process may raise
// its threads above normal; that wish is then left unmet).
int ThreadPriorityNiceness(int value);

// The time-out text: the message to show, or nothing with the value in `value`.
std::optional<std::string> CheckQueryTimeout(const std::string& text, int& value);
// A separator with a blank, tab or line end is refused; an empty one is accepted.
std::optional<std::string> CheckCurrentBatchSeparator(const std::string& text);

// The statement that sets quoted identifiers on a server of the Transact-SQL family.
std::string QuotedIdentifierStatement(bool on);

// The question asked before a priority other than "Normal" is taken.
inline constexpr const char* kThreadPriorityWarning =
    "Warning: Changing the query execution thread priority class may cause undesired results including system "
    "instability. Are you sure you want to change the priority class?";

}  // namespace kvconn
