#pragma once
// What the query window needs of the code that gives it a connection and runs its SQL.
// The connection and execution code implement it and hand the window an instance when the
// window connects; a window without one is simply not connected and has nothing to stop.
// Every call is made on the UI thread.

class IQuerySession {
 public:
  virtual ~IQuerySession() = default;

  // Close handling: yes to the cancel question.
  virtual void CancelQueryBatch() = 0;
  // Manual commit with an open transaction that holds work: asks whether to commit first.
  // False when the user cancelled (the window then stays open).
  virtual bool PromptCommitPending() = 0;
  // After a close that the save question cancelled: begin a new transaction where manual
  // commit is in force.
  virtual void ResumeTransactionAfterClose() = 0;

  // Teardown, in this order. Stopping asks the workers to end and waits a short while; a
  // worker still running keeps its own data alive and never touches the window again.
  virtual void StopWorkers() = 0;
  virtual void StopExecTimer() = 0;
  virtual void CloseStatement() = 0;
  // A transaction still open (one that the close prompt did not end) is rolled back, so
  // nothing is left to the driver's disconnect.
  virtual void RollbackOpenTransaction() = 0;
  virtual void CloseConnections() = 0;
  // Teardown while a worker of the window is still running, perhaps inside the driver on the
  // connection (where any other call on it would wait for the worker): the connection is left
  // to that worker's run data without a driver call, and closed when the worker is done. The
  // steps after it find no connection to roll back or close.
  virtual void LeaveConnectionToWorkers() {}
};
