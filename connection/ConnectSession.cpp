/*
 * Opens, takes over and closes the database connection of a window, which it reaches through
 * m_host. Connect has Attempt open the connection, calls itself again for a Retry, and passes an
 * open connection to ConnectedSequence, which reads the server's facts, settles the autocommit
 * mode and begins a transaction where one is wanted. ResetConnectionState has to run before those
 * facts are stored. The functions ending in On work on a connection and facts handed to them
 * rather than on the session, so a canceled call can go on after ReleaseConnection has taken the
 * connection away.
 */
#include "connection/ConnectSession.h"

#include <chrono>
#include <new>
#include <utility>
#include <stdexcept>

#include "common/AppLog.h"
#include "common/ConnectString.h"
#include "common/ErrorText.h"
#include "common/StringHelpers.h"
#include "connection/ConnectPrompts.h"

namespace {

constexpr const char* kSilentConnectFailed = "-c <ODBC connection string>\nMissing or invalid parameter value.";
constexpr const char* kRestartAdvice = "\n\nIt is recommended that you save your work, if any and restart the application.";

// The text is cut to the prefix's length first, so the search can match at position 0 and nowhere
// else.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && FindNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

// An identifier in the window's quotes, the closing quote doubled inside it.
std::string QuoteIdentifier(const std::string& name, const std::string& prefix, const std::string& suffix) {
  // The length 3 is needed for the NUL to count as one of the refused characters; without it the
  // literal would end there.
  if (name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
    throw std::invalid_argument("A database name cannot hold a line end.");
  if (suffix.empty()) return prefix + name;
  std::string out = prefix;
  for (size_t i = 0; i < name.size();) {
    // With brackets as quotes, a]b becomes [a]]b]. The suffix is compared as a whole, so one of
    // several characters is doubled as a unit.
    if (name.compare(i, suffix.size(), suffix) == 0) {
      out += suffix + suffix;
      i += suffix.size();
    } else {
      out += name[i++];
    }
  }
  return out + suffix;
}

}  // namespace

// Rethrows the stored exception to sort it by type. The foreign flag is set for an exception of
// none of the listed types and is not cleared otherwise, so callers pass it in as false. The
// result is not empty as long as kUnknownErrorText is not.
std::string ConnectErrorText(std::exception_ptr error, bool& foreign) {
  std::string text;
  try {
    std::rethrow_exception(error);
  } catch (CDBException& e) {
    TidyDBErrorText(&e);
    text = Trim(FormatDBErrorMessage(e.m_strError, e.m_strStateNativeOrigin));
  } catch (const std::bad_alloc&) {
    text = kMemoryExceptionText;
  } catch (const ConnectFailure& f) {
    text = f.text;
  } catch (const ServerCallCanceled& c) {
    text = c.text;
  } catch (const std::exception& e) {
    text = e.what();
    if (text.size() > 520) text.resize(520);
  } catch (...) {
    foreign = true;
    text = GetErrorText();
  }
  if (text.empty()) text = kUnknownErrorText;
  return text;
}

SQLUINTEGER IsolationLevelConstant(int option) {
  switch (option) {
    case 0: return SQL_TXN_READ_COMMITTED;
    case 1: return SQL_TXN_READ_UNCOMMITTED;
    case 2: return SQL_TXN_REPEATABLE_READ;
    case 3: return SQL_TXN_SERIALIZABLE;
    // 0 tells ConnectedSequence to leave the driver's isolation level alone.
    default: return 0;
  }
}

const char* IsolationLevelName(int option) {
  switch (option) {
    case 0: return "READ COMMITTED";
    case 1: return "READ UNCOMMITTED";
    case 2: return "REPEATABLE READ";
    case 3: return "SERIALIZABLE";
    default: return "";
  }
}

// Returns true only when it has changed the string. That takes a string without a data source, a
// driver whose name starts with the DB2 one, a DBALIAS entry, and no AUTHENTICATION value starting
// with SERVER.
bool FixDb2ConnectString(std::string& connect, bool connectNoPrompt) {
  if (connectNoPrompt) return false;
  try {
    if (!IsDsnLessConnectString(connect)) return false;
    std::optional<std::string> driver = GetConnectStringValue(connect, "DRIVER");
    if (!driver || !StartsWithNoCase(*driver, "IBM DB2 ODBC DRIVER")) return false;
    std::optional<std::string> auth = GetConnectStringValue(connect, "AUTHENTICATION");
    if (auth && StartsWithNoCase(*auth, "SERVER")) return false;
    if (!HasConnectStringKey(connect, "DBALIAS")) return false;
    // The edits go to a copy, so an exception halfway leaves the caller's string as it was.
    std::string copy = connect;
    if (HasConnectStringKey(copy, "DSN")) copy = SetConnectStringValue(copy, "DSN", "");
    copy = SetConnectStringValue(copy, "DBALIAS", "");
    connect = copy;
    return true;
  } catch (...) {
    return false;
  }
}

// Picks the dialog by what the string names, trying a driver, then a file data source, then a data
// source, and last the choice of any source. It returns nothing, so the caller looks at IsOpen to
// learn the outcome.
void OpenDatabaseWithPrompt(CKVDatabase& db, const char* connect, const char* fileDsn, const char* dsn,
                            ConnectTyping* typing) {
  if (!connect) return;
  std::string s = connect;
  std::string fileName = fileDsn ? fileDsn : "";
  // A string with both keys is to be judged by its driver, so FILEDSN is taken out, but only once
  // the file name is known from the argument or from the string.
  if (!s.empty() && HasConnectStringKey(s, "FILEDSN") && HasConnectStringKey(s, "DRIVER")) {
    if (fileName.empty()) fileName = GetDsnFromConnectString(false, s);
    if (!fileName.empty()) s = RemoveConnectStringKey(s, "FILEDSN");
  }
  if (IsDsnLessConnectString(s)) {
    OpenDatabasePrompted(db, StripOdbcPrefix(s), CDatabase::forceOdbcDialog, typing);
    return;
  }
  if (fileName.empty()) fileName = GetDsnFromConnectString(false, s);
  if (!fileName.empty()) {
    // The file name decides only which dialog opens; the user chooses the file there anew.
    OpenWithFileDataSourceDialog(db, typing);
    return;
  }
  std::string dsnName = dsn ? dsn : "";
  if (dsnName.empty()) dsnName = GetDsnFromConnectString(true, s);
  if (!dsnName.empty()) {
    // The dialog starts from the data source's name alone; other entries of the string are not
    // carried over.
    OpenDatabasePrompted(db, DataSourceConnectString(dsnName), CDatabase::forceOdbcDialog, typing);
    return;
  }
  OpenWithDataSourceDialog(db, 0, typing);
}

ConnectSession::~ConnectSession() { CloseConnections(false); }

void ConnectSession::CloseConnections(bool wait) {
  // The recordset is a statement on m_database, so it goes before the connection does. An error
  // while closing it must not stop the rest, also because the destructor comes through here.
  if (m_pRecordset) {
    try {
      m_pRecordset->Close();
    } catch (...) {
    }
    m_pRecordset.reset();
  }
  // A server that does not answer keeps nobody waiting for more than a few seconds.
  CloseConnectionsOffUiThread({&m_database2, &m_database}, wait);
}

// Moves the open connection, its recordset and the second connection out of the session into one
// shared pointer. Whoever drops the last reference runs the cleanup, which may be long after the
// session has gone on. Returns null when no connection is open.
std::shared_ptr<CKVDatabase> ConnectSession::ReleaseConnection() {
  if (!m_database.IsOpen()) return nullptr;
  auto taken = std::make_unique<CKVDatabase>();
  taken->TakeConnection(m_database);
  std::shared_ptr<CRecordsetEx> statement(std::move(m_pRecordset));
  // The recordset still points to the session's m_database, which no longer holds the connection,
  // so it is pointed to the new owner.
  if (statement) statement->m_pDatabase = taken.get();
  std::shared_ptr<CKVDatabase> second;
  if (m_database2.IsOpen()) {
    second = std::make_shared<CKVDatabase>();
    second->TakeConnection(m_database2);
  }
  // The order matters here: the statement is released while its database object still exists, then
  // comes the rollback, then the close, and only then the delete.
  return std::shared_ptr<CKVDatabase>(taken.release(), [statement, second](CKVDatabase* db) mutable {
    statement.reset();
    // Whatever the connection still holds is rolled back, never left to the disconnect.
    if (db->IsOpen()) SQLEndTran(SQL_HANDLE_DBC, db->m_hdbc, SQL_ROLLBACK);
    SafeCloseDatabase(*db);
    delete db;
    if (second) SafeCloseDatabase(*second);
  });
}

// The later conditions matter only when the first fails. A reconnect with changed attributes and
// no reconnectText reads "Changing connection attributes..." if the host keeps its options or a
// catalog reconnect runs, and "Establishing new connection..." otherwise.
void ConnectSession::ShowConnectProgress(bool reconnect, bool changeAttributes, bool reconnectText) {
  const char* text = "Establishing new connection...";
  if ((reconnect && !changeAttributes) || reconnectText)
    text = "Reconnecting...";
  else if ((m_host.KeepConnectOptions() && reconnect && changeAttributes) || m_host.CatalogReconnectRunning())
    text = "Changing connection attributes...";
  try {
    m_host.SetMainStatusText(text);
  } catch (...) {
  }
}

// Returns true once the connection is open and taken over. Failures are reported here, in a box or
// in the log, and come back as false. A Retry is a nested call with the same arguments, whose
// result becomes this call's result.
bool ConnectSession::Connect(const char* connect, const char* initialDatabase, bool reconnect,
                             bool changeAttributes, bool reconnectText) {
  // A connect of its own starts with nothing typed; its Retry keeps what was. Once the connect
  // has ended, the typed string (and the password in it) is forgotten.
  const bool retry = std::exchange(m_bRetrying, false);
  // The guard is active only in the outermost call. A nested Retry leaves the typed string in
  // place, so a further Retry can still use it, and it is cleared on every way out of the outer
  // call, exceptions included.
  struct ForgetTyping {
    ConnectTyping& typing;
    bool active;
    ~ForgetTyping() {
      if (active) typing.typed.reset();
    }
  } forget{m_typing, !retry};
  if (!retry) m_typing.typed.reset();
  ShowConnectProgress(reconnect, changeAttributes, reconnectText);
  std::string error;
  bool foreign = false;
  // The time-out has to be set before Attempt, since it applies to the login itself.
  m_database.SetLoginTimeout(m_host.LoginTimeout());
  bool canceled = false;
  try {
    Attempt(connect, reconnect, changeAttributes, retry);
  } catch (const ServerCallCanceled& c) {
    // Ran out of the login time-out (a failure like any other, with its Retry), or canceled.
    error = c.text;
    canceled = !c.timedOut;
  } catch (...) {
    error = ConnectErrorText(std::current_exception(), foreign);
  }

  // After a foreign exception the state of the connection is in doubt, so it counts as failed even
  // if it reads as open; it is closed below when no log is open.
  bool connected = m_database.IsOpen() && !foreign;
  if (canceled && !connected) return ConnectCanceled(error);
  // No connection and no error text means that the user closed a dialog, which needs no message.
  if (!connected && (!error.empty() || foreign)) {
    if (IsLogOpen()) {
      WriteLog("[Exception(s)]\n" + TrimRight(error) + "\n\n");
      m_host.PostMainCloseOnce();
    } else {
      if (foreign) {
        SafeCloseDatabase(m_database);
        if (m_info.m_bDbmsFileMaker) SafeCloseDatabase(m_database2);
      }
      // An error with this text comes from the user's own cancel, so no Retry is offered for it.
      if (error.find("User cancelled.") == std::string::npos) {
        m_host.BringWindowUp();
        bool stopped = false;
        if (foreign) {
          try {
            // When this returns true, the stop box with the advice to restart takes the place of
            // the Retry question.
            if (m_host.RecoverLostFocus()) {
              stopped = true;
              m_host.ShowStopBox(error + kRestartAdvice);
            }
          } catch (...) {
          }
        }
        if (!stopped && m_host.AskRetryConnect(error)) {
          // Set before the Retry runs and cleared after it succeeds. A canceled Retry clears it as
          // well, in ConnectCanceled, while a failed one leaves it set for the caller to see.
          m_host.SetConnectRetryFailed(true);
          ShowConnectProgress(reconnect, changeAttributes, reconnectText);
          // The nested call takes this flag and resets it at once, so it marks that one call and
          // no later connect.
          m_bRetrying = true;
          bool ok = Connect(connect, initialDatabase, reconnect, changeAttributes, reconnectText);
          if (ok) m_host.SetConnectRetryFailed(false);
          return ok;
        }
      }
    }
  }
  if (!connected) {
    m_host.SetMainStatusText("");
    return false;
  }
  try {
    ConnectedSequence(initialDatabase, reconnect, changeAttributes, reconnectText);
  } catch (const ServerCallCanceled&) {
    // The connection is open but the server stopped answering while the window took it over:
    // the attempt ends as a canceled one, and a connection left to its call goes with it.
    CloseConnections();
    return ConnectCanceled("The connection attempt to " + ConnectTargetText(connect ? connect : "") + " was canceled.");
  }
  return true;
}

bool ConnectSession::ConnectCanceled(const std::string& text) {
  // A canceled attempt is the user's answer: no Retry and no prompt, which would only start the
  // wait again. Its log in a command-line run says why the run ended. A Retry that led here did
  // not fail either: what opened the connect (a recent list's entry) asks nothing about it.
  m_host.SetConnectRetryFailed(false);
  if (IsLogOpen()) {
    WriteLog("[Exception(s)]\n" + TrimRight(text) + "\n\n");
    m_host.PostMainCloseOnce();
  } else {
    m_host.BringWindowUp();
    m_host.ShowConnectCanceled(text);
  }
  m_host.SetMainStatusText("");
  return false;
}

// Tries the cases in a fixed order: a Retry with typed text, a DB2 string that needs its dialog, a
// reconnect, no string at all, a connect that may prompt, and last a silent one. Connect ignores
// the returned value and asks IsOpen; errors leave as exceptions.
bool ConnectSession::Attempt(const char* connect, bool reconnect, bool changeAttributes, bool retry) {
  // A Retry after the attribute dialog shows it again with what the user typed there.
  if (retry && m_typing.typed) {
    if (reconnect && connect) CloseConnections();
    m_host.BringWindowUp();
    // A copy, because the dialog overwrites m_typing.typed while this string is still in use as
    // its starting point.
    const std::string typed = *m_typing.typed;
    return OpenDatabasePrompted(m_database, typed, CDatabase::forceOdbcDialog, &m_typing);
  }
  std::string s = connect ? connect : "";
  std::string fixed = s;
  if (!s.empty() && (changeAttributes || (!m_host.NextConnectNoPrompt() && !reconnect)) &&
      FixDb2ConnectString(fixed, m_host.ConnectNoPrompt()))
    return OpenDatabasePrompted(m_database, StripOdbcPrefix(fixed), CDatabase::forceOdbcDialog, &m_typing);

  if (reconnect && connect) {
    CloseConnections();
    // m_info still describes the previous connection here, as it is reset only after the new one
    // is open. That is why its data source name can be used for the reconnect.
    if (!changeAttributes && IsDb2DsnWithoutAlias(m_info.m_bDbmsDb2, m_info.m_strDsn, s)) {
      m_host.BringWindowUp();
      return OpenDatabasePrompted(m_database, DataSourceConnectString(m_info.m_strDsn),
                                  CDatabase::forceOdbcDialog, &m_typing);
    }
    // The stored completed string, silently; only a connect that fails for want of a password
    // or a login asks, in the attribute dialog.
    if (!changeAttributes) return OpenDatabasePrompted(m_database, StripOdbcPrefix(s), 0, &m_typing);
    m_host.BringWindowUp();
    OpenDatabaseWithPrompt(m_database, s.c_str(), m_info.m_strConnectStringDsn.c_str(), m_info.m_strDsn.c_str(),
                           &m_typing);
    return m_database.IsOpen();
  }
  if (!connect) {
    m_host.BringWindowUp();
    return OpenWithDataSourceDialog(m_database, 0, &m_typing);
  }
  s = StripOdbcPrefix(s);
  // Prompting is allowed when neither flag forbids it. A connect that the host reports as
  // requested opens the attribute dialog first; otherwise the string is tried before anything is
  // asked.
  if (!m_host.NextConnectNoPrompt() && !m_host.ConnectNoPrompt()) {
    return OpenDatabasePrompted(m_database, s,
                                m_host.RequestedConnect().empty() ? 0u : unsigned(CDatabase::forceOdbcDialog),
                                &m_typing);
  }
  // Silent first; a failure falls back to the prompt, or in command-line mode is the failure.
  bool logOpen = IsLogOpen();
  try {
    // With noOdbcDialog no dialog can come up, so there is nothing typed to keep and m_typing is
    // not passed.
    OpenDatabasePrompted(m_database, s, CDatabase::noOdbcDialog);
  } catch (const ServerCallCanceled&) {
    // A cancel or a time-out must get past the handlers below, which would swallow it and open the
    // prompt.
    throw;
  } catch (const CDBException&) {
    if (logOpen) throw;
  } catch (const std::bad_alloc&) {
    if (logOpen) throw;
  } catch (const std::exception&) {
    if (logOpen) throw;
  } catch (...) {
    // The int matches none of the typed handlers in ConnectErrorText, so the failure is treated
    // there as foreign.
    if (logOpen) throw 1;
  }
  if (m_database.IsOpen()) return true;
  // Reached when the open returned false without throwing; a command-line run still needs a text
  // for its log.
  if (logOpen) throw ConnectFailure{kSilentConnectFailed};
  return ConnectWithPrompt(s);
}

bool ConnectSession::ConnectWithPrompt(std::string s) {
  // Comes before the DB2 step because FixDb2ConnectString changes nothing while ConnectNoPrompt()
  // is true.
  m_host.ClearConnectNoPrompt();
  std::string copy = s;
  if (FixDb2ConnectString(copy, m_host.ConnectNoPrompt())) s = copy;
  std::string noValue, noPassword, password;
  SplitPasswordFromConnectString(s, noValue, noPassword, password);
  // The dialog starts without the password. An empty noPassword keeps the string as it was.
  if (!noPassword.empty()) s = noPassword;
  return OpenDatabasePrompted(m_database, s, CDatabase::forceOdbcDialog, &m_typing);
}

// A new connect takes the autocommit mode from the options. A reconnect, or a host that keeps its
// options, returns to the configured mode, which undoes an autocommit that was forced on for the
// last connection. Facts and names are cleared either way.
void ConnectSession::ResetConnectionState(bool loadOptions) {
  if (loadOptions && !m_host.KeepConnectOptions()) {
    m_bAutoCommit = m_bAutoCommitConfigured = m_host.AutoCommitOption();
    m_bTransactionOpen = m_bTransactionDirty = false;
  } else {
    m_bAutoCommit = m_bAutoCommitConfigured;
    m_bTransactionOpen = m_bTransactionDirty = false;
    m_strPendingMessages.clear();
    m_strConnectionSummary.clear();
    m_bCatalogBarInUse = false;
    try {
      m_host.SetAutoCommitTip("");
    } catch (...) {
    }
  }
  m_info = ConnectionInfo();
  m_names = DatabaseServerNames();
  m_dataSourceNames = DataSourceNames();
}

void ConnectSession::ConnectedSequence(const char* initialDatabase, bool reconnect, bool changeAttributes,
                                       bool reconnectText) {
  ShowConnectProgress(reconnect, changeAttributes, reconnectText);
  ResetConnectionState(!reconnect);
  m_host.ResetConnectionState(!reconnect);
  m_database.SetQueryTimeout(m_host.QueryTimeout());
  // A call of the connect that the user cancels ends the connect; a connection left to its call
  // goes with it, and the connect says so itself.
  auto leave = [this](kv::wait::Call& call) { call.HoldUntilEnd(ReleaseConnection()); };
  // What the server tells of the new connection, asked in one call.
  struct Facts {
    ConnectionInfo info;
    DatabaseServerNames names;
  };
  // Shared with the call, so the block stays alive if the call is canceled and finishes after this
  // function has been left.
  auto facts = std::make_shared<Facts>();
  // The host's settings are read before the call starts, so the call itself touches nothing of the
  // session or the host.
  facts->info.m_strBatchSeparator = m_host.BatchSeparator();
  facts->info.m_bUseQuotedIdentifiers = m_host.UseQuotedIdentifiers();
  const std::string initial = initialDatabase ? initialDatabase : "";
  CallOnConnectionFor(
      m_database, "Reading the information of the connection...",
      [facts, initial](CKVDatabase& db) {
        try {
          // An error here does not end the connect: the connection is open, and the facts read so
          // far are used.
          ReadConnectionInfo(db, facts->info);
        } catch (...) {
        }
        if (!initial.empty()) {
          try {
            // An initial database that cannot be selected is passed over; the name read next is
            // that of the database really in use.
            UseDatabaseOn(db, facts->info, initial);
          } catch (...) {
          }
        }
        DatabaseServerNames unprobed;
        facts->names = GetDatabaseAndServerNames(
            db, [&] { return CurrentDatabaseOn(db, facts->info, unprobed, false); }, facts->info.m_bDbmsMySql);
      },
      leave);
  m_info = facts->info;
  m_names = facts->names;
  // A FileMaker connection always runs in autocommit mode.
  if (m_info.m_bDbmsFileMaker) m_bAutoCommit = m_bAutoCommitConfigured = true;
  if (m_pRecordset) {
    try {
      m_pRecordset->Close();
    } catch (...) {
    }
  }
  m_pRecordset = std::make_unique<CRecordsetEx>(&m_database, m_host.RecordsetOwner());
  try {
    m_dataSourceNames = BuildDataSourceNames(m_info.m_bDbmsDb2, m_info.m_strConnectNoPwd, m_info.m_strDsn,
                                             m_info.m_strConnectStringDsn);
  } catch (...) {
  }
  m_bCatalogBarInUse = m_host.FillCatalogCombo(true);
  // Filling the list can itself lose the connection to a canceled call. The exception makes
  // Connect end the attempt as canceled.
  if (!m_database.IsOpen()) throw ServerCallCanceled{"", true};
  // The wish is saved before a driver without transactions forces the mode on. With the option off
  // and such a driver, configured is false and m_bAutoCommit true, and ReportAutoCommitMode
  // explains the difference.
  m_bAutoCommitConfigured = m_bAutoCommit;
  if (!m_info.m_bTransactionsSupported) m_bAutoCommit = true;
  if (!m_bAutoCommit && m_info.m_bTransactionsSupported) {
    struct Begin {
      std::string isolationError;
      std::string beginError;
      bool begun = false;
    };
    auto begin = std::make_shared<Begin>();
    const SQLUINTEGER level = IsolationLevelConstant(m_host.IsolationLevel());
    CallOnConnectionFor(
        m_database, "Beginning a transaction...",
        [begin, level](CKVDatabase& db) {
          if (level != 0) {
            try {
              // A refused isolation level is noted, not thrown: the transaction is still begun, at
              // the level the driver already has.
              db.SetIsolationLevel(level);
            } catch (...) {
              bool foreign = false;
              begin->isolationError = ConnectErrorText(std::current_exception(), foreign);
            }
          }
          try {
            begin->begun = db.BeginTrans();
          } catch (...) {
            bool foreign = false;
            begin->beginError = ConnectErrorText(std::current_exception(), foreign);
          }
        },
        leave);
    if (!begin->isolationError.empty()) m_strPendingMessages = begin->isolationError;
    if (begin->begun) {
      m_bTransactionOpen = true;
      m_bTransactionDirty = false;
    } else {
      // A failed begin adds its error to what the connect collected (an isolation level the
      // driver refused), so that neither is lost, also when both refusals read alike.
      m_bAutoCommit = true;
      if (!begin->beginError.empty())
        m_strPendingMessages = m_strPendingMessages.empty() ? begin->beginError
                                                            : m_strPendingMessages + "\n\n" + begin->beginError;
    }
  }
  // Has to follow the begin, since a failed one turns autocommit on and adds to the pending
  // messages that are reported here.
  ReportAutoCommitMode();
  m_host.OnConnected();
  m_host.SetMainStatusText("");
}

// False comes with a text in error when something was thrown. If the driver merely declined, error
// is left untouched. A canceled call is passed on as an exception, and the flags change only after
// a successful begin.
bool ConnectSession::BeginTransaction(std::string& error) {
  try {
    if (!CallServer("Beginning a transaction...", [](CKVDatabase& db) { return db.BeginTrans(); })) return false;
    m_bTransactionOpen = true;
    m_bTransactionDirty = false;
    return true;
  } catch (const ServerCallCanceled&) {
    throw;
  } catch (...) {
    bool foreign = false;
    error = ConnectErrorText(std::current_exception(), foreign);
    return false;
  }
}

// Compares the configured mode with the one in effect and builds the texts from that. When
// autocommit was wanted, pending messages get no addition and the summary is the plain sentence at
// the end.
void ConnectSession::ReportAutoCommitMode() {
  const char* mode = m_bAutoCommit ? "Autocommit mode is on." : "Autocommit mode is off.";
  try {
    m_host.SetAutoCommitTip(AutoCommitTip(m_bAutoCommit));
  } catch (...) {
  }
  m_strPendingMessages = Trim(m_strPendingMessages);
  if (!m_bAutoCommitConfigured) {
    if (!m_info.m_bTransactionsSupported) {
      m_strPendingMessages = std::string("Driver does not support transactions.\n\n") + "Autocommit mode is on.";
      m_strConnectionSummary = m_strPendingMessages;
      return;
    }
    if (!m_strPendingMessages.empty()) {
      // If SERIALIZABLE is refused but the transaction begins, the text is the driver's error, the
      // requested level in brackets, and "Autocommit mode is off."
      m_strPendingMessages += std::string("\n\n") + "[Requested transaction isolation level: " +
                              IsolationLevelName(m_host.ConfiguredIsolationLevel()) + ".]\n\n" + mode;
      m_strConnectionSummary = m_strPendingMessages;
      return;
    }
  }
  m_strConnectionSummary = m_bAutoCommit ? "Connection was established with autocommit mode on."
                                         : "Connection was established with autocommit mode off.";
}

// Gives the first column of the first row, trimmed. No row, a NULL-like empty value and an error
// all come back as an empty string, so callers can simply try their next source.
std::string FirstValueOn(CKVDatabase& db, const std::string& sql) {
  std::string value;
  try {
    CRecordsetEx rs(&db, nullptr);
    if (rs.OpenQuery(sql, 0) && !rs.IsBOF() && !rs.IsEOF()) {
      rs.GetFieldValue(0, value);
      value = Trim(value);
    }
    rs.Close();
  } catch (...) {
    value.clear();
  }
  return value;
}

// Asks in turn the product's own query, the ODBC function DATABASE() and the driver's catalog
// attribute, until one gives a name. What fails on the way is noted in f and names, so the caller
// has to keep both for later calls to benefit.
std::string CurrentDatabaseOn(CKVDatabase& db, ConnectionInfo& f, DatabaseServerNames& names, bool verify) {
  std::string name;
  const char* sql = nullptr;
  if (f.m_bTransactSqlFamily)
    sql = "select db_name() dbname";
  else if (f.m_bDbmsMySql)
    sql = "SELECT DATABASE();";
  else if (f.m_bDbmsInformix)
    sql = "SELECT ODB_DBName FROM SysMaster:informix.SysOpenDB WHERE "
          "ODB_SessionID = DBINFO('sessionid') AND ODB_IsCurrent = 'Y';";
  else if (f.m_bPostgreSqlDatabaseInString)
    sql = "SELECT CURRENT_DATABASE();";
  // A MySQL-family session without a database stays without one: it is not moved into the
  // server's own schema, and the driver's own answers for it ("null") name no database.
  if (sql) name = FirstValueOn(db, sql);
  if (f.m_bDbmsMySql && name.empty()) return name;
  if (name.empty() && !f.m_bFileDatabase && !f.m_bDbmsDb2 && !f.m_bDbmsOracle && !f.m_bDbmsMimer &&
      !f.m_bDbmsFirebird && names.dbNameFnChecked && (names.dbNameFnSupported || names.dbNameFnUsed)) {
    if (names.dbNameFnSupported) {
      name = FirstValueOn(db, "SELECT {fn DATABASE()}");
      // An empty answer turns this form off, and later calls with the same names skip it.
      if (name.empty()) names.dbNameFnSupported = false;
    }
    if (names.dbNameFnUsed && name.empty()) {
      name = FirstValueOn(db, "SELECT {fn DATABASE()};");
      if (name.empty()) names.dbNameFnUsed = false;
    }
  }
  if (name.empty()) {
    // The product's query gave no name, so the flag is dropped; with it set, SetCurrentCatalogOn
    // could return without setting anything.
    f.m_bPostgreSqlDatabaseInString = false;
    try {
      name = Trim(db.GetCurrentCatalog());
    } catch (...) {
    }
  }
  if (!verify) return name;
  if (name.empty()) return std::string();
  try {
    // Setting the name just read is the test: if the driver refuses it, the caller gets an empty
    // string instead of a name it could not use.
    SetCurrentCatalogOn(db, f, name);
    return name;
  } catch (...) {
    return std::string();
  }
}

void SetCurrentCatalogOn(CKVDatabase& db, const ConnectionInfo& info, const std::string& name) {
  // For these connections the catalog is not set, and the call returns as if it had succeeded.
  if (info.m_bPostgreSqlDatabaseInString && !info.m_bHasCurrentCatalog) return;
  SQLRETURN rc = SQLSetConnectAttr(db.m_hdbc, SQL_ATTR_CURRENT_CATALOG, (SQLPOINTER)name.c_str(), SQL_NTS);
  if (!db.Check(rc)) db.ThrowDBException(rc);
}

// Transact-SQL and MySQL servers get a use statement and then the catalog attribute as well;
// others get the attribute alone. An error in either step is thrown to the caller.
void UseDatabaseOn(CKVDatabase& db, const ConnectionInfo& f, const std::string& name) {
  if (f.m_bTransactSqlFamily || f.m_bDbmsMySql) {
    std::string sql;
    if (f.m_bDbmsSybaseAse)
      sql = "use " + QuoteIdentifier(name, f.m_strQuotePrefix, f.m_strQuoteSuffix);
    else if (f.m_bSqlServer7OrLater)
      sql = "use " + QuoteIdentifier(name, "[", "]");
    else
      sql = "use " + QuoteIdentifier(name, f.m_strQuotePrefix, f.m_strQuoteSuffix);
    db.ExecuteSQL(sql.c_str());
  }
  SetCurrentCatalogOn(db, f, name);
}

// Makes the handler for a call that is left running: the call holds the connection until it ends,
// and the host is told what was being done. It captures this, so it must not run after the session
// is gone.
std::function<void(kv::wait::Call&)> ConnectSession::LeaveToCall(const std::string& what) {
  return [this, what](kv::wait::Call& call) {
    call.HoldUntilEnd(ReleaseConnection());
    // The transaction went with the connection: its holder rolls it back before it closes.
    m_bTransactionOpen = m_bTransactionDirty = false;
    m_host.ConnectionLeft(what);
  };
}

std::string ConnectSession::GetCurrentDatabase(bool verify) {
  if (!m_database.IsOpen()) return std::string();
  struct Facts {
    ConnectionInfo info;
    DatabaseServerNames names;
  };
  // The call works on copies. They are stored back only after it returns, so a canceled call
  // leaves m_info and m_names unchanged, while a finished one keeps what it learned about
  // unsupported queries.
  auto facts = std::make_shared<Facts>(Facts{m_info, m_names});
  std::string name = CallServer("Reading the current database...", [facts, verify](CKVDatabase& db) {
    return CurrentDatabaseOn(db, facts->info, facts->names, verify);
  });
  m_info = facts->info;
  m_names = facts->names;
  return name;
}

void ConnectSession::SetCurrentCatalog(const std::string& name) {
  CallServer("Changing the current database to " + name + "...",
             [info = m_info, name](CKVDatabase& db) { SetCurrentCatalogOn(db, info, name); });
}

void ConnectSession::UseDatabase(const std::string& name) {
  CallServer("Changing the current database to " + name + "...",
             [info = m_info, name](CKVDatabase& db) { UseDatabaseOn(db, info, name); });
}

// False means that the change of database failed. A cancel is not such an answer and is thrown on,
// because the connection may have gone with it.
bool ConnectSession::TryUseDatabase(const std::string& name) {
  try {
    UseDatabase(name);
    return true;
  } catch (const ServerCallCanceled&) {
    throw;
  } catch (...) {
    return false;
  }
}
