/*
 * Turns values from the driver's catalog rows into the strings the explorer works with: table-type
 * lists per folder, folder kinds per table type, and labels for procedures, columns, parameters
 * and objects. The functions keep no shared state and depend only on their arguments. The type
 * text and the direction word are built separately, and the parameter label puts such a pair into
 * one pair of square brackets.
 */
#include "explorer/CatalogText.h"

#include <vector>

#include "common/StringHelpers.h"

std::string TableTypeListForFolder(int folderKind) {
  std::string list = "'TABLE'";
  // The kind goes through UnsortedFolderKind first, so the cases compare against its result. A
  // kind without a case keeps the plain 'TABLE' list.
  switch (UnsortedFolderKind(folderKind)) {
    case kKindViewsFolder:
      list += ",'VIEW'";
      break;
    case kKindSystemTablesFolder:
      list += ",'SYSTEM TABLE'";
      break;
    case kKindSynonymsFolder:
      list += ",'ALIAS','SYNONYM'";
      break;
    case kKindTempTablesFolder:
      list += ",'GLOBAL TEMPORARY','LOCAL TEMPORARY'";
      break;
    default:
      break;
  }
  return list;
}

// Works against the lists above: both names of a pair, such as ALIAS and SYNONYM, lead back to the
// one folder that asks for them.
int FolderKindOfTableType(const std::string& tableType) {
  if (EqualsNoCase(tableType, "TABLE")) return kKindTablesFolder;
  if (EqualsNoCase(tableType, "VIEW")) return kKindViewsFolder;
  if (EqualsNoCase(tableType, "SYSTEM TABLE")) return kKindSystemTablesFolder;
  if (EqualsNoCase(tableType, "SYNONYM") || EqualsNoCase(tableType, "ALIAS")) return kKindSynonymsFolder;
  if (EqualsNoCase(tableType, "GLOBAL TEMPORARY") || EqualsNoCase(tableType, "LOCAL TEMPORARY"))
    return kKindTempTablesFolder;
  return 0;
}

std::string ProcedureTypeText(int procedureType, const std::string& name, bool oracle) {
  // This test must come before the switch: on Oracle a type 1 row named "PKG.PROC" gives
  // "PACKAGE", not "Procedure".
  if (oracle && (procedureType == 0 || name.find('.') != std::string::npos)) return "PACKAGE";
  switch (procedureType) {
    case 0:
      return "<Unknown>";
    case 1:
      return "Procedure";
    case 2:
      return "Function";
    default:
      return {};
  }
}

// Splits the type's CREATE_PARAMS at commas and collects the matching precision and scale texts in
// `size`. With "precision,scale", precision "10" and scale "2", `size` grows from "10" to "10,2",
// and "decimal" becomes "decimal(10,2)".
std::string FormatColumnTypeText(bool typeInfoLoaded, const TypeCreateParams& createParams, CSchemaColumnItem& item,
                                 int nullable) {
  if (!typeInfoLoaded) return {};
  std::string text;
  auto found = createParams.find(item.m_strTypeName);
  if (found == createParams.end()) {
    text = item.m_strTypeName;
  } else {
    static const char* const kLengthWords[] = {"length",   "max length",    "maxlength",     "SIZE",
                                               "max,length", "maximumlength", "maximum length"};
    std::string size;
    const std::string& params = found->second;
    size_t start = 0;
    while (start <= params.size()) {
      size_t comma = params.find(',', start);
      if (comma == std::string::npos) comma = params.size();
      const std::string piece = params.substr(start, comma - start);
      // Moved on before the `continue`, so an empty piece cannot stall the loop. After the last
      // piece `start` is size() + 1, which ends it.
      start = comma + 1;
      if (piece.empty()) continue;
      bool isLength = false;
      for (const char* word : kLengthWords)
        if (FindNoCase(piece, word) >= 0) isLength = true;
      if (isLength) {
        size = item.m_strPrecision;
      } else {
        if (piece.find("precision") != std::string::npos) size = item.m_strPrecision;
        if (piece.find("scale") != std::string::npos) {
          // The comma is added only after an earlier value, so a type with a scale alone gets no
          // leading comma.
          if (!size.empty()) size += ",";
          if (item.m_strScale.empty()) item.m_strScale = "0";
          size += item.m_strScale;
        }
      }
    }
    const std::string& typeName = item.m_strTypeName;
    if (!size.empty()) {
      // A name that brings its own parentheses is filled in place: "numeric() identity" with
      // "10,0" becomes "numeric(10,0) identity".
      auto paren = typeName.find("()");
      if (paren == std::string::npos) paren = typeName.find("( )");
      if (paren != std::string::npos)
        text = typeName.substr(0, paren + 1) + size + typeName.substr(paren + 1);
      else
        text = typeName + "(" + size + ")";
    } else {
      text = typeName + "(\?\?\?)";
    }
  }
  if (text.empty()) text = "<Unknown>";
  // Any value other than 0 and 1 leaves the nullability out.
  if (nullable == 1)
    text += " NULL";
  else if (nullable == 0)
    text += " NOT NULL";
  return text;
}

void ParameterDirection(int columnType, std::string& nameSuffix, std::string& word) {
  nameSuffix.clear();
  word.clear();
  switch (columnType) {
    case 1:
      nameSuffix = " (SQL_PARAM_INPUT)";
      word = "INPUT";
      break;
    case 2:
      nameSuffix = " (SQL_PARAM_INPUT_OUTPUT)";
      word = "INPUT_OUTPUT";
      break;
    case 3:
      nameSuffix = " (SQL_RESULT_COL)";
      word = "RESULT_COL";
      break;
    case 4:
      nameSuffix = " (SQL_PARAM_OUTPUT)";
      word = "OUTPUT";
      break;
    case 5:
      nameSuffix = " (SQL_RETURN_VALUE)";
      word = "RETURN_VALUE";
      break;
    default:
      break;
  }
}

std::string ParameterLabel(const std::string& name, const std::string& typeText, const std::string& direction) {
  // "id", "int" and "INPUT" give "id [int INPUT]"; without a direction it is "id [int]", and with
  // both empty "id []".
  if (!typeText.empty() || direction.empty())
    return name + " [" + typeText + (direction.empty() ? "]" : " " + direction + "]");
  return name + " [" + direction + "]";
}

std::string ObjectNodeText(const std::string& name, const std::string& schema) {
  return schema.empty() ? name : name + " (" + schema + ")";
}
