#pragma once
// What a query window learns of its connection right after it opens: names and versions of
// the DBMS and the driver, the data source and user, separators, the identifier quote
// character, the optional ODBC functions the driver has, and the DBMS flags.
#include <string>

#include "connection/DbmsInfo.h"
#include "connection/KVDatabase.h"

struct ConnectionInfo : DbmsFlags {
  std::string m_strConnect;             // "ODBC;" form, as the connection keeps it
  std::string m_strConnectNoPwdValue;   // password values emptied
  std::string m_strConnectNoPwd;        // password entries removed
  std::string m_strPassword;
  std::string m_strDbmsNameUpper;
  std::string m_strDbmsName;
  std::string m_strDbmsVersion;
  std::string m_strDataSourceName;
  std::string m_strDsn;                 // empty for a connection without a data source
  std::string m_strConnectStringDsn;    // the FILEDSN value of the string
  std::string m_strUserName;
  std::string m_strDriverName;
  std::string m_strDriverVersion;
  std::string m_strCatalogSeparator;
  std::string m_strDefaultCatalogSeparator;
  std::string m_strIdentifierQuoteChar;
  std::string m_strQuotePrefix;
  std::string m_strQuoteSuffix;
  bool m_bTransactionsSupported = false;
  // In: the window's values before the connect; out: after it.
  std::string m_strBatchSeparator;
  bool m_bUseQuotedIdentifiers = false;
};

// Reads everything above from the open connection. Each driver call stands alone: one that
// fails leaves its value empty (a flag at its reset value) and the rest still run. Never
// throws. The identity and capability flags start from `info`'s current values, which the
// caller has reset.
void ReadConnectionInfo(CKVDatabase& db, ConnectionInfo& info) noexcept;

// One text of SQLGetInfo (a 260-byte answer); empty when the call fails.
std::string GetInfoText(CDatabase& db, SQLUSMALLINT infoType);

// Sets the window's quote strings from its quote character after the quoted-identifier switch.
void SetIdentifierQuotes(ConnectionInfo& info, bool on);

// The driver manager's ODBC version, kept once per process: the first connection that finds
// it empty fills it.
std::string GetOdbcVersionText();
void FillOdbcVersionText(CDatabase& db) noexcept;
