#pragma once
// The catalog queries the explorer writes for "Definition" (of tables, and the source text of
// views and procedures) and "Dependencies", each in the dialect of the connected DBMS. Names
// from the catalog go into string literals with their quotes doubled (and, in the MySQL
// family, their backslashes too) and into identifiers through the explorer's quoting, so no
// object name can change what the query does.
#include <set>
#include <string>

#include "connection/KVDatabase.h"
#include "explorer/ExplorerConnectionInfo.h"
#include "explorer/SchemaItems.h"

// A script and the switches its one run needs.
struct DefinitionScript {
  std::string sql;               // empty: this DBMS has no such script
  std::string batchSeparator;    // the separator the run splits at
  bool oneRunSeparator = false;  // batchSeparator was empty and is "GO" for this run only
  std::string textOutputColumn;  // MySQL family: the result column the text run prints
  bool adoxDefinition = false;   // file database: the text asks for a definition read by ADOX
};

// Index names are kept ordered byte-wise, each once.
using IndexNameSet = std::set<std::string>;

// The table's definition: its columns and indexes, or its creating statement. indexNames is
// used by Oracle 9.2 or later only (LoadIndexNames).
DefinitionScript BuildTableDefinitionSql(const ExplorerConnectionInfo& info, const CSchemaObjectItem& object,
                                         const IndexNameSet& indexNames, const std::string& batchSeparator);

// Whether the table definition of this DBMS is read as text (the statements return one long
// text column each).
bool TableDefinitionWantsText(const ExplorerConnectionInfo& info);

// The source text of a view (procedure false) or procedure or function (procedure true).
DefinitionScript BuildObjectTextSql(const ExplorerConnectionInfo& info, const CSchemaObjectItem& object,
                                    bool procedure, const std::string& batchSeparator);

// What depends on the object and what it depends on; column is the selected column of the
// object, or null.
DefinitionScript BuildDependenciesSql(const ExplorerConnectionInfo& info, const CSchemaColumnItem* column,
                                      const CSchemaObjectItem& object, const std::string& batchSeparator);

// The DB2 dependency script: a series of commented queries chosen by the object's type text
// (views, aliases, everything else).
std::string BuildDb2DependenciesSql(const ExplorerConnectionInfo& info, const CSchemaObjectItem& object);

// The object's index names from SQLStatistics (empty names skipped). A failure while reading
// is dropped: the names read so far are returned.
IndexNameSet LoadIndexNames(CKVDatabase& db, const ExplorerConnectionInfo& info, const CSchemaObjectItem& object);
