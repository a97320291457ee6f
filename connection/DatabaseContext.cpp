/*
 * Keeps three things in step: the database the server reports, m_strDatabase, and the selected
 * item of the combo model. FillCatalogCombo gathers the current name and the list in one server
 * call and then rebuilds the model; SelectCatalog goes the other way, changing the server's
 * database by USE or by a reconnect before the new name is stored. After a batch,
 * FollowDatabaseAfterBatch looks at the SQL first and asks the server only when a switch is
 * possible. m_strDatabase is set before the host's DatabaseChanged and before RestoreSelection,
 * which selects by it, so new code must keep that order.
 */
#include "connection/DatabaseContext.h"

#include <exception>

#include "common/ConnectString.h"
#include "common/ErrorText.h"
#include "common/StringHelpers.h"
#include "connection/CatalogRecordsets.h"

namespace {

constexpr const char* kNoDatabaseInStringText =
    "The connection string names no database, so the database cannot be changed by reconnecting.";
constexpr const char* kNameNotInStringText =
    "The database cannot be changed by reconnecting: its name holds characters that the "
    "connection string cannot carry (\";\", braces, or blanks at either end).";

const char* ListingQuery(const ConnectionInfo& f) {
  if (f.m_bDbmsMySql) return "SHOW DATABASES;";
  if (f.m_bTransactSqlFamily) return "SELECT name FROM master..sysdatabases ORDER BY name";
  if (f.m_bDbmsInformix) return "SELECT name FROM sysmaster:informix.sysdatabases";
  // PostgreSQL has a query only while this flag is set; otherwise the nullptr below makes
  // ListDatabasesByQuery return false and the catalog function is tried.
  if (f.m_bPostgreSqlDatabaseInString)
    return "SELECT datname FROM pg_catalog.pg_database where datallowconn = 't';";
  return nullptr;
}

}  // namespace

bool ListDatabasesByQuery(CKVDatabase& db, const ConnectionInfo& info, std::vector<std::string>& names) {
  names.clear();
  bool opened = false;
  try {
    if (const char* sql = ListingQuery(info)) {
      CRecordsetEx rs(&db, nullptr);
      opened = rs.OpenQuery(sql, 0);
      if (opened && !rs.IsBOF()) {
        while (!rs.IsEOF()) {
          std::string value;
          rs.GetFieldValue(0, value);
          value = Trim(value);
          if (!value.empty()) {
            // A driver that answers with the query text itself has no such listing.
            if (value.find(sql) != std::string::npos) {
              // Emptying the list makes the result false although the query opened, so
              // FillCatalogCombo goes on to ListCatalogs.
              names.clear();
              break;
            }
            names.push_back(value);
          }
          rs.MoveNext();
        }
      }
      rs.Close();
    }
  } catch (...) {
    opened = false;
  }
  return opened && !names.empty();
}

bool ListCatalogs(CKVDatabase& db, std::vector<std::string>& names) {
  names.clear();
  bool opened = false;
  try {
    CDatabases dbs(&db);
    opened = dbs.Open("%");
    if (opened) {
      while (!dbs.IsEOF()) {
        std::string name = Trim(dbs.m_strTableCat);
        if (!name.empty()) names.push_back(name);
        dbs.MoveNext();
      }
      dbs.Close();
    }
  } catch (...) {
    opened = false;
  }
  return opened && !names.empty();
}

std::string ConnectStringForDatabase(std::string_view connect, std::string_view name) {
  // An empty result is the signal on which SwitchDatabaseByReconnect refuses the switch.
  if (!HasConnectStringKey(connect, "DATABASE")) return std::string();
  return SetConnectStringValue(connect, "DATABASE", name);
}

int CatalogComboModel::Find(std::string_view text) const {
  for (size_t i = 0; i < items.size(); ++i)
    if (EqualsNoCase(items[i], text)) return int(i);
  return -1;
}

bool CatalogComboModel::Select(std::string_view text) {
  selected = Find(text);
  return selected >= 0;
}

std::string CatalogComboModel::SelectedText() const {
  return selected >= 0 && selected < int(items.size()) ? items[size_t(selected)] : std::string();
}

bool DatabaseContext::FillCatalogCombo(bool requireDatabase) {
  bool result = false;
  m_combo.items.clear();
  m_combo.selected = -1;
  try {
    // The current database and the list, asked of the server in one call.
    struct Listing {
      ConnectionInfo info;
      DatabaseServerNames names;
      std::string current;
      std::vector<std::string> databases;
      bool listed = false;
    };
    // The server call works on copies held by a shared pointer, so the data lives as long as
    // either side holds it, and the lambda writes to no field of the session.
    auto listing = std::make_shared<Listing>();
    listing->info = m_session.m_info;
    listing->names = m_session.m_names;
    if (m_session.IsOpen())
      m_session.CallServer("Reading the list of databases...", [listing, requireDatabase](CKVDatabase& db) {
        Listing& l = *listing;
        l.current = CurrentDatabaseOn(db, l.info, l.names, true);
        if (requireDatabase && l.current.empty()) return;
        // A server whose listing query gives nothing is not asked for the database by name again.
        l.listed = ListDatabasesByQuery(db, l.info, l.databases);
        if (!l.listed) {
          // This goes back into m_session.m_info below, so from then on SelectCatalog switches by
          // UseDatabase rather than by reconnecting.
          l.info.m_bPostgreSqlDatabaseInString = false;
          l.listed = ListCatalogs(db, l.databases);
        }
      });
    // Asked again because the session may no longer be open after the call; the copies are then
    // dropped.
    if (m_session.IsOpen()) {
      m_session.m_info = listing->info;
      m_session.m_names = listing->names;
    }
    std::string cur = listing->current;
    if (listing->listed) {
      int listed = 0;
      for (const std::string& raw : listing->databases) {
        std::string name = Trim(raw);
        if (name.empty()) continue;
        // Repeats count here although only the first is kept: "Sales" and "SALES" give one item
        // but listed is 2, so the single-name rule below does not apply.
        ++listed;
        if (m_combo.Find(name) < 0) m_combo.items.push_back(name);
      }
      if (cur.empty()) cur = kUnknownDatabase;
      // When the server lists a single name, the current database takes its place, so the
      // selection below is sure to find it.
      if (listed == 1 && !EqualsNoCase(cur, kUnknownDatabase)) m_combo.items = {cur};
      m_combo.items.push_back(kRefreshCatalogItem);
      m_combo.Select(cur);
      if (!EqualsNoCase(m_strDatabase, cur)) {
        m_strDatabase = cur;
        m_host.DatabaseChanged();
      }
      result = true;
    }
  } catch (...) {
  }
  // Reached after an exception too; result is then still false, since it is set last.
  m_combo.enabled = result;
  m_host.CatalogComboChanged();
  return result;
}

void DatabaseContext::ResetCatalogCombo() {
  m_combo.items = {kRefreshCatalogItem};
  m_combo.selected = -1;
  m_host.CatalogComboChanged();
}

void DatabaseContext::RestoreSelection() {
  m_combo.Select(m_strDatabase);
  m_host.CatalogComboChanged();
}

void DatabaseContext::CancelSelection() { RestoreSelection(); }

void DatabaseContext::UseDatabase(const std::string& name) { m_session.UseDatabase(name); }

bool DatabaseContext::SwitchDatabaseByReconnect(const std::string& name, std::string& error) {
  bool result = false;
  // The DATABASE entry is found and set through the tokenizer: letter case of the key does
  // not matter, and a name with ";" or braces cannot add entries of its own.
  // The PostgreSQL driver takes a braced value literally, so a name that needs braces cannot
  // be reached this way; it is refused before the connection is closed.
  const std::string connect = ConnectStringForDatabase(m_session.m_info.m_strConnect, name);
  // Only a name that quoting leaves alone passes: "sales" does, "a;b" comes back braced and is
  // refused. A user who declines a question gets false with error left untouched.
  if (connect.empty()) {
    error = kNoDatabaseInStringText;
  } else if (QuoteConnectStringValue(name) != name) {
    error = kNameNotInStringText;
  } else if (m_host.ConfirmDisconnect(kDisconnectQuestion) && m_host.PromptCommitPending()) {
    m_host.ShutdownForDisconnect();
    result = m_host.Connect(connect, name);
    // The old connection was already closed by the shutdown above, so a failed connect ends in a
    // full disconnect; there is nothing to go back to.
    if (!result) m_host.Disconnect();
    m_host.UpdateConnectionCount();
  }
  if (!result) RestoreSelection();
  return result;
}

std::string DatabaseContext::SelectCatalog(const std::string& text) {
  const bool byReconnect = m_session.m_info.m_bPostgreSqlDatabaseInString;
  if (byReconnect)
    m_host.SetCatalogReconnectRunning(true);
  else
    m_host.SetMainStatusText("Please wait...");
  std::string error;
  if (EqualsNoCase(text, kRefreshCatalogItem)) {
    m_host.SetMainStatusText("Please wait...");
    if (!FillCatalogCombo(false)) {
      ResetCatalogCombo();
      error = kCatalogRefreshFailedText;
    }
  } else if (!EqualsNoCase(text, m_strDatabase)) {
    try {
      bool ok = true;
      if (byReconnect)
        ok = SwitchDatabaseByReconnect(text, error);
      else
        UseDatabase(text);
      if (ok) {
        m_strDatabase = text;
        m_host.DatabaseChanged();
        RestoreSelection();
      }
    } catch (...) {
      bool foreign = false;
      error = Trim(ConnectErrorText(std::current_exception(), foreign));
      // An empty text would read as success to the caller, so a failure without a message needs
      // this one.
      if (error.empty()) error = kUnknownErrorText;
    }
    if (!error.empty()) RestoreSelection();
  }
  // Both are cleared whichever was set above, as a refresh under byReconnect sets both.
  m_host.SetCatalogReconnectRunning(false);
  m_host.SetMainStatusText("");
  return error;
}

bool DatabaseContext::SyncCatalogAfterBatch(std::string& error) {
  error.clear();
  if (!m_session.m_bCatalogBarInUse) return true;
  std::string cur = m_session.GetCurrentDatabase(true);
  if (cur.empty()) cur = kUnknownDatabase;
  if (EqualsNoCase(cur, m_strDatabase)) return true;
  m_strDatabase = cur;
  m_host.DatabaseChanged();
  if (m_combo.Find(cur) < 0) {
    // A name missing from the list may be a database created since the last fill, so the list is
    // read again. The fill can also store a newer name, which is why the search below uses
    // m_strDatabase and not cur.
    if (!FillCatalogCombo(false)) ResetCatalogCombo();
    if (m_combo.Find(m_strDatabase) < 0) {
      error = kDatabaseContextFailedText;
      m_combo.selected = -1;
      m_host.CatalogComboChanged();
      return false;
    }
  }
  // The combo shows the database the batch moved to.
  RestoreSelection();
  return true;
}

bool DatabaseContext::FollowDatabaseAfterBatch(std::string_view sql, std::string& error) {
  error.clear();
  const ConnectionInfo& f = m_session.m_info;
  // A plain substring test: "USE" also matches inside longer words, which costs one more
  // question to the server and misses nothing.
  auto mentions = [&](const char* word) { return FindNoCase(sql, word) >= 0; };
  if (!m_session.m_bCatalogBarInUse) {
    // Without the combo only the name the window shows follows, and only after SQL that
    // names one of the ways of switching.
    if (m_strDatabase.empty()) return true;
    if (f.m_bDbmsPervasive ? !mentions("USE")
                           : !(mentions("USE") || mentions("DATABASE") || mentions("DB") || mentions("SERVER") ||
                               mentions("SRVR") || mentions("CATALOG") || mentions("DATASOURCE")))
      return true;
    try {
      const std::string cur = m_session.GetCurrentDatabase(false);
      if (!cur.empty() && !EqualsNoCase(cur, m_strDatabase)) {
        m_strDatabase = cur;
        m_host.DatabaseChanged();
      }
    } catch (...) {
    }
    return true;
  }
  // For these servers, SQL without the keyword ends here with no server call. The rest, such as
  // PostgreSQL or Oracle, match neither branch and are asked whatever the SQL says.
  if (f.m_bTransactSqlFamily || f.m_bDbmsMySql || f.m_bDbmsPervasive) {
    if (!mentions("USE")) return true;
  } else if (f.m_bDbmsInformix) {
    if (!mentions("DATABASE")) return true;
  }
  try {
    return SyncCatalogAfterBatch(error);
  } catch (...) {
    return true;
  }
}

std::string DatabaseContext::ReleaseForDisconnect() {
  std::string saved;
  if (m_session.m_bCatalogBarInUse) {
    // Read before the items go, because SelectedText looks the text up in them.
    saved = m_combo.SelectedText();
    m_combo.items.clear();
    m_combo.selected = -1;
    m_session.m_bCatalogBarInUse = false;
  }
  m_combo.enabled = false;
  m_host.CatalogComboChanged();
  return saved;
}
