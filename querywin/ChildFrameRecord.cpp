/*
 * Keeps the options and the connection state of a query window and answers questions about them.
 * The constructor reads the lasting options from the profile, then has ResetConnectionState load
 * the rest. Later resets either load options again or clear what a connection left behind, and
 * both ways end by clearing the DBMS flags and the execution parameters. The queries at the end
 * combine these flags, or search the status text.
 */
#include "querywin/ChildFrameRecord.h"

#include "common/StringHelpers.h"

namespace {

constexpr const char* kGrid = "Options\\Results\\Grid";
constexpr const char* kResultsGeneral = "Options\\Results\\General";
constexpr const char* kTransactions = "Options\\New Connections\\Transactions";
constexpr const char* kNewConnections = "Options\\New Connections";

// A match at position 0 counts as found, hence the comparison with >= 0.
bool ContainsNoCase(const std::string& text, const char* sought) {
  return FindNoCase(text, sought, 0) >= 0;
}

}  // namespace

// Members are initialized in the order the class declares them, so m_bAutoCommit must be declared
// before m_bAutoCommitConfigured, and m_bMsAccuracy before m_strExecTime, which is built from it.
ChildFrameRecord::ChildFrameRecord(const kv::IProfile& p)
    : m_bAutoAdjustColWidth(p.GetInt(kGrid, "Auto Adjust Col Width", 0) != 0),
      m_bTrimTrailingWsc(p.GetInt(kResultsGeneral, "Trim Trailing WSC", 1) != 0),
      m_bMsAccuracy(p.GetInt(kResultsGeneral, "Ms Accuracy", 1) != 0),
      m_bAutoCommit(p.GetInt(kTransactions, "Auto Commit", 1) != 0),
      m_bAutoCommitConfigured(m_bAutoCommit),
      m_bDisplayDbmsNameVersion(p.GetInt(kNewConnections, "Display DBMS Name Version", 0) != 0),
      m_bStopOnError(p.GetInt(kNewConnections, "Do Not Exec Continuosly", 1) != 0),
      m_strBatchSeparator(p.GetString(kNewConnections, "Batch Separator", "")),
      m_bUseQuotedIdentifiers(p.GetInt(kNewConnections, "Use QI", 1) != 0),
      m_strExecTime(InitialExecTimeText()),
      m_bBeep(p.GetInt(kResultsGeneral, "Beep", 0) != 0),
      m_bResultsInTextWarning(p.GetInt("General", "Results In Text Warning", 1) != 0) {
  ResetConnectionState(true, p);
}

// Runs while the constructor is still initializing members, so it may use only m_bMsAccuracy,
// which is set by then.
std::string ChildFrameRecord::InitialExecTimeText() const {
  return m_bMsAccuracy ? "Exec time: 00:00:00.000" : "Exec time: 00:00:00";
}

// The profile is read only when loadOptions is true and m_bKeepConnectOptions is false. With the
// keep flag set, even a loading reset takes the clearing branch and leaves the login time-out and
// isolation level as they are.
void ChildFrameRecord::ResetConnectionState(bool loadOptions, const kv::IProfile& p) {
  if (loadOptions && !m_bKeepConnectOptions) {
    m_bDisconnected = false;
    m_bKeepConnectOptions = false;
    m_nLoginTimeout = p.GetInt(kNewConnections, "Login Time-Out", 70);
    // Only a negative value falls back to the default; a stored 0 is kept.
    if (m_nLoginTimeout < 0) m_nLoginTimeout = 70;
    m_nIsolationLevel = p.GetInt(kTransactions, "Isolation Level", 0);
    m_bExplorerHiddenByOption = false;
    m_cxExplorerCur = 10;
    m_cxExplorerMin = 10;
    // The limit is 92 while the option is on, its default, and 93 when it is stored as 0.
    m_nPageFileLimit = 92 + (p.GetInt(kGrid, "Check Memory Usage", 1) == 0 ? 1 : 0);
    m_strResourceWarning =
        "Pending rows in the current result set are being discarded...\r\n"
        "Ignoring pending results and/or unexecuted batches, if any...\r\n\r\n"
        "It is recommended that you save your work.";
    m_bCloseAfterRun = false;
    m_bRunAndCloseSummary = false;
    m_bCloseSummaryDone = false;
    m_bClosedAfterRun = false;
  } else {
    // What a connection derived goes with it.
    m_strConnect.clear();
    m_strConnectNoPwd.clear();
    m_strConnectNoPwdValue.clear();
    m_strCatalogSeparator.clear();
    m_strDefaultCatalogSeparator.clear();
    m_strDatabase.clear();
    m_strServerName.clear();
    m_strDbmsNameUpper.clear();
    m_strDbmsName.clear();
    m_strDataSourceName.clear();
    m_strConnectStringDsn.clear();
    m_strCaptionDsn.clear();
    m_strCaptionDsnShort.clear();
    m_strDsn.clear();
    m_strDbmsVersion.clear();
    m_strDriverName.clear();
    m_strDriverVersion.clear();
    m_strUserName.clear();
    m_strPassword.clear();
    m_strOdbcVersion.clear();
    m_strQuotePrefix.clear();
    m_strQuoteSuffix.clear();
    m_strIdentifierQuoteChar.clear();
    // The transaction flags fall together, so HasPendingTransaction cannot report work from the
    // connection that was dropped.
    m_bTransactionsSupported = false;
    m_bTransactionOpen = false;
    m_bTransactionDirty = false;
    m_bHasCurrentCatalog = false;
    m_bPostgreSqlDatabaseInString = false;
    m_bMultipleResultSets = false;
    // Unlike the capability flags reset below it, this one goes back to true.
    m_bHasSQLProcedures = true;
    m_bHasSQLProcedureColumns = m_bHasSQLRowCount = m_bHasSQLCancel = m_bHasSQLNativeSql = false;
    // Undoes a change made during the connection: if the profile said 0 and auto commit was
    // switched on since, it is off again here.
    m_bAutoCommit = m_bAutoCommitConfigured;
  }
  // From here on both branches meet: whatever was learned about the DBMS is forgotten, even when
  // options were just loaded.
  m_bDbmsText = m_bDbmsAccess = m_bDbmsExcel = m_bDbmsParadox = m_bDbmsDBase = false;
  m_bDbmsFirebird = m_bDbmsPervasive = m_bDbmsIngres = m_bDbmsMimer = m_bDbmsInterBase = false;
  m_bDbmsInformix = m_bDbmsPostgreSql = false;
  m_bDbmsSqlServer = m_bSqlServer7OrLater = m_bDbmsVisualFoxPro = m_bDbmsDb2 = false;
  m_bDbmsOracle = m_bOracle92OrLater = m_bDbmsMySql = m_bDbmsSybaseAse = false;
  m_bSybaseAse11Or12 = m_bDbmsSqlAnywhere = m_bDbmsFileMaker = false;
  m_bFileDatabase = m_bTransactSqlFamily = false;
  m_bUseSetParseOnly = m_bCanScriptTableDefinition = m_bCanShowObjectText = false;
  m_bCanShowDependencies = m_bCanShowProcDependencies = false;
  m_strTextOutputColumn.clear();
  m_bMemoryStopShown = false;
  m_bDbNameFnChecked = m_bDbNameFnSupported = m_bDbNameFnUsed = false;
  ResetExecParams();
}

// A pending cancel makes this false, so a second cancel is not offered while the first is under
// way.
bool ChildFrameRecord::CanCancelQuery() const {
  return IsConnected() && m_bExecuting && !m_bCancelPending;
}

bool ChildFrameRecord::IsConnectedAndIdle() const { return IsConnected() && !m_bExecuting; }

// Every condition must hold. An open transaction that is not marked dirty does not count, nor does
// one under auto commit, and while a batch executes the answer is false.
bool ChildFrameRecord::HasPendingTransaction() const {
  return IsConnected() && !m_bExecuting && !m_bAutoCommit && m_bTransactionsSupported &&
         m_bTransactionOpen && m_bTransactionDirty;
}

bool ChildFrameRecord::HasCanceledStatus() const {
  // The status text itself is the record of the cancel, so rewording that message where it is set
  // would break this test.
  return ContainsNoCase(m_strStatusText, "Query batch canceled");
}

bool ChildFrameRecord::HasFindInFilesResults() const {
  // The flag covers a search still running, whatever the status says; the text covers one whose
  // message is still displayed.
  return m_bFindInFilesRunning || ContainsNoCase(m_strStatusText, "Find in files");
}
