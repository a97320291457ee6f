#pragma once
// The current database of a query window: the list the catalog combo offers, the name the
// server reports, the switch to another database (a quoted USE, the connection's current
// catalog, or for PostgreSQL a new connection to the chosen database), and keeping all this
// in step after a batch that may have run USE. The combo's content is kept here as a model
// that the window shows; nothing here shows a window.
#include <string>
#include <string_view>
#include <vector>

#include "connection/ConnectSession.h"

inline constexpr const char* kRefreshCatalogItem = "<Refresh>";
inline constexpr const char* kUnknownDatabase = "<Unknown>";
inline constexpr const char* kCatalogRefreshFailedText = "Error(s) occurred.";
inline constexpr const char* kDatabaseContextFailedText = "Failed to select the database context.";
inline constexpr const char* kDisconnectQuestion =
    "The requested operation will disconnect the current connection. Do you want to continue?";

// The databases by the DBMS's own listing query (MySQL family, Transact-SQL family, Informix,
// PostgreSQL with the database in its string); false when there is none or it gave nothing.
bool ListDatabasesByQuery(CKVDatabase& db, const ConnectionInfo& info, std::vector<std::string>& names);
// The databases by the catalog function (every catalog); false when it gave nothing.
bool ListCatalogs(CKVDatabase& db, std::vector<std::string>& names);

// The connection string with its DATABASE entry set to `name` (quoted as the value needs);
// empty when the string has no DATABASE entry to change.
std::string ConnectStringForDatabase(std::string_view connect, std::string_view name);

// The catalog combo: database names, then "<Refresh>"; no item selected is shown blank.
struct CatalogComboModel {
  std::vector<std::string> items;
  int selected = -1;
  bool enabled = false;

  // The index of the item with this text, letter case ignored; -1 when there is none.
  int Find(std::string_view text) const;
  // Selects the item with this text; without one, the combo shows no selection.
  bool Select(std::string_view text);
  std::string SelectedText() const;
};

// What a database switch needs of its window.
class IDatabaseContextHost {
 public:
  virtual ~IDatabaseContextHost() = default;
  // The question before a switch closes the connection, asked only while the main frame's
  // "Display Disconnect Prompt" setting is on; true to go on.
  virtual bool ConfirmDisconnect(const std::string& text) = 0;
  // The commit question (false: cancelled).
  virtual bool PromptCommitPending() = 0;
  // The window's work stopped and its connections closed, the window kept.
  virtual void ShutdownForDisconnect() = 0;
  // A new connect of the window with this string and initial database; the connect reports
  // its own failures.
  virtual bool Connect(const std::string& connect, const std::string& initialDatabase) = 0;
  // After a failed switch by reconnect: the window is disconnected the usual way.
  virtual void Disconnect() = 0;
  virtual void UpdateConnectionCount() = 0;
  // m_strDatabase changed: the window rebuilds its explorer and its title.
  virtual void DatabaseChanged() = 0;
  // The combo's model changed.
  virtual void CatalogComboChanged() = 0;
  virtual void SetCatalogReconnectRunning(bool running) = 0;
  virtual void SetMainStatusText(const std::string& text) = 0;
};

class DatabaseContext {
 public:
  DatabaseContext(ConnectSession& session, IDatabaseContextHost& host) : m_session(session), m_host(host) {}

  // Fills the combo from the server; with requireDatabase a server that names no current
  // database leaves it off. True when the combo is filled and usable.
  bool FillCatalogCombo(bool requireDatabase);
  // Only "<Refresh>" left.
  void ResetCatalogCombo();
  // The user chose an item: "<Refresh>" refills, another database is switched to. Empty on
  // success, else the text to show in a stop box (the previous database is selected again).
  std::string SelectCatalog(const std::string& text);
  // The open list was dismissed: the stored database is selected again.
  void CancelSelection();
  // The quoted USE and the current catalog; throws on failure.
  void UseDatabase(const std::string& name);
  // For PostgreSQL whose string names the database: reconnects to `name`. False when the
  // user declined or the connect failed; `error` says why when nothing else did.
  bool SwitchDatabaseByReconnect(const std::string& name, std::string& error);
  // After a batch that may have changed the database. False (with the completion's error
  // text) when the new database cannot be shown.
  bool SyncCatalogAfterBatch(std::string& error);
  // After a batch of a run (before the next one starts, and at the run's end with the run's
  // text): the window follows the database the SQL may have moved it to. Where the DBMS
  // changes databases only by its own statement (USE; DATABASE on Informix) the SQL is looked
  // at first; other servers are asked. Also after a failed batch: it may have switched before
  // it failed. False with the completion's error text when the new database cannot be shown.
  bool FollowDatabaseAfterBatch(std::string_view sql, std::string& error);
  // Disconnect: the selected text is kept for the next reconnect, the combo emptied and the
  // bar taken out of use. Returns the kept text.
  std::string ReleaseForDisconnect();

  CatalogComboModel m_combo;
  std::string m_strDatabase;

 private:
  void RestoreSelection();

  ConnectSession& m_session;
  IDatabaseContextHost& m_host;
};
