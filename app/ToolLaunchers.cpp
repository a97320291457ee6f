/*
 * Turns a requested tool into an argument vector by looking for installed programs in a folder
 * list, and starts nothing itself. PlanToolLaunch clears the plan and picks a route: programs with
 * their own window go through FirstOf, console programs through InTerminal, which needs both the
 * program and a terminal to host it. Both routes rest on FindProgram, so what ends up as argv[0]
 * is a full path. A route that fails fills the error text and leaves the plan empty.
 */
#include "app/ToolLaunchers.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::tools {

namespace {

// A terminal and the option after which it takes a program and its arguments.
struct Terminal {
  // A bare name: FindProgram refuses one with a slash in it.
  const char* name;
  // Becomes an argument of its own, between the terminal and the program it runs.
  const char* runOption;
};

// The desktop's chosen terminal first, then common ones.
constexpr Terminal kTerminals[] = {
    {"x-terminal-emulator", "-e"}, {"gnome-terminal", "--"}, {"konsole", "-e"},
    {"xfce4-terminal", "-x"},      {"xterm", "-e"},
};

const char* const kNoTerminal = "No terminal program is installed. Install the package \"xterm\".";

// Table order is preference order. On false, `path` is empty and `runOption` is untouched.
bool FindTerminal(const std::string& pathList, std::string& path, std::string& runOption) {
  for (const Terminal& t : kTerminals) {
    path = FindProgram(t.name, pathList);
    if (!path.empty()) {
      runOption = t.runOption;
      return true;
    }
  }
  return false;
}

// A terminal that runs a console program (found on the path) with its arguments.
bool InTerminal(const std::string& pathList, const std::string& program, std::vector<std::string> args,
                const std::string& missing, LaunchPlan& plan, std::string& error) {
  // The program is looked up before the terminal, so when both are absent the error names the
  // program the user asked for.
  std::string programPath = FindProgram(program, pathList);
  if (programPath.empty()) {
    error = missing;
    return false;
  }
  std::string terminal, runOption;
  if (!FindTerminal(pathList, terminal, runOption)) {
    error = kNoTerminal;
    return false;
  }
  // With xterm and crontab this gives {"/usr/bin/xterm", "-e", "/usr/bin/crontab", "-e"}: the
  // first "-e" belongs to the terminal, the second to crontab.
  plan.argv = {terminal, runOption, programPath};
  plan.argv.insert(plan.argv.end(), args.begin(), args.end());
  return true;
}

// The first of the programs that is installed, started without arguments.
bool FirstOf(const std::string& pathList, std::initializer_list<const char*> names, const std::string& missing,
             LaunchPlan& plan, std::string& error) {
  for (const char* name : names) {
    std::string path = FindProgram(name, pathList);
    if (!path.empty()) {
      plan.argv = {path};
      return true;
    }
  }
  error = missing;
  return false;
}

}  // namespace

// The first folder that holds a match wins, as in a shell's search. A name with a slash is refused
// because joining it to a folder could lead out of that folder.
std::string FindProgram(const std::string& name, const std::string& pathList) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  std::size_t start = 0;
  // The last entry has no colon after it: `end` becomes the size and `start` then size + 1, which
  // ends the loop. An empty list gives one empty entry, which is skipped.
  while (start <= pathList.size()) {
    std::size_t end = pathList.find(':', start);
    if (end == std::string::npos) end = pathList.size();
    std::string folder = pathList.substr(start, end - start);
    // Only absolute folders: an empty or relative entry would search the current folder.
    if (!folder.empty() && folder[0] == '/') {
      std::string candidate = folder + "/" + name;
      struct stat st {};
      // Folders usually carry the execute permission too, so the regular-file test is needed
      // beside access(). stat() follows links, so a link to a program counts.
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    start = end + 1;
  }
  return {};
}

// Only an unset variable gets the default; one set to an empty text is returned empty, and
// FindProgram then finds nothing.
std::string ProcessPath() {
  const char* path = std::getenv("PATH");
  return path ? path : "/usr/local/bin:/usr/bin:/bin";
}

bool PlanToolLaunch(Tool tool, const std::string& pathList, const std::string& programFolder, LaunchPlan& plan,
                    std::string& error) {
  plan = {};
  error.clear();
  switch (tool) {
    case Tool::OdbcAdministrator:
      return FirstOf(pathList, {"ODBCManageDataSourcesQ5", "ODBCManageDataSourcesQ4", "iodbcadm-gtk"},
                     "No ODBC data source administrator is installed. Install the package \"iodbc\" "
                     "(its administrator is iodbcadm-gtk).",
                     plan, error);
    case Tool::Services:
      return InTerminal(pathList, "systemctl", {"list-units", "--type=service", "--all"},
                        "The services are listed by systemctl, which is not installed. Install the package "
                        "\"systemd\".",
                        plan, error);
    case Tool::RemoteDesktop:
      return FirstOf(pathList, {"remmina", "krdc", "vinagre"},
                     "No remote desktop client is installed. Install the package \"remmina\".", plan, error);
    case Tool::TaskScheduler:
      return InTerminal(pathList, "crontab", {"-e"},
                        "Scheduled tasks are edited with crontab, which is not installed. Install the package "
                        "\"cron\".",
                        plan, error);
    case Tool::SystemInformation:
      return FirstOf(pathList, {"hardinfo", "kinfocenter"},
                     "No system information tool is installed. Install the package \"hardinfo\".", plan, error);
    case Tool::CommandPrompt: {
      // The terminal opens with its own shell, so the run option is fetched but not used.
      std::string terminal, runOption;
      if (!FindTerminal(pathList, terminal, runOption)) {
        error = kNoTerminal;
        return false;
      }
      plan.argv = {terminal};
      plan.workingFolder = programFolder;
      return true;
    }
  }
  // Reached only by a value that is none of the enumerators, as each case above returns.
  error = "An unknown error has occurred.";
  return false;
}

}  // namespace kv::tools
