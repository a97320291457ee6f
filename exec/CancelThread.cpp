#include "exec/CancelThread.h"

#include "exec/QueryRunData.h"

void CancelThreadProc(CancelParams* params) {
  QueryRunData* frame = params->pFrame;
  // Only a call that executes is cancelled in the driver. While rows are fetched the worker
  // stops at the canceled flag between two rows and closes the statement itself: some drivers
  // close the statement inside SQLCancel when no call runs on it, which must never happen
  // beside the worker's next fetch.
  frame->CancelRunningCall(frame->m_bHasSQLCancel);
  frame->Host().PostCancelDone();
}

bool StartCancelThread(QueryRunData& data) {
  CancelParams* params = &data.m_cancelParams;
  return data.StartThread([params] { CancelThreadProc(params); });
}
