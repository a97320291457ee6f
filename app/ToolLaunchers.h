#pragma once
// The system tools of the Tools menu: for each job the first installed Linux program that
// does it, as an argument vector (never a shell string), or a clear error that names what
// to install.
#include <string>
#include <vector>

namespace kv::tools {

enum class Tool {
  OdbcAdministrator,  // the ODBC data-source administrator
  Services,           // the system's services
  RemoteDesktop,      // a remote desktop client
  TaskScheduler,      // the user's scheduled tasks
  SystemInformation,  // the machine's hardware and software
  CommandPrompt,      // a terminal in the program's folder
};

struct LaunchPlan {
  std::vector<std::string> argv;  // argv[0] is the program's full path
  std::string workingFolder;      // empty: the program's own
};

// The full path of an executable `name` in the folders of `pathList` (":"-separated, as
// PATH); empty when none holds it.
std::string FindProgram(const std::string& name, const std::string& pathList);

// How to start the tool with the programs found on `pathList`; the command prompt starts in
// `programFolder`. False with the text to show when the tool is not installed.
bool PlanToolLaunch(Tool tool, const std::string& pathList, const std::string& programFolder, LaunchPlan& plan,
                    std::string& error);

// The process's PATH (a default system path when it is unset).
std::string ProcessPath();

}  // namespace kv::tools
