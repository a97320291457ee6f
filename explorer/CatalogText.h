#pragma once
// Texts the explorer derives from catalog rows: the folder a table type belongs to, the type
// list each folder asks for, procedure type texts, the type text behind column and parameter
// names and the parameter labels.
#include <map>
#include <string>

#include "explorer/SchemaItems.h"

// TYPE_NAME to CREATE_PARAMS of one driver (only types that have CREATE_PARAMS).
using TypeCreateParams = std::map<std::string, std::string>;

// The table-type list of SQLTables for a folder kind (2, 5, 9, 11 or 13); every list starts
// with 'TABLE'.
std::string TableTypeListForFolder(int folderKind);

// The folder kind a TABLE_TYPE belongs to (compared ignoring case), 0 for a type of no folder.
int FolderKindOfTableType(const std::string& tableType);

// The type text of a procedure row: "PACKAGE" on Oracle when the type is 0 or the name holds
// "."; else "<Unknown>", "Procedure" or "Function" for 0, 1, 2 and empty for other values.
std::string ProcedureTypeText(int procedureType, const std::string& name, bool oracle);

// The text in square brackets behind a column or parameter name. Empty when the type
// information is not loaded. May set the item's scale text to "0".
std::string FormatColumnTypeText(bool typeInfoLoaded, const TypeCreateParams& createParams, CSchemaColumnItem& item,
                                 int nullable);

// The suffix of a parameter's name and the direction word for a COLUMN_TYPE of
// SQLProcedureColumns; both empty for unknown values.
void ParameterDirection(int columnType, std::string& nameSuffix, std::string& word);

// The label of a parameter node from its name, type text and direction word.
std::string ParameterLabel(const std::string& name, const std::string& typeText, const std::string& direction);

// An object node's text: the name, followed by " (" schema ")" when there is a schema.
std::string ObjectNodeText(const std::string& name, const std::string& schema);
