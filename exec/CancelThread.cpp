#include "exec/CancelThread.h"

#include "connection/RecordsetEx.h"
#include "exec/QueryRunData.h"

void CancelThreadProc(CancelParams* params) {
  QueryRunData* frame = params->pFrame;
  try {
    if (frame->m_bHasSQLCancel) {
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
