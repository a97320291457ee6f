#include "exec/CancelThread.h"

#include "connection/RecordsetEx.h"
#include "exec/QueryRunData.h"

void CancelThreadProc(CancelParams* params) {
  QueryRunData* frame = params->pFrame;
  try {
    // Only a statement that is still executing is cancelled in the driver. While its rows
    // are fetched the worker stops at the canceled flag between two rows and closes the
    // statement itself: some drivers close the statement inside SQLCancel when no call is
    // running on it, which must not happen beside the worker's next fetch.
    if (frame->m_bHasSQLCancel && !frame->m_bFetching.load()) {
      // A reference taken under the lock: the worker may replace or close the statement
      // meanwhile, but cannot free it under this call.
      std::shared_ptr<CRecordsetEx> statement = frame->CurrentStatement();
      if (statement && statement->IsOpen()) statement->Cancel();
    }
  } catch (...) {
  }
  frame->SetCanceled();
  frame->Host().PostCancelDone();
}

bool StartCancelThread(QueryRunData& data) {
  CancelParams* params = &data.m_cancelParams;
  return data.StartThread([params] { CancelThreadProc(params); });
}
