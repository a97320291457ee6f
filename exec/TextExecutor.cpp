/*
 * Runs one batch on a worker thread and turns its outcome into text in m_strTextResults.
 * ExecuteTextBatchThread chooses between syntax check, native SQL, definition request and
 * execution; an executed batch goes to WriteTextResults, which walks the results and writes row
 * counts or, through WriteResultSetText, the values of one column. Text is appended in pieces
 * under m_lock, with the cancel flag tested in between, so a canceled run keeps what was written
 * so far. Cleanup and the final post follow whatever the outcome.
 */
#include "exec/TextExecutor.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <new>
#include <stdexcept>

#include "common/ConnectString.h"
#include "common/ErrorText.h"
#include "common/StringHelpers.h"
#include "connection/KVDBException.h"
#include "connection/KVDatabase.h"
#include "connection/RecordsetEx.h"
#include "exec/ErrorTags.h"
#include "exec/GridExecutor.h"
#include "exec/QueryRunData.h"
#include "exec/WorkerSupport.h"

namespace {

using Guard = QueryRunData::Guard;

bool Canceled(const QueryRunData* frame) { return frame->m_bCanceled.load(); }

// The 0-based column written for a result set.
int ChooseOutputColumn(QueryRunData* frame, CRecordsetEx& rs, int columns, bool firstSet,
                       std::string& name) {
  name.clear();
  if (!frame->m_bDbmsMySql) {
    CODBCFieldInfo info;
    rs.GetODBCFieldInfo(0, info);
    name = info.m_strName;
    return 0;
  }
  // On MySQL, sets after the first use their last column; the configured column and the search for
  // a definition column apply to the first set alone.
  if (!firstSet) {
    CODBCFieldInfo info;
    rs.GetODBCFieldInfo(static_cast<short>(columns - 1), info);
    name = info.m_strName;
    return columns - 1;
  }
  std::string named;
  {
    Guard guard(frame->m_lock);
    named = frame->m_strTextOutputColumn;
  }
  if (!named.empty()) {
    // Looked up by its exact name; the header stays empty.
    for (int c = 0; c < columns; ++c) {
      CODBCFieldInfo info;
      rs.GetODBCFieldInfo(static_cast<short>(c), info);
      // `name` is still empty here, which makes WriteResultSetText leave out header and underline.
      if (info.m_strName == named) return c;
    }
    // Built like a driver error, with 42S22, the ODBC state for a column not found, so it travels
    // the same path as errors from the database.
    CDBException e(SQL_ERROR);
    e.m_strError = "Column '" + named + "' is not in the result.";
    e.m_strStateNativeOrigin = "State:42S22,Native:0,Origin:";
    throw e;
  }
  // SHOW CREATE TABLE, for example, returns "Table" and "Create Table", so index 1 is chosen and
  // the definition is written instead of the table's name.
  for (int c = 0; c < columns; ++c) {
    CODBCFieldInfo info;
    rs.GetODBCFieldInfo(static_cast<short>(c), info);
    if (info.m_strName.empty()) continue;
    for (const char* wanted : {"Create Table", "Create View", "Create Function", "Create Procedure"}) {
      if (EqualsNoCase(info.m_strName, wanted)) {
        name = info.m_strName;
        return c;
      }
    }
  }
  CODBCFieldInfo info;
  rs.GetODBCFieldInfo(0, info);
  name = info.m_strName;
  return 0;
}

// Header and values of one result set with columns.
void WriteResultSetText(QueryRunData* frame, CRecordsetEx& rs, int columns, bool firstSet) {
  frame->m_bFetching = true;
  std::string name;
  const int column = ChooseOutputColumn(frame, rs, columns, firstSet, name);
  {
    Guard guard(frame->m_lock);
    std::string& text = frame->m_strTextResults;
    if (!text.empty() && !Canceled(frame)) text += "\n\n";
    text += name;
    if (!Canceled(frame) && !name.empty()) {
      text += "\n";
      // The length comes from CountChars, not from the byte count, which is larger once a name has
      // multi-byte characters.
      text += std::string(static_cast<std::size_t>(CountChars(name)), '-');
    }
  }
  // The line break after the underline is added only when a row follows. A single column "Text"
  // with one row "abc" gives "Text\n----\nabc"; without rows the text ends at the dashes.
  if (!Canceled(frame) && !rs.IsEOF() && !name.empty()) {
    Guard guard(frame->m_lock);
    frame->m_strTextResults += "\n";
  }
  std::string value;
  while (!Canceled(frame) && !rs.IsEOF()) {
    value.clear();
    try {
      rs.GetFieldValue(static_cast<short>(column), value);
    } catch (const CDBException& e) {
      if (IsEmptyNoDataException(&e, value)) throw;
    }
    // Values of a single-column set are joined as they are, so a definition split over rows comes
    // out whole: "CREATE " and "VIEW v" give "CREATE VIEW v". In wider sets each value ends its
    // own line.
    if (columns > 1) value += "\n";
    {
      Guard guard(frame->m_lock);
      frame->m_strTextResults += value;
    }
    if (!Canceled(frame)) rs.MoveNext();
  }
}

// Every result set of the opened batch.
void WriteTextResults(QueryRunData* frame, CRecordsetEx& rs) {
  bool firstSet = true;
  int columns = rs.GetODBCFieldCount();
  for (;;) {
    if (columns <= 0) {
      WriteRowCountLine(frame, rs, true);
    } else {
      WriteResultSetText(frame, rs, columns, firstSet);
    }
    bool more = false;
    // The order matters: the statement advances only if the run is not canceled and multiple
    // result sets are on.
    if (Canceled(frame) || !frame->m_bMultipleResultSets ||
        !frame->RunCancellableCall([&] { more = rs.FlushResultSet(); }) || !more)
      break;
    if (!Canceled(frame)) rs.DescribeColumns();
    columns = rs.GetODBCFieldCount();
    if (columns > 0 && !Canceled(frame)) rs.MoveNext();
    // Cleared after a row count too, so on MySQL a set that follows a result without columns is
    // already treated as a later one.
    firstSet = false;
  }
}

}  // namespace

void ParseDefinitionRequest(const std::string& batch, std::string& objectName, bool& view) {
  // "v1 // Using ADOX::Views" gives the name "v1" and view true; with "Procedures" view is false.
  // Without " //" the whole batch is the name.
  const std::size_t cut = batch.find(" //");
  objectName = cut == std::string::npos ? batch : batch.substr(0, cut);
  const int marker = FindNoCase(batch, " // Using ADOX::");
  view = marker >= 0 &&
         FindNoCase(batch, " // Using ADOX::Views") == marker;
}

void ExecuteTextBatchThread(QueryContext* ctx) {
  QueryRunData* frame = ctx->pFrame;
  int error = 0;
  bool parseOnlySet = false;
  // Computed once, so the closing at the start and the one at the end agree even if a flag changes
  // meanwhile.
  const bool keepStatement =
      ctx->bNativeSql || ctx->bAdoxDefinition.load() || frame->m_bUseSetParseOnly;

  try {
    if (!keepStatement) frame->CloseStatement();
    if (frame->m_bDbmsFileMaker) ReopenSecondConnection(frame);
    NormalizeBatchLineEnds(ctx->strBatch);

    if (!Canceled(frame)) {
      if (ctx->bParseOnly) {
        CheckBatchSyntax(frame, ctx->strBatch, parseOnlySet);
      } else if (ctx->bNativeSql) {
        CKVDatabase* db = frame->m_pDatabase.load();
        if (db == nullptr) throw std::runtime_error(kNotConnectedText);
        std::string native;
        if (db->GetNativeSql(ctx->strBatch, native)) {
          Guard guard(frame->m_lock);
          std::string& text = frame->m_strTextResults;
          if (!text.empty() && text.back() == '>' && !frame->m_errorBatches.empty()) text += "\n\n";
          text += native;
          if (!frame->m_strBatchSeparator.empty()) text += "\n" + frame->m_strBatchSeparator + "\n";
        }
      } else if (ctx->bAdoxDefinition.load()) {
        throw std::runtime_error(kDefinitionsUnavailableText);
      } else {
        frame->m_bFetching = false;
        std::shared_ptr<CRecordsetEx> rs = frame->CurrentStatement();
        if (!rs) throw std::runtime_error(kNotConnectedText);
        if (OpenBatch(frame, *rs, ctx->strBatch, 0) && !Canceled(frame)) WriteTextResults(frame, *rs);
      }
    }
  } catch (...) {
    ReportWorkerException(frame, ctx->nBatchStart, error);
  }

  // Done outside the try, so parse-only mode also ends when the check threw after switching it on;
  // otherwise later batches on that connection would be parsed but not run.
  if (parseOnlySet) EndParseOnly(frame);
  WaitForCancelAck(frame);
  if (!keepStatement) frame->CloseStatement();
  if (frame->m_bDbmsFileMaker) CloseSecondConnection(frame);
  try {
    frame->Host().PostTextBatchDone(error);
  } catch (...) {
  }
}

bool StartTextBatchWorker(QueryRunData& data) {
  // Points into the run data, which must stay alive until the thread ends.
  QueryContext* ctx = &data.m_queryContext;
  return data.StartThread([ctx] { ExecuteTextBatchThread(ctx); });
}
