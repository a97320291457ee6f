#pragma once
// The SELECT statements the explorer writes for "Return All Rows", "Return Top..." and the
// Save As commands, with the row limit in each DBMS's own dialect, the row-count wrapper of
// the Transact-SQL family and the text that goes into the editor.
#include <string>
#include <vector>

#include "connection/RecordsetOwner.h"
#include "explorer/ExplorerConnectionInfo.h"
#include "explorer/SchemaItems.h"

// What a SELECT reads from.
struct RowSelectSource {
  // The table or view (for column nodes: the object they belong to). Nothing is built without.
  const CSchemaObjectItem* pObject = nullptr;
  // Column nodes are the source: the names of the selected columns in tree order.
  bool bFromColumns = false;
  std::vector<std::string> selectedColumns;
  // For an object: list the columns by name (else "*").
  bool bIncludeColNames = true;
  // For an object listed by name: its columns in order; empty when they could not be read,
  // which falls back to the quoted name followed by ".*".
  std::vector<std::string> objectColumns;
};

// Whether a name can stand unquoted on this connection: a plain identifier that the DBMS
// does not fold to another case (PostgreSQL folds unquoted names to lower case; Oracle, DB2
// and InterBase to upper case), so that the unquoted name still names the same object.
bool CanStandUnquoted(const ExplorerConnectionInfo& info, const std::string& name);

// The identifier quotes to use around one name: the window's quotes, or the driver's quote
// character when quoting is off and the name could not stand unquoted.
void EffectiveQuotes(const ExplorerConnectionInfo& info, const std::string& name, std::string& prefix,
                     std::string& suffix);

// One identifier (a column name) quoted for generated SQL.
std::string QuoteColumnName(const ExplorerConnectionInfo& info, const std::string& name);

// The quoted, qualified name of an object as generated SQL refers to it. In the MySQL family
// the driver reports the database in the catalog column and the schema part is always empty:
// an object of a catalog other than the current one is qualified with that catalog. A name is
// never split: a dot inside it is part of the name.
std::string QuoteObjectName(const ExplorerConnectionInfo& info, const CSchemaObjectItem& object);

// The statement for nRows: -1 all rows, 0 the columns only, n > 0 at most n rows. Empty when
// nothing can be built. pName (when given) receives the quoted name of what is selected: the
// object, or the object, "." and the column ("_" for several columns). The row-count wrapper
// of the Transact-SQL family is not applied here (WrapWithSetRowCount).
std::string BuildSelectStatement(const ExplorerConnectionInfo& info, const RowSelectSource& source, int nRows,
                                 std::string* pName = nullptr);

// The Transact-SQL family's row count around a statement. An empty batch separator becomes
// "GO" for one run (oneRunSeparator set); all rows put "SET ROWCOUNT 0" first; n rows on a
// server without TOP put "SET ROWCOUNT n" first and "SET ROWCOUNT 0" last. Nothing is done
// outside the family.
void WrapWithSetRowCount(const ExplorerConnectionInfo& info, int nRows, std::string& sql,
                         std::string& batchSeparator, bool& oneRunSeparator);

// The text appended to the editor for generated SQL, and the offset in it where the
// selection of what runs starts (after the blank lines that separate it from earlier text).
// Every line end of the text is the editor's own (lineEnd), so that a saved file keeps one
// kind of line end.
struct EditorInsertion {
  std::string text;
  size_t selectFrom = 0;
};
EditorInsertion ComposeEditorInsertion(const ExplorerConnectionInfo& info, bool editorHasText, const std::string& sql,
                                       const std::string& batchSeparator, const std::string& lineEnd);

// The binary literal affixes the window's statements put around the hexadecimal digits of a
// binary value, so that a value copied from the results can stand in a WHERE clause: the
// driver's, except where they make no binary literal of the DBMS (SQLite reads 0x... as a
// number and nothing at all as a name; the quotes of the PostgreSQL and MariaDB drivers make a
// string), where the DBMS family's own form stands: X'..' for SQLite and the MySQL family,
// '\x..'::bytea for PostgreSQL.
BinaryLiteralAffixes BinaryLiteralsForDbms(const ExplorerConnectionInfo& info, const BinaryLiteralAffixes& driver);

// The proposed file name for saving an object's rows: the quoted name without its quotes,
// every character other than a letter or digit turned into "_".
std::string DefaultSaveFileName(const std::string& quotedName, const std::string& quotePrefix,
                                const std::string& quoteSuffix);

// The number typed into the "Number of Rows" prompt: decimal, anything larger than
// 2147483647 taken as 2147483647; -1 when the text is not a number.
int ParseRowLimit(const std::string& text);
