/*
 * Saves the result sets of one executed batch to files and can then hand the last file to a
 * desktop program. SaveResultsThread opens the batch and SaveResultSets steps through its results;
 * a set with columns goes through SaveResultSetToFile, which settles the name, to a writer that
 * pulls rows from a RecordsetExportSource into an ExportFile. The last path, the column count and
 * the numeric columns stay in the options and the run data as input for PublishResultsThread, so
 * publishing has to follow the save. The saved-set counter and the numeric columns are accessed
 * under m_lock, while cancellation is polled between steps.
 */
#include "exec/SaveResults.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "connection/RecordsetEx.h"
#include "common/ErrorText.h"
#include "common/LinkOpener.h"
#include "common/StringHelpers.h"
#include "exec/ErrorTags.h"
#include "exec/ExcelPublisher.h"
#include "exec/ExecBlocks.h"
#include "exec/OutputFileNames.h"
#include "exec/QueryRunData.h"
#include "exec/WorkerSupport.h"
#include "platform/shell/ShellLaunch.h"
#include "platform/spreadsheet/XlsxWorkbook.h"

// --- the source

RecordsetExportSource::RecordsetExportSource(CRecordsetEx& recordset, const QueryRunData* run)
    : m_rs(recordset), m_run(run) {}

// A negative field count is reported as 0, so a result without columns simply looks empty.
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

// A source built with a null run can't be canceled.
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
  // Kept from the first attempt: if the retry fails too, the exception carries the original path,
  // error code and text.
  const std::string detail = file.OpenFailure();
  bool firstSet = false, appendStart = false;
  if (run != nullptr) {
    QueryRunData::Guard guard(run->m_lock);
    firstSet = run->m_nResultSetsSaved == 0;
    appendStart = run->m_bAppendStartTime;
  }
  // Only a file already in the way earns the retry. A missing folder, for example, fails
  // FileExists and goes straight to the exception, and later sets already have names made unique
  // by SaveResultSetToFile.
  if (appendStart && firstSet && FileExists(path)) {
    std::string unique = path;
    MakeUniqueOutputFileName(-1, unique);
    if (file.Open(unique) == 0) {
      // This is the caller's string, so the "Saved" line and the path remembered for publishing
      // name the file really written. options.strPath follows because later sets derive their
      // names from it.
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
  throw ExportFileError(path, err, detail);
}

// The returned shared_ptr keeps the recordset alive during the export, even if the run drops its
// own reference meanwhile.
std::shared_ptr<CRecordsetEx> StatementOf(ExportOptions& options) {
  if (options.pFrame == nullptr) throw std::runtime_error("The query window is not connected.");
  std::shared_ptr<CRecordsetEx> rs = options.pFrame->CurrentStatement();
  if (!rs) throw std::runtime_error("The query window is not connected.");
  return rs;
}

// Runs a writer on an open file: stores it when written whole, and drops it when canceled or
// when the writer fails, so that the file the name had before stays as it was.
template <class Write>
bool Finish(ExportFile& file, Write&& write) {
  bool whole = false;
  try {
    whole = write();
  } catch (...) {
    file.Discard();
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
  // Fetched before the file is opened, so a window without a statement throws before the target
  // path is touched.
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
      // Runs on return, cancel and exception alike, and before Finish closes or discards the file.
      // PublishResultsThread later takes nColumns and m_numericColumns from here to build the
      // workbook.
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
    // Set only when the writer returns; an exception leaves the earlier value. nLines and the
    // numeric columns are not touched for HTML.
    options.nColumns = counts.columns;
    return ok;
  });
  return whole;
}

// --- the save run

namespace {

bool Canceled(const QueryRunData* frame) { return frame->m_bCanceled.load(); }

}  // namespace

bool SaveResultSetToFile(ExportOptions& options) {
  QueryRunData* frame = options.pFrame;
  std::string path;
  {
    QueryRunData::Guard guard(frame->m_lock);
    path = options.strPath;
    // With 0 sets saved, the path is used as given or time-stamped, and the stamped form is stored
    // so that later sets build on it. With 2 saved, the third file's name comes from
    // MakeUniqueOutputFileName(2, path) and stays in the local copy, so each numbered name starts
    // from the same base.
    const int saved = frame->m_nResultSetsSaved;
    if (frame->m_bAppendStartTime && saved == 0) {
      MakeTimestampedFileName(path, frame->m_batchStart.local, frame->m_batchStart.milliseconds);
      options.strPath = path;
    } else if (saved > 0) {
      MakeUniqueOutputFileName(saved, path);
    }
  }
  bool saved = false;
  // An unknown format returns false before a file is opened, which also ends the loop in
  // SaveResultSets.
  if (options.nFormat == 1)
    saved = ExportRecordsetToText(options, path);
  else if (options.nFormat == 2)
    saved = ExportRecordsetToHtml(options, path);
  else
    return false;
  if (saved) {
    {
      QueryRunData::Guard guard(frame->m_lock);
      // Counted only once the file is stored, so a canceled or failed set uses up no number.
      ++frame->m_nResultSetsSaved;
      frame->AppendOutput("Saved '" + path + "' successfully.", true);
    }
    // Each saved set overwrites the remembered path, which leaves the run's last file for the
    // publisher.
    if (options.nFormat == 1 && options.bPublishExcel)
      options.strLastTextFile = path;
    else if (options.nFormat == 2 && options.bPublishHtml)
      options.strLastHtmlFile = path;
  }
  return saved;
}

void SaveResultSets(ExportOptions& options) {
  QueryRunData* frame = options.pFrame;
  std::shared_ptr<CRecordsetEx> rs = frame->CurrentStatement();
  if (!rs) return;
  int columns = rs->GetODBCFieldCount();
  // A first result without columns ends the saving here, whereas a later one is only skipped. With
  // multiple result sets on and updates reported as results, UPDATE then SELECT saves nothing, but
  // SELECT, UPDATE, SELECT saves two files.
  if (columns <= 0) WriteRowCountLine(frame, *rs, true);
  if (Canceled(frame) || columns <= 0) return;
  frame->m_bFetching = true;
  if (!SaveResultSetToFile(options)) return;
  auto nextResultSet = [&] {
    // Stays false unless FlushResultSet sets it, so a call that never ran ends the loop.
    bool more = false;
    frame->RunCancellableCall([&] { more = rs->FlushResultSet(); });
    return more;
  };
  while (!Canceled(frame) && frame->m_bMultipleResultSets && nextResultSet()) {
    if (!Canceled(frame)) rs->DescribeColumns();
    columns = rs->GetODBCFieldCount();
    if (columns <= 0) {
      WriteRowCountLine(frame, *rs, true);
      continue;
    }
    if (Canceled(frame)) return;
    // The writers read from the current row on, so a further set must be moved to its first row
    // before it is saved.
    rs->MoveNext();
    if (Canceled(frame)) return;
    if (!SaveResultSetToFile(options)) return;
  }
}

void SaveResultsThread(ExportOptions* options) {
  QueryRunData* frame = options->pFrame;
  int error = 0;
  try {
    frame->CloseStatement();
    if (frame->m_bDbmsFileMaker) ReopenSecondConnection(frame);
    NormalizeBatchLineEnds(options->strBatch);
    frame->m_bFetching = false;
    if (!Canceled(frame)) {
      std::shared_ptr<CRecordsetEx> rs = frame->CurrentStatement();
      if (!rs) throw std::runtime_error(kNotConnectedText);
      if (OpenBatch(frame, *rs, options->strBatch, 0)) SaveResultSets(*options);
    }
  } catch (...) {
    // The exception is not passed as an argument; the function can reach it only while this
    // handler is active.
    ReportWorkerException(frame, options->nBatchStart, error);
  }
  // From here on the steps run after success, cancel and error alike. The statement is closed
  // before the second connection, the reverse of the order in which they were set up.
  WaitForCancelAck(frame);
  frame->CloseStatement();
  if (frame->m_bDbmsFileMaker) CloseSecondConnection(frame);
  try {
    frame->Host().PostSaveBatchDone(error, 0);
  } catch (...) {
  }
}

namespace {

// Waits for the desktop's opener of a published file until it ends or the run is canceled (or
// its window closes): a canceled run leaves the opener to open the file on its own. True when
// the opener opened the file; false with its failure in `error`, or with `canceled` set.
bool AwaitOpener(QueryRunData* frame, std::unique_ptr<kv::shell::StartedOpener> opener,
                 std::string& error, bool& canceled) {
  canceled = false;
  // `error` is left alone here, so the caller throws whatever text the failed start put into that
  // same string.
  if (!opener) return false;
  auto stopped = [frame] { return frame->m_bCanceled.load() || frame->IsClosing(); };
  for (;;) {
    // Asked before the cancel test, so an opener that has already ended reports its own result
    // even if a cancel came in meanwhile.
    if (opener->HasEnded(error)) return error.empty();
    std::unique_lock<std::recursive_mutex> lock(frame->m_lock);
    // The opener's end is noticed only by asking HasEnded again, hence the 100 ms limit; a
    // notification after a cancel or close ends the wait sooner.
    if (!stopped()) frame->m_changed.wait_for(lock, std::chrono::milliseconds(100), stopped);
    if (stopped()) {
      // Released first so that m_lock is not held during the call into the opener.
      lock.unlock();
      opener->LeaveRunning();
      canceled = true;
      return false;
    }
  }
}

}  // namespace

void PublishResultsThread(ExportOptions* options) {
  QueryRunData* frame = options->pFrame;
  int error = 0;
  try {
    bool canceled = false;
    std::string text;
    if (options->bPublishExcel) {
      std::set<int> numeric;
      {
        QueryRunData::Guard guard(frame->m_lock);
        // Copied so that the workbook is written without holding the lock.
        numeric = frame->m_numericColumns;
      }
      if (!WriteWorkbook(options->strLastTextFile, options->bColumnNames, options->strQualifier,
                         options->strDelimiter, numeric, options->nColumns, text))
        throw std::runtime_error(text);
      // The workbook is whole; the wait for the desktop's program to open it is what a cancel
      // ends.
      const std::string workbook = WorkbookPathFor(options->strLastTextFile);
      // Throws only if the run was not canceled beforehand, the opener failed, and no cancel ended
      // the wait. `canceled` must be read after AwaitOpener has set it. A failure text of blanks
      // trims to nothing and is replaced by kUnknownErrorText.
      if (!frame->m_bCanceled.load() &&
          !AwaitOpener(frame, kv::spreadsheet::StartOpeningWorkbook(workbook, text), text, canceled) &&
          !canceled)
        throw std::runtime_error(Trim(text).empty() ? std::string(kUnknownErrorText) : Trim(text));
      // The flag is read again because a cancel may arrive after the opener has ended; the line is
      // then left out.
      if (!canceled && !frame->m_bCanceled.load())
        frame->AppendOutput("Published '" + workbook + "' successfully.", true);
    } else if (options->bPublishHtml) {
      if (!frame->m_bCanceled.load() &&
          !AwaitOpener(frame, StartOpeningLink(kv::shell::FileUrl(options->strLastHtmlFile), text), text,
                       canceled) &&
          !canceled)
        throw std::runtime_error(text.empty() ? std::string(kUnknownErrorText) : text);
      if (!canceled && !frame->m_bCanceled.load())
        frame->AppendOutput("Published '" + options->strLastHtmlFile + "' successfully.", true);
    }
  } catch (...) {
    ReportWorkerException(frame, options->nBatchStart, error);
  }
  WaitForCancelAck(frame);
  // Cleared after success, failure and cancel alike: with the path empty, ShouldPublishSavedFiles
  // returns false and the same file is not published twice.
  if (options->bPublishExcel) {
    options->strLastTextFile.clear();
    {
      QueryRunData::Guard guard(frame->m_lock);
      frame->m_numericColumns.clear();
    }
    options->nColumns = -1;
  } else if (options->bPublishHtml) {
    options->strLastHtmlFile.clear();
  }
  try {
    frame->Host().PostSaveBatchDone(error, -1);
  } catch (...) {
  }
}

bool StartSaveBatchWorker(QueryRunData& data) {
  // The thread keeps a pointer into the run data, which therefore has to outlive it.
  ExportOptions* options = &data.m_exportOptions;
  return data.StartThread([options] { SaveResultsThread(options); });
}

bool StartPublishWorker(QueryRunData& data) {
  ExportOptions* options = &data.m_exportOptions;
  return data.StartThread([options] { PublishResultsThread(options); });
}
