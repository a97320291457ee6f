#pragma once
// The window-side steps of an execute-and-save run and of an unattended command-line run that
// need no window: taking the export settings into the run, deciding whether the run's saved
// files are published, and the summary an unattended run writes to the log when it ends.
#include <string>

#include "exec/ExecBlocks.h"

class QueryRunData;

// Switches the run data into an execute-and-save run with the seven settings of `choices`
// (format, path, qualifier, delimiter, column names, the two publish flags): no file saved
// yet, nothing remembered for publishing, text mode on. Returns true when text mode had to be
// switched on for it (the end of the run switches it back).
bool SetExportOptions(QueryRunData& data, const ExportOptions& choices);

// True when the publisher is to start: an execute-and-save run that ends here (no further
// batch) without error, cancel or memory stop, and with a remembered last file of the format
// to publish.
bool ShouldPublishSavedFiles(const QueryRunData& data, bool hadError, bool continues,
                             bool memoryStopShown);

// The status text of a run that publishes, naming the file the user will open: the workbook
// of the run's last delimited file, or its last HTML file.
std::string PublishingStatusText(const ExportOptions& options);

// The three log entries of an unattended run's end: "[" + document + "]\n" + status + "\n\n" +
// output + "\n\n"; status + " | " + autocommit pane + "* | " + execution time + " | " +
// caption + "\n\n"; "*" + connection summary + "\n\n". Every "\r" of the output becomes "\n".
std::string FormatRunSummary(const std::string& documentPath, const std::string& statusText,
                             const std::string& output, const std::string& autocommitPane,
                             const std::string& execTime, const std::string& caption,
                             const std::string& connectionSummary);
