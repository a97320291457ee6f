#pragma once
// Execute and Save As: the save worker of one batch, which writes every result set with
// columns of the batch into its own delimited-text or HTML file (the run's first set under the
// given name, later ones numbered and made unique), the writers of one result set, and the
// publisher that, after an error-free run, turns the last delimited file into a workbook or
// opens the last HTML file in the browser. Row counts, "Saved" and "Published" lines and
// tagged errors go into the window's text results.
#include <string>

#include "exec/ExportFormats.h"

class CRecordsetEx;
class QueryRunData;
struct ExportOptions;

// The current result set of a statement, read forward from its current row; the run's cancel
// flag ends the writers.
class RecordsetExportSource : public IExportSource {
 public:
  RecordsetExportSource(CRecordsetEx& recordset, const QueryRunData* run);
  int ColumnCount() override;
  void DescribeColumn(int column, std::string& name, int& sqlType) override;
  bool IsEOF() override;
  void GetValue(int column, std::string& value) override;
  void MoveNext() override;
  bool IsCanceled() override;

 private:
  CRecordsetEx& m_rs;
  const QueryRunData* m_run;
};

// Write the current result set of the window's statement (options.pFrame) to `path` as
// delimited text / an HTML page. True when the file was written whole; false when the run was
// canceled. A canceled or failed set leaves the file of that name as it was (none, or the old
// one) and nothing else. A file that cannot be created or written raises ExportFileError,
// except that in a run appending start times, for its first file, when a file of that name
// exists, the name is made unique and tried once more (options.strPath then becomes it).
// options.nColumns, options.nLines and the run's numeric columns are updated.
bool ExportRecordsetToText(ExportOptions& options, std::string& path);
bool ExportRecordsetToHtml(ExportOptions& options, std::string& path);

// The body of the save worker for the run data's ExportOptions; posts WM_SAVEBATCHDONE with the
// batch's error flag and lParam 0 as its last act.
void SaveResultsThread(ExportOptions* options);
// Every result set of the opened batch: a first result without columns saves nothing.
void SaveResultSets(ExportOptions& options);
// Names, writes and counts the current result set's file; true when saved.
bool SaveResultSetToFile(ExportOptions& options);
// The publisher of a save run; posts WM_SAVEBATCHDONE with its error flag and lParam -1.
void PublishResultsThread(ExportOptions* options);

// Start the workers on threads of their own; false when the thread could not be created.
bool StartSaveBatchWorker(QueryRunData& data);
bool StartPublishWorker(QueryRunData& data);
