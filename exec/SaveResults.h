#pragma once
// Execute and Save As: the writers of one result set of the window's statement into a
// delimited-text or HTML file, and the source that reads the statement for them.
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
// canceled (the file is then deleted). A file that cannot be created raises ExportFileError,
// except that in a run appending start times, for its first file, when a file of that name
// exists, the name is made unique and tried once more (options.strPath then becomes it).
// options.nColumns, options.nLines and the run's numeric columns are updated.
bool ExportRecordsetToText(ExportOptions& options, std::string& path);
bool ExportRecordsetToHtml(ExportOptions& options, std::string& path);
