#include "exec/SaveResults.h"

#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

#include "connection/RecordsetEx.h"
#include "exec/ExecBlocks.h"
#include "exec/OutputFileNames.h"
#include "exec/QueryRunData.h"

// --- the source

RecordsetExportSource::RecordsetExportSource(CRecordsetEx& recordset, const QueryRunData* run)
    : m_rs(recordset), m_run(run) {}

int RecordsetExportSource::ColumnCount() { return std::max<int>(0, m_rs.GetODBCFieldCount()); }

void RecordsetExportSource::DescribeColumn(int column, std::string& name, int& sqlType) {
  CODBCFieldInfo info;
  m_rs.GetODBCFieldInfo(static_cast<short>(column), info);
  name = info.m_strName;
  sqlType = info.m_nSQLType;
}

bool RecordsetExportSource::IsEOF() { return m_rs.IsEOF(); }

void RecordsetExportSource::GetValue(int column, std::string& value) {
  m_rs.GetFieldValue(static_cast<short>(column), value);
}

void RecordsetExportSource::MoveNext() { m_rs.MoveNext(); }

bool RecordsetExportSource::IsCanceled() {
  return m_run != nullptr && m_run->m_bCanceled.load();
}

// --- the writers

namespace {

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Creates the file, with the one retry under a unique name that a time-stamped run allows.
void OpenExportFile(ExportOptions& options, std::string& path, ExportFile& file) {
  QueryRunData* run = options.pFrame;
  int err = file.Open(path);
  if (err == 0) return;
  bool firstSet = false, appendStart = false;
  if (run != nullptr) {
    QueryRunData::Guard guard(run->m_lock);
    firstSet = run->m_nResultSetsSaved == 0;
    appendStart = run->m_bAppendStartTime;
  }
  if (appendStart && firstSet && FileExists(path)) {
    std::string unique = path;
    MakeUniqueOutputFileName(-1, unique);
    if (file.Open(unique) == 0) {
      path = unique;
      if (run != nullptr) {
        QueryRunData::Guard guard(run->m_lock);
        options.strPath = unique;
      } else {
        options.strPath = unique;
      }
      return;
    }
  }
  throw ExportFileError(path, err);
}

std::shared_ptr<CRecordsetEx> StatementOf(ExportOptions& options) {
  if (options.pFrame == nullptr) throw std::runtime_error("The query window is not connected.");
  std::shared_ptr<CRecordsetEx> rs = options.pFrame->CurrentStatement();
  if (!rs) throw std::runtime_error("The query window is not connected.");
  return rs;
}

// Runs a writer on an open file: closes it when written whole, deletes it when canceled; an
// exception of the writer leaves the partial file closed on disk for the caller to report.
template <class Write>
bool Finish(ExportFile& file, Write&& write) {
  bool whole = false;
  try {
    whole = write();
  } catch (...) {
    try {
      file.Close();
    } catch (...) {
    }
    throw;
  }
  if (!whole) {
    file.Discard();
    return false;
  }
  file.Close();
  return true;
}

}  // namespace

bool ExportRecordsetToText(ExportOptions& options, std::string& path) {
  std::shared_ptr<CRecordsetEx> rs = StatementOf(options);
  ExportFile file;
  OpenExportFile(options, path, file);
  RecordsetExportSource source(*rs, options.pFrame);
  DelimitedTextSettings settings;
  settings.qualifier = options.strQualifier;
  settings.delimiter = options.strDelimiter;
  settings.columnNames = options.bColumnNames;
  settings.publishExcel = options.bPublishExcel;
  ExportCounts counts;
  const bool whole = Finish(file, [&] {
    struct Publish {  // numeric columns and counts reach the options whatever happens
      ExportOptions& o;
      ExportCounts& c;
      ~Publish() {
        o.nColumns = c.columns;
        o.nLines = c.lines;
        if (o.pFrame != nullptr) {
          QueryRunData::Guard guard(o.pFrame->m_lock);
          o.pFrame->m_numericColumns = c.numericColumns;
        }
      }
    } publish{options, counts};
    return WriteDelimitedText(source, settings, file, counts);
  });
  return whole;
}

bool ExportRecordsetToHtml(ExportOptions& options, std::string& path) {
  std::shared_ptr<CRecordsetEx> rs = StatementOf(options);
  ExportFile file;
  OpenExportFile(options, path, file);
  RecordsetExportSource source(*rs, options.pFrame);
  ExportCounts counts;
  const bool whole = Finish(file, [&] {
    const bool ok = WriteHtmlTable(source, file, counts);
    options.nColumns = counts.columns;
    return ok;
  });
  return whole;
}
