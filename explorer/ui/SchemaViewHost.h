#pragma once
// What the object explorer needs of its query window. The query window implements it; tests
// implement it over a plain editor and a connection of their own.
#include "connection/KVDatabase.h"
#include "connection/ServerCall.h"
#include "explorer/ExplorerConnectionInfo.h"

#include <wx/print.h>

#include <functional>
#include <map>
#include <string>

class wxStyledTextCtrl;
class ISchemaSheetHolder;

class ISchemaViewHost {
 public:
  // The window's connection, null while it has no open connection handle.
  virtual CKVDatabase* GetExplorerDatabase() = 0;
  // Runs body on the window's connection off the UI thread while the window waits for it with
  // the wait window (connection/ServerCall.h): the body gets a connection that shares the
  // window's and must hold what it uses by value. Throws what the body throws, and
  // ServerCallCanceled when the user canceled; when the call did not end, the connection went
  // with it and the window goes on disconnected.
  virtual void CallServer(const std::string& what, std::function<void(CKVDatabase&)> body) {
    CKVDatabase* db = GetExplorerDatabase();
    if (db == nullptr) throw ServerCallCanceled{what, true};
    CallOnConnection(*db, what, std::move(body), nullptr);
  }
  // The same for a body with a result.
  template <class Fn>
  auto CallServerFor(const std::string& what, Fn body) -> std::invoke_result_t<Fn&, CKVDatabase&> {
    using Result = std::invoke_result_t<Fn&, CKVDatabase&>;
    if constexpr (std::is_void_v<Result>) {
      CallServer(what, std::move(body));
    } else {
      auto result = std::make_shared<Result>();
      CallServer(what, [result, body = std::move(body)](CKVDatabase& db) mutable { *result = body(db); });
      return std::move(*result);
    }
  }
  // DBMS flags, quotes and names of the current connection.
  virtual const ExplorerConnectionInfo& GetExplorerConnectionInfo() const = 0;
  // A batch runs in the window; the explorer then reads no catalog.
  virtual bool IsExecuting() const = 0;
  virtual bool IsFindInFilesRunning() const = 0;

  // Esc in the explorer: cancels the running batch (unless a cancel is pending already).
  virtual bool IsCancelPending() const = 0;
  virtual void CancelQueryBatch() = 0;

  // The SQL editor that generated SQL is appended to.
  virtual wxStyledTextCtrl* GetSqlEditor() = 0;
  // The window's batch separator, and a separator for the next run only (the run's completion
  // empties it again).
  virtual std::string GetBatchSeparator() const = 0;
  virtual void SetOneRunBatchSeparator(const std::string& separator) = 0;
  // The window's row limit (prefills the prompt), and a limit for the next run only.
  virtual int GetRowLimit() const = 0;
  virtual void SetOneRunRowLimit(int rows) = 0;
  // Results in text: when on, the explorer switches it off for one run (the run's completion
  // switches it on again).
  virtual bool IsResultsInText() const = 0;
  virtual void SetResultsInTextForOneRun(bool on) = 0;
  // Shows the result pane (with cleared results) when it is hidden.
  virtual bool IsOutputVisible() const = 0;
  virtual void ShowOutputPane() = 0;
  // Before a run: reconnects a disconnected window; false stops the run.
  virtual bool EnsureConnectedForExec(bool ask) = 0;
  // A plain run of the editor's selection.
  virtual void ExecuteQueryBatch() = 0;
  // The save dialog of the format (1 delimited text files, 2 HTML files) with the proposed
  // file name and title; on OK the SQL runs and its result goes to the chosen file.
  virtual void RunExecuteAndSaveAsDialog(const std::string& fileName, const std::string& title, int format,
                                         const std::string& sql) = 0;
  // Pane 0 of the main status bar ("Please wait..." and "").
  virtual void SetMainStatusText(const std::string& text) = 0;

  // For the next run only: the one result column a text run of the MySQL family prints, and
  // a definition request of a file database (read by ADOX, not run as SQL).
  virtual void SetTextOutputColumn(const std::string& column) { (void)column; }
  virtual void SetAdoxDefinitionForOneRun() {}
  // The main frame, which holds the program's one schema property sheet; null when there is
  // none (no sheet can be shown).
  virtual ISchemaSheetHolder* GetSchemaSheetHolder() { return nullptr; }
  // The program's state values (carried by its state file from run to run), where the folder
  // filters of every connection are kept; null keeps them in the explorer only.
  virtual std::map<std::string, std::string>* GetStateValues() { return nullptr; }
  // Settings of the finds of the program: reports of searches that found nothing in a message
  // box (else a beep and the status bar), and the find dialog prefilled from the selection.
  virtual bool DisplayInfoMessages() const { return true; }
  virtual bool PopulateFindWhat() const { return true; }
  // The query window's document title (the header of printed pages).
  virtual std::string GetDocumentTitle() const { return {}; }
  // Print preview of the tree, shown by the window in place of its panes; the window takes
  // the preview (and deletes it when it cannot be shown).
  virtual bool ShowTreePrintPreview(wxPrintPreview* preview) {
    delete preview;
    return false;
  }
  // Some pane of the window is in print preview; the tree is.
  virtual bool IsInPrintPreview() const { return false; }
  virtual bool IsTreeInPrintPreview() const { return false; }
  virtual void ClosePrintPreview() {}
  // Closes the find dialog of the editors and result texts when it is open.
  virtual void CloseTextFindDialog() {}
  // Brings a minimised window back before printing.
  virtual void RestoreWindow() {}

 protected:
  ~ISchemaViewHost() = default;
};
