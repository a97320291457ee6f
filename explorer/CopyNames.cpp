/*
 * Turns explorer items into clipboard text: objects and columns pass through the quoting helpers
 * of generated SQL, while procedure and parameter texts are plain and merely cut at a marker
 * character.
 */
#include "explorer/CopyNames.h"

#include "common/StringHelpers.h"
#include "explorer/RowSql.h"

std::string CopyTextOfObject(const ExplorerConnectionInfo& info, const CSchemaObjectItem& object) {
  return QuoteObjectName(info, object);
}

std::string CopyTextOfColumns(const ExplorerConnectionInfo& info, const CSchemaObjectItem& object,
                              const std::vector<std::string>& columns, bool withTable) {
  const std::string table = withTable && !info.m_bDbmsText
                                ? QuoteObjectName(info, object) + info.m_strDefaultCatalogSeparator
                                : std::string();
  std::string out;
  for (const std::string& column : columns) {
    if (!out.empty()) out += ", ";
    out += table + QuoteColumnName(info, column);
  }
  return out;
}

std::string CopyTextOfProcedure(const ExplorerConnectionInfo& info, const CSchemaObjectItem& procedure) {
  std::string name = procedure.m_strName;
  // Without a ';' find gives npos and substr keeps the whole name; "calc;2" becomes "calc".
  if (info.m_bTransactSqlFamily) name = name.substr(0, name.find(';'));
  return name;
}

std::string CopyTextOfParameter(const std::string& label) {
  // The last bracket counts, so brackets within the name survive: "a[1] [int]" gives "a[1]".
  const size_t cut = label.rfind('[');
  return cut == std::string::npos ? label : TrimRight(std::string_view(label).substr(0, cut));
}
