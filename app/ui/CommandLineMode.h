#pragma once
// Command-line mode of the application: the checks of app/CommandLine.h with their messages,
// the usage dialog, the log of an unattended run and the query windows it opens.
#include <string>

#include "app/CommandLine.h"

// The usage text after `errorText`, in a task dialog with a link to the readme's section on
// command-line options.
void ShowUsage(const std::string& errorText);

class CMainFrame;
class IQueryWindow;

// Opens a query window for every file of the plan (connected with its connection string) and,
// in an execute run, starts them: the -i run saves its results, each -e window runs its file;
// each window closes itself after its run. The last window opened, or null.
IQueryWindow* RunCommandLineFiles(CMainFrame& main, const CommandLinePlan& plan, bool logOpen);

// The run the command line asked for (empty when there was none) and its log.
const CommandLinePlan& CommandLineRunPlan();
CommandLineLog& CommandLineRunLog();

// Ends the log of the command-line run, if one is open: "// _EOF", then the log takes its file's
// place. A log that could not be written fails the run (exit status 1) and says why on stderr,
// the one channel left to the unattended caller.
void FinishCommandLineLog();

// With the variable KV_MESSAGE_TRANSCRIPT set to a file, every message box and task dialog
// of the program appends its text to that file and takes its default answer without being
// shown: an unattended run under a display nobody watches never waits on a dialog.
void InstallMessageTranscriptFromEnvironment();
