#include "explorer/RowSql.h"

#include <climits>

#include "common/StringHelpers.h"
#include "explorer/Quoting.h"

namespace {

bool UsesTop(const ExplorerConnectionInfo& info) {
  return info.m_bFileDatabase || info.m_bDbmsVisualFoxPro || info.m_bSqlServer7OrLater || info.m_bDbmsIngres ||
         info.m_bDbmsPervasive;
}

std::string JoinNames(const ExplorerConnectionInfo& info, const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) {
    if (name.empty()) continue;
    if (!out.empty()) out += ", ";
    out += QuoteColumnName(info, name);
  }
  return out;
}

}  // namespace

void EffectiveQuotes(const ExplorerConnectionInfo& info, const std::string& name, std::string& prefix,
                     std::string& suffix) {
  prefix = info.m_strQuotePrefix;
  suffix = info.m_strQuoteSuffix;
  if (prefix.empty() && suffix.empty() && !IsPlainIdentifier(name)) {
    const std::string q = Trim(info.m_strIdentifierQuoteChar);
    if (!q.empty()) prefix = suffix = q;
  }
}

std::string QuoteColumnName(const ExplorerConnectionInfo& info, const std::string& name) {
  std::string prefix, suffix;
  EffectiveQuotes(info, name, prefix, suffix);
  return QuoteName(prefix, name, suffix);
}

std::string QuoteObjectName(const ExplorerConnectionInfo& info, const CSchemaObjectItem& object) {
  const std::string& name = object.m_strName;
  // One pair of quotes for all parts: the driver's when any part could not stand unquoted.
  std::string prefix, suffix;
  std::string probe = name;
  for (const std::string* part : {&object.m_strSchema, &object.m_strCatalog})
    if (!part->empty() && !IsPlainIdentifier(*part)) probe = *part;
  EffectiveQuotes(info, probe, prefix, suffix);
  if (info.m_bDbmsMySql) {
    const std::string& sep = info.m_strCatalogSeparator;
    auto at = sep.empty() ? std::string::npos : name.find(sep);
    if (at != std::string::npos) {
      std::string catalog = name.substr(0, at);
      std::string rest = name.substr(at + sep.size());
      return QuoteQualifiedName(prefix, object.m_strSchema, catalog, suffix, info.m_strDefaultCatalogSeparator) +
             sep + QuoteName(prefix, rest, suffix);
    }
    if (object.m_strSchema.empty() && !object.m_strCatalog.empty() &&
        object.m_strCatalog != info.m_strCurrentCatalog) {
      return QuoteName(prefix, object.m_strCatalog, suffix) + (sep.empty() ? "." : sep) +
             QuoteName(prefix, name, suffix);
    }
  }
  return QuoteQualifiedName(prefix, object.m_strSchema, name, suffix, info.m_strDefaultCatalogSeparator);
}

std::string CatalogCallName(const ExplorerConnectionInfo& info, const CSchemaObjectItem& object) {
  if (info.m_bDbmsMySql && !info.m_strCatalogSeparator.empty()) {
    auto at = object.m_strName.find(info.m_strCatalogSeparator);
    if (at != std::string::npos) return object.m_strName.substr(at + info.m_strCatalogSeparator.size());
  }
  return object.m_strName;
}

std::string BuildSelectStatement(const ExplorerConnectionInfo& info, const RowSelectSource& source, int nRows,
                                 std::string* pName) {
  if (source.pObject == nullptr) return {};
  const std::string quotedName = QuoteObjectName(info, *source.pObject);

  std::string columnPart;
  if (source.bFromColumns) {
    columnPart = JoinNames(info, source.selectedColumns);
    if (columnPart.empty()) return {};
  } else if (!source.bIncludeColNames) {
    columnPart = "*";
  } else {
    columnPart = JoinNames(info, source.objectColumns);
    if (columnPart.empty()) columnPart = info.m_bDbmsText ? "*" : quotedName + ".*";
  }

  std::string sql = "SELECT " + columnPart + " FROM " + quotedName;
  if (nRows >= 0) {
    const std::string n = std::to_string(nRows);
    if (info.m_bDbmsOracle) {
      // In 64 bits, so that the largest limit does not overflow.
      sql += " WHERE ROWNUM < " + std::to_string(static_cast<long long>(nRows) + 1);
    } else if (info.m_bDbmsDb2) {
      sql += nRows == 0 ? " WHERE 1 = 2" : " FETCH FIRST " + n + " ROWS ONLY";
    } else if (UsesTop(info)) {
      if (nRows == 0) {
        sql += " WHERE 1 = 2";
      } else {
        sql = "SELECT TOP " + n + " " + columnPart + " FROM " + quotedName;
        if (info.m_bDbmsVisualFoxPro) sql += " ORDER BY 1";
      }
    } else if (info.m_bDbmsInformix) {
      if (nRows == 0)
        sql += " WHERE 1 = 2";
      else
        sql = "SELECT FIRST " + n + " " + columnPart + " FROM " + quotedName;
    } else if (info.m_bDbmsMySql) {
      sql += " LIMIT " + n + " ";
    } else if (nRows == 0) {
      sql += " WHERE 1 = 2";
    }
  }
  sql = Trim(sql);

  if (pName != nullptr) {
    if (!source.bFromColumns) {
      *pName = quotedName;
    } else if (source.selectedColumns.size() > 1) {
      *pName = quotedName + "._";
    } else {
      *pName = quotedName + "." + columnPart;
    }
  }
  return sql;
}

void WrapWithSetRowCount(const ExplorerConnectionInfo& info, int nRows, std::string& sql,
                         std::string& batchSeparator, bool& oneRunSeparator) {
  if (!info.m_bTransactSqlFamily) return;
  if (batchSeparator.empty()) {
    batchSeparator = "GO";
    oneRunSeparator = true;
  }
  if (nRows == -1) {
    sql = "SET ROWCOUNT 0\n" + batchSeparator + "\n" + sql;
  } else if (nRows > 0 && !info.m_bSqlServer7OrLater) {
    sql = "SET ROWCOUNT " + std::to_string(nRows) + "\n" + batchSeparator + "\n" + sql + "\n" + batchSeparator +
          "\n" + "SET ROWCOUNT 0";
  }
}

EditorInsertion ComposeEditorInsertion(const ExplorerConnectionInfo& info, bool editorHasText, const std::string& sql,
                                       const std::string& batchSeparator) {
  EditorInsertion out;
  if (editorHasText) out.text = "\r\n\r\n";
  out.selectFrom = out.text.size();
  out.text += sql;
  if (info.m_bDbmsVisualFoxPro || info.m_bDbmsDb2 || info.m_bDbmsMySql || info.m_bDbmsInformix ||
      info.m_bDbmsPostgreSql || info.m_bDbmsInterBase || info.m_bDbmsMimer || info.m_bDbmsIngres)
    out.text += ";";
  if (!batchSeparator.empty()) out.text += "\r\n" + batchSeparator;
  return out;
}

std::string DefaultSaveFileName(const std::string& quotedName, const std::string& quotePrefix,
                                const std::string& quoteSuffix) {
  std::string name = quotedName;
  if (!quotePrefix.empty()) name = ReplaceAll(name, quotePrefix, "");
  if (!quoteSuffix.empty()) name = ReplaceAll(name, quoteSuffix, "");
  return SanitizeFileName(name);
}

int ParseRowLimit(const std::string& text) {
  const std::string t = Trim(text);
  if (t.empty()) return -1;
  long long value = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    if (value > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(value);
}
