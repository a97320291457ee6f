/*
 * These helpers serve a worker around one batch: line ends are unified, the second connection is
 * reopened, the batch is opened or its syntax checked, and afterwards a row count or the exception
 * that ended it goes into the text results. OpenQuery, Prepare and the parse-only ExecuteSQL run
 * through RunCancellableCall, so a cancel can reach them while they block. What a cancel causes is
 * kept apart from real errors by reading m_bCanceled after the call, and real errors reach the
 * caller through an int set to 1.
 */
#include "exec/WorkerSupport.h"

#include <sql.h>
#include <sqlext.h>

#include <new>
#include <stdexcept>

#include "common/ConnectString.h"
#include "common/ErrorText.h"
#include "common/StringHelpers.h"
#include "connection/KVDBException.h"
#include "connection/KVDatabase.h"
#include "connection/RecordsetEx.h"
#include "exec/ErrorTags.h"
#include "exec/QueryRunData.h"

void NormalizeBatchLineEnds(std::string& text) {
  // Text without '\r' is left as it is, which spares the copy below.
  if (text.find('\r') == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // The '\n' of a pair is skipped because the '\r' has already produced one: "a\r\n\rb"
      // becomes "a\n\nb", two line ends and not three.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  text.swap(out);
}

void ReopenSecondConnection(QueryRunData* frame) {
  try {
    // The statement goes first, since it was made on the connection that is closed next. A close
    // that fails does not stop the open below from being tried.
    frame->SetCurrentStatement(nullptr);
    if (frame->m_database2) SafeCloseDatabase(*frame->m_database2);
  } catch (...) {
  }
  if (!frame->m_database2) frame->m_database2 = std::make_unique<CKVDatabase>();
  const CKVDatabase* db = frame->m_pDatabase.load();
  const std::string connect = StripOdbcPrefix(db != nullptr ? db->GetConnect() : "");
  // With noOdbcDialog an incomplete string fails instead of prompting from a worker thread. When
  // OpenEx returns false, the current statement stays null.
  if (frame->m_database2->OpenEx(connect.c_str(), CDatabase::noOdbcDialog))
    frame->SetCurrentStatement(std::make_shared<CRecordsetEx>(frame->m_database2.get(), frame));
}

void CloseSecondConnection(QueryRunData* frame) noexcept {
  try {
    frame->SetCurrentStatement(nullptr);
    if (frame->m_database2) SafeCloseDatabase(*frame->m_database2);
  } catch (...) {
  }
}

bool OpenBatch(QueryRunData* frame, CRecordsetEx& rs, const std::string& batch, int maxRows) {
  bool opened = false;
  frame->RunCancellableCall([&] { opened = rs.OpenQuery(batch, maxRows); });
  // The flag is read after the call, because the cancel may arrive while OpenQuery is blocked.
  if (!opened && !frame->m_bCanceled.load()) rs.ThrowAllocFailure();
  return opened;
}

void CheckBatchSyntax(QueryRunData* frame, std::string& batch, bool& parseOnlySet) {
  if (frame->m_bUseSetParseOnly) {
    // The caller's own string is changed: positions in it move by 17, the 16 characters of the
    // command and its line end.
    batch = "set parseonly on\n" + batch;
    parseOnlySet = true;
    CKVDatabase* db = frame->m_pDatabase.load();
    if (db == nullptr) throw std::runtime_error(kNotConnectedText);
    frame->RunCancellableCall([&] { db->ExecuteSQL(batch.c_str()); });
  } else {
    std::shared_ptr<CRecordsetEx> rs = frame->CurrentStatement();
    if (!rs) throw std::runtime_error(kNotConnectedText);
    bool prepared = false;
    frame->RunCancellableCall([&] { prepared = rs->Prepare(batch); });
    if (!prepared && !frame->m_bCanceled.load()) rs->ThrowAllocFailure();
  }
}

void EndParseOnly(QueryRunData* frame) noexcept {
  try {
    if (CKVDatabase* db = frame->m_pDatabase.load()) db->ExecuteSQL("set parseonly off");
  } catch (...) {
  }
}

void WriteRowCountLine(QueryRunData* frame, CRecordsetEx& rs, bool toTextResults) {
  if (!frame->m_bHasSQLRowCount || frame->m_bCanceled.load()) return;
  // Starting at -1 means that a failed SQLRowCount which sets nothing writes no line.
  SQLLEN count = -1;
  SQLRowCount(rs.m_hstmt.load(), &count);
  if (count == -1 || frame->m_bCanceled.load()) return;
  char line[64];
  std::snprintf(line, sizeof line, "[%lld row(s) affected]", static_cast<long long>(count));
  frame->AppendOutput(line, toTextResults);
}

void ReportTextError(QueryRunData* frame, std::string text, int batchStart, int& error) {
  error = 1;
  // Held over the empty check, the tagging and the append, so that no other holder of the lock can
  // write in between.
  QueryRunData::Guard guard(frame->m_lock);
  std::string& out = frame->m_strTextResults;
  // The report must get in also after the text has taken all the memory there is (the error
  // may be just that): the text read so far stays in front of it.
  const std::string tail = (out.empty() ? std::string() : std::string("\n\n")) + TagErrorText(text, frame, batchStart);
  AppendWhenMemoryIsShort(out, tail);
}

void ReportWorkerException(QueryRunData* frame, int batchStart, int& error) noexcept {
  try {
    try {
      // Throwing the current exception again lets the handlers below sort it by type, so each
      // worker needs just one catch block.
      throw;
    } catch (const CDBException& e) {
      // The wait comes before the test: the driver may raise its error before the canceled flag is
      // set, and testing at once would report the user's own cancel as an error.
      WaitForCancelAck(frame);
      if (frame->m_bCanceled.load()) return;
      std::string text = e.m_strError, state = e.m_strStateNativeOrigin;
      TidyDBErrorText(text, state);
      if (frame->m_bCancelPending.load() && IsCancelEcho(state)) {
        frame->SetCanceled();
        return;
      }
      ReportTextError(frame, Trim(FormatDBErrorMessage(text, state)), batchStart, error);
    } catch (const std::bad_alloc&) {
      if (!frame->m_bCanceled.load()) ReportTextError(frame, kMemoryExceptionText, batchStart, error);
    } catch (const std::exception& e) {
      if (frame->m_bCanceled.load()) return;
      std::string text = e.what();
      if (text.size() > 520) text.resize(520);
      ReportTextError(frame, text.empty() ? std::string(kUnknownErrorText) : text, batchStart, error);
    } catch (...) {
      if (frame->m_bCanceled.load()) return;
      std::string text = GetErrorText();
      ReportTextError(frame, text.empty() ? std::string(kUnknownErrorText) : text, batchStart, error);
    }
  } catch (...) {
    // Making the report failed too, perhaps for lack of memory. Nothing may leave a noexcept
    // function, but the caller still learns of the error.
    error = 1;
  }
}
