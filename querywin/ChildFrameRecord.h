#pragma once
// The record of one query window: the state that the connection, execution, result and
// explorer code share with the window. It holds no window, so it is built and tested
// without a display; CChildFrame derives from it.
#include <atomic>
#include <deque>
#include <list>
#include <string>
#include <utility>

#include "querywin/Profile.h"

class ChildFrameRecord {
 public:
  // Members take their initial values and read their settings in declaration order.
  explicit ChildFrameRecord(const kv::IProfile& profile);
  virtual ~ChildFrameRecord() = default;
  ChildFrameRecord(const ChildFrameRecord&) = delete;
  ChildFrameRecord& operator=(const ChildFrameRecord&) = delete;

  // Loads the connection options of a window not yet set up, or (load == false) clears
  // what a connection derived; both clear the shared DBMS flags and reset the run blocks.
  void ResetConnectionState(bool loadOptions, const kv::IProfile& profile);
  // Hook of the engine: resets the blocks its workers receive.
  virtual void ResetExecParams() {}

  // The execution-time text that a fresh window shows.
  std::string InitialExecTimeText() const;

  // --- state tests (connected = a connection handle is open and the window is not marked
  // disconnected). The connection handle is the session's; without one a window is never
  // connected.
  bool IsConnected() const { return m_bHasConnectionHandle && !m_bDisconnected; }
  bool CanCancelQuery() const;
  bool IsConnectedAndIdle() const;
  bool HasPendingTransaction() const;
  bool HasCanceledStatus() const;
  bool HasFindInFilesResults() const;

  // --- members (names as the rest of the program uses them)
  bool m_bMemoryStopShown = false;
  std::string m_strTextOutputColumn;
  std::string m_strResourceWarning;
  std::string m_strConnect;
  bool m_bKeepConnectOptions = false;
  bool m_bDisconnected = false;
  bool m_bClosing = false;
  bool m_bDestroying = false;
  bool m_bHighDpiDisplay = false;
  bool m_bAutoAdjustColWidth;
  int m_nGridColWidthLimit = 7;
  int m_nGridRowsPerPage = 7;
  int m_nLogPixelsX = -1;
  int m_nLogPixelsY = -1;
  int m_nGridRowHeightPx = -1;
  int m_nGridRowHeightTwips = -1;
  int m_nTwipsPerPixelX = -1;
  bool m_bTransactionOpen = false;
  bool m_bTransactionDirty = false;
  bool m_bDbmsText = false, m_bDbmsAccess = false, m_bDbmsExcel = false, m_bDbmsParadox = false,
       m_bDbmsDBase = false, m_bDbmsFirebird = false, m_bDbmsPervasive = false,
       m_bDbmsIngres = false, m_bDbmsMimer = false, m_bDbmsInterBase = false,
       m_bDbmsInformix = false, m_bDbmsPostgreSql = false;
  bool m_bPostgreSqlDatabaseInString = false;
  bool m_bHasCurrentCatalog = false;
  bool m_bCatalogReconnectRunning = false;
  bool m_bInfoMessages = false;
  std::string m_strConnectNoPwdValue;
  std::string m_strConnectNoPwd;
  std::string m_strCatalogSeparator;
  std::string m_strDefaultCatalogSeparator;
  bool m_bTrimTrailingWsc;
  bool m_bUseSetParseOnly = false, m_bCanScriptTableDefinition = false,
       m_bCanShowObjectText = false, m_bCanShowDependencies = false,
       m_bCanShowProcDependencies = false;
  bool m_bTextFromSelection = false;
  std::string m_strPendingMessages;
  bool m_bMsAccuracy;
  int m_nTagPrefixState1 = 0;
  int m_nTagPrefixState2 = 0;
  bool m_bTagPrefixMode = false;
  std::string m_strTagPrefix;
  std::atomic<bool> m_bFindInFilesRunning{false};
  // The messages of the last run are Find in Files output (its lines name files).
  bool m_bFindInFilesOutput = false;
  bool m_bAutoCommit;
  bool m_bAutoCommitConfigured;
  bool m_bTransactionsSupported = false;
  bool m_bDisplayDbmsNameVersion;
  std::deque<std::string> m_batchQueue;
  std::list<std::pair<std::string, int>> m_errorBatches;  // tagged error text, batch position
  std::list<std::string> m_tags;
  int m_nErrorTagCount = 0;
  int m_nResultSetsSaved = 0;
  bool m_bPrintPreview = false;
  int m_nMessagesSelStart = 0;
  int m_nMessagesSelEnd = 0;
  bool m_bCloseAfterRun = false;
  bool m_bRunAndCloseSummary = false;
  bool m_bRunHadError = false;
  bool m_bStopOnError;
  bool m_bRowLimit = false;
  int m_nRowLimit = 100;
  std::string m_strBatchSeparator;
  bool m_bOneRunSeparator = false;
  bool m_bFileDatabase = false;
  bool m_bDbmsSqlServer = false, m_bSqlServer7OrLater = false, m_bDbmsVisualFoxPro = false,
       m_bDbmsDb2 = false, m_bDbmsOracle = false, m_bOracle92OrLater = false,
       m_bDbmsMySql = false, m_bDbmsSybaseAse = false, m_bSybaseAse11Or12 = false,
       m_bDbmsSqlAnywhere = false, m_bDbmsFileMaker = false;
  bool m_bTransactSqlFamily = false;
  bool m_bMultipleResultSets = false;
  bool m_bHasSQLProcedures = true;
  bool m_bHasSQLProcedureColumns = false, m_bHasSQLRowCount = false, m_bHasSQLCancel = false,
       m_bHasSQLNativeSql = false;
  std::string m_strQuotePrefix, m_strQuoteSuffix, m_strIdentifierQuoteChar;
  bool m_bUseQuotedIdentifiers;
  bool m_bObjectExplorerVisible = true;
  bool m_bOutputVisible = true;
  int m_nPaneAutoCommit = 1, m_nPaneExecTime = 2, m_nPaneResultInfo = 3, m_nPaneLineCol = 4;
  int m_cxPaneExecTime = 100, m_cxPaneResultInfo = 230, m_cxPaneLineCol = 100;
  std::string m_strLineColText = "Ln 1, Col 1";
  int m_nQueryTimeout = 0;
  bool m_bResultsInText = false;
  bool m_bExecuteAndSave = false;
  bool m_bTextModeForcedBySave = false;
  std::string m_strExecTime;
  std::string m_strExecTimeMs = ".000";
  std::atomic<bool> m_bCancelPending{false};
  std::string m_strStatusText;
  std::string m_strStatusTextSaved;
  bool m_bRunCompleted = false;
  int m_nThreadPriority = 0;
  std::atomic<bool> m_bCanceled{false};
  std::atomic<bool> m_bExecuting{false};
  std::atomic<bool> m_bFetching{false};
  std::string m_strDatabase, m_strServerName, m_strDbmsNameUpper, m_strDbmsName,
      m_strDataSourceName, m_strConnectStringDsn, m_strCaptionDsn, m_strCaptionDsnShort,
      m_strDsn, m_strDbmsVersion, m_strDriverName, m_strDriverVersion, m_strUserName,
      m_strPassword, m_strOdbcVersion;
  std::string m_strResultCaption = "Results grid #0 of 0; 0 row(s); 0 col(s)";
  int m_nCurrentGrid = 0;
  bool m_bExcelCheckerRaised = false;
  bool m_bDbNameFnChecked = false, m_bDbNameFnSupported = false, m_bDbNameFnUsed = false;
  bool m_bGridAddPending = false;
  bool m_bCloseSummaryDone = false;
  bool m_bClosedAfterRun = false;
  int m_nPageFileLimit = 92;
  int m_cxExplorerCur = 10;
  int m_cxExplorerMin = 10;
  bool m_bExplorerHiddenByOption = false;
  int m_nIsolationLevel = 0;
  int m_nLoginTimeout = 70;
  std::string m_strSavedCatalogText;
  int m_nMaxGridRows = 0x7FFFFFFE;
  bool m_bCatalogBarInUse = false;
  std::string m_strMessagesShown;
  bool m_bBeep;
  bool m_bResultsInTextWarning;
  bool m_bClientCreated = false;
  int m_nSelectionStart = -1;
  std::atomic<bool> m_bSplittingBatches{false};
  bool m_bTextModeForcedByNativeSql = false;
  int m_nFindOccurrences = 0, m_nFindMatchingFiles = 0, m_nFindFilesSearched = 0;
  int m_nInitialSizeCount = 0;

  // Set by the connection code while a connection handle is open.
  bool m_bHasConnectionHandle = false;
};
