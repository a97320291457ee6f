#pragma once
// The names Copy puts on the clipboard from the object explorer, quoted as generated SQL
// quotes them so that they can be pasted into a statement.
#include <string>
#include <vector>

#include "explorer/ExplorerConnectionInfo.h"
#include "explorer/SchemaItems.h"

// A table, view or other object: its quoted, qualified name.
std::string CopyTextOfObject(const ExplorerConnectionInfo& info, const CSchemaObjectItem& object);

// Columns of one object in tree order, quoted and joined by ", "; each after the quoted object
// name and "." when withTable is set (never for the Text driver, which takes no qualified
// column names).
std::string CopyTextOfColumns(const ExplorerConnectionInfo& info, const CSchemaObjectItem& object,
                              const std::vector<std::string>& columns, bool withTable);

// A procedure: its name as the catalog gives it, without a Transact-SQL group number (";n").
std::string CopyTextOfProcedure(const ExplorerConnectionInfo& info, const CSchemaObjectItem& procedure);

// A procedure parameter: its label without the bracketed type and direction.
std::string CopyTextOfParameter(const std::string& label);
