#pragma once
// The program's database exception and the collection of informational driver messages.
#include <sql.h>
#include <sqlext.h>

#include "connection/RecordsetOwner.h"
#include "platform/odbc/DBException.h"

class CKVDBException : public CDBException {
 public:
  explicit CKVDBException(SQLRETURN nRetCode);
  ~CKVDBException() override;
};

// Appends the pending diagnostics of the statement to the owner's message target, one line
// per record without the bracketed vendor prefixes; successive calls are separated by an
// empty line, and the target never ends in white space afterwards. Records with SQLSTATE
// 01004 or 02000 end the collection; 00000 records with a text (server notices) are messages.
// Best effort: never throws. A null owner does nothing.
void CollectInfoMessages(IRecordsetOwner* pOwner, SQLHSTMT hstmt);

// Removes leading "[...]" parts (and the one blank after each) from a driver message.
std::string StripVendorPrefixes(std::string text);
