/*
 * Writes the row-select statements of the explorer in the dialect of the connected DBMS and
 * prepares them for the editor. ParseRowLimit turns typed text into a limit, where -1 means all
 * rows; BuildSelectStatement and WrapWithSetRowCount both take a limit with that meaning.
 * BuildSelectStatement puts the limit into the statement where the dialect has a clause for it,
 * and WrapWithSetRowCount adds batches around it for the Transact-SQL family.
 * ComposeEditorInsertion comes last, since it fixes line ends and appends the terminator and batch
 * separator.
 */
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
    // Tests the output rather than an index, so skipped empty names leave no stray comma: "", "a",
    // "b" gives "a, b" before quoting.
    if (!out.empty()) out += ", ";
    out += QuoteColumnName(info, name);
  }
  return out;
}

// The case the DBMS folds an unquoted identifier to: 'l' lower, 'u' upper, 0 none.
char FoldedCase(const ExplorerConnectionInfo& info) {
  if (info.m_bDbmsPostgreSql) return 'l';
  if (info.m_bDbmsOracle || info.m_bDbmsDb2 || info.m_bDbmsInterBase) return 'u';
  return 0;
}

}  // namespace

// A name must also survive case folding. "Orders" unquoted would be read as "orders" by PostgreSQL
// and as "ORDERS" by Oracle, so it needs quotes on both, while "ORDERS" can stand as it is on
// Oracle.
bool CanStandUnquoted(const ExplorerConnectionInfo& info, const std::string& name) {
  if (!IsPlainIdentifier(name)) return false;
  const char fold = FoldedCase(info);
  for (char c : name) {
    if (fold == 'l' && c >= 'A' && c <= 'Z') return false;
    if (fold == 'u' && c >= 'a' && c <= 'z') return false;
  }
  return true;
}

void EffectiveQuotes(const ExplorerConnectionInfo& info, const std::string& name, std::string& prefix,
                     std::string& suffix) {
  prefix = info.m_strQuotePrefix;
  suffix = info.m_strQuoteSuffix;
  // Configured quotes win if either one is set. The driver's character is used only for names that
  // need it, and one made of blanks counts as none, leaving the name unquoted.
  if (prefix.empty() && suffix.empty() && !CanStandUnquoted(info, name)) {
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
  // MySQL objects carry their database in the catalog. It is written only when it differs from the
  // current one and no schema is given.
  const bool otherCatalog = info.m_bDbmsMySql && object.m_strSchema.empty() && !object.m_strCatalog.empty() &&
                            object.m_strCatalog != info.m_strCurrentCatalog;
  // One pair of quotes for all parts: the driver's when any part could not stand unquoted.
  std::string prefix, suffix;
  // EffectiveQuotes looks at a single name, so the probe is replaced by a part that can't stand
  // unquoted, if there is one. On PostgreSQL with no configured quotes, schema "Sales" and name
  // "orders" make "Sales" the probe, and both parts get the driver's quotes.
  std::string probe = name;
  if (!object.m_strSchema.empty() && !CanStandUnquoted(info, object.m_strSchema)) probe = object.m_strSchema;
  if (otherCatalog && !CanStandUnquoted(info, object.m_strCatalog)) probe = object.m_strCatalog;
  EffectiveQuotes(info, probe, prefix, suffix);
  if (otherCatalog) {
    const std::string& sep = info.m_strCatalogSeparator.empty() ? info.m_strDefaultCatalogSeparator
                                                                : info.m_strCatalogSeparator;
    return QuoteName(prefix, object.m_strCatalog, suffix) + sep + QuoteName(prefix, name, suffix);
  }
  return QuoteQualifiedName(prefix, object.m_strSchema, name, suffix, info.m_strDefaultCatalogSeparator);
}

// Returns an empty string, leaving *pName untouched, when there is no object or when columns were
// asked for but no name is left to select. A negative nRows sets no limit.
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
    // ROWNUM is compared with "<", hence the plus one: a limit of 10 gives "ROWNUM < 11", and 0
    // gives "ROWNUM < 1", which returns no rows.
    if (info.m_bDbmsOracle) {
      // In 64 bits, so that the largest limit does not overflow.
      sql += " WHERE ROWNUM < " + std::to_string(static_cast<long long>(nRows) + 1);
    } else if (info.m_bDbmsDb2) {
      // A limit of 0 is written as a false condition instead of a row clause, so the result still
      // has its columns but no rows.
      sql += nRows == 0 ? " WHERE 1 = 2" : " FETCH FIRST " + n + " ROWS ONLY";
    } else if (UsesTop(info)) {
      if (nRows == 0) {
        sql += " WHERE 1 = 2";
      } else {
        // TOP stands before the column list, so the statement is rebuilt instead of extended.
        sql = "SELECT TOP " + n + " " + columnPart + " FROM " + quotedName;
        // Visual FoxPro accepts TOP only together with ORDER BY.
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

  // For table t the name is t itself, t.id for the single selected column id, and t._ for several
  // columns.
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
  // Runs even if no wrapper is added below, so the caller gets "GO" in any case. oneRunSeparator
  // is only ever set to true here, so it must hold a value before the call.
  if (batchSeparator.empty()) {
    batchSeparator = "GO";
    oneRunSeparator = true;
  }
  // SET ROWCOUNT lasts for the session, so an unlimited select first resets a count that may still
  // be in force.
  if (nRows == -1) {
    // Only -1 asks for the reset; other negative values leave the statement alone.
    sql = "SET ROWCOUNT 0\n" + batchSeparator + "\n" + sql;
  } else if (nRows > 0 && !info.m_bSqlServer7OrLater) {
    sql = "SET ROWCOUNT " + std::to_string(nRows) + "\n" + batchSeparator + "\n" + sql + "\n" + batchSeparator +
          "\n" + "SET ROWCOUNT 0";
  }
}

EditorInsertion ComposeEditorInsertion(const ExplorerConnectionInfo& info, bool editorHasText, const std::string& sql,
                                       const std::string& batchSeparator, const std::string& lineEnd) {
  // Generated statements carry "\n" inside (row-count wrappers, scripts); they take the
  // editor's line end like the separating lines do.
  std::string body = ReplaceAll(ReplaceAll(sql, "\r\n", "\n"), "\r", "\n");
  // Done after all line breaks have become "\n". "\r\n" is replaced before a lone "\r", otherwise
  // each pair would turn into two breaks.
  if (lineEnd != "\n") body = ReplaceAll(body, "\n", lineEnd);
  EditorInsertion out;
  if (editorHasText) out.text = lineEnd + lineEnd;
  // Taken before the body is appended, so the selection starts at the statement and not at the
  // blank lines. With existing text and "\r\n" line ends it is 4; in an empty editor it is 0.
  out.selectFrom = out.text.size();
  out.text += body;
  if (info.m_bDbmsVisualFoxPro || info.m_bDbmsDb2 || info.m_bDbmsMySql || info.m_bDbmsInformix ||
      info.m_bDbmsPostgreSql || info.m_bDbmsInterBase || info.m_bDbmsMimer || info.m_bDbmsIngres)
    out.text += ";";
  // Placed after the semicolon and on a line of its own, as a batch separator has to be.
  if (!batchSeparator.empty()) out.text += lineEnd + batchSeparator;
  return out;
}

namespace {

// Recognized by the DBMS name, with "SQLite" found anywhere in it in any case.
bool IsSqlite(const ExplorerConnectionInfo& info) { return FindNoCase(info.m_strDbmsName, "SQLite") >= 0; }

// One prefix and suffix pair: kept when it makes a binary literal of the DBMS.
void MendBinaryAffixes(const ExplorerConnectionInfo& info, std::string& prefix, std::string& suffix) {
  if (IsSqlite(info)) {
    // Prefix and suffix are judged and replaced as a pair, since half of one form with half of
    // another makes no literal. On MySQL, "0x" with suffix "'" fits neither accepted form and
    // becomes X'...'. A DBMS without a branch keeps the driver's pair.
    if (!(EqualsNoCase(prefix, "X'") && suffix == "'")) prefix = "X'", suffix = "'";
  } else if (info.m_bDbmsMySql) {
    const bool hex = EqualsNoCase(prefix, "0x") && suffix.empty();
    const bool quoted = EqualsNoCase(prefix, "X'") && suffix == "'";
    if (!hex && !quoted) prefix = "X'", suffix = "'";
  } else if (info.m_bDbmsPostgreSql) {
    if (!(EqualsNoCase(prefix, "'\\x") && EqualsNoCase(suffix, "'::bytea"))) prefix = "'\\x", suffix = "'::bytea";
  }
}

}  // namespace

BinaryLiteralAffixes BinaryLiteralsForDbms(const ExplorerConnectionInfo& info, const BinaryLiteralAffixes& driver) {
  BinaryLiteralAffixes out = driver;
  MendBinaryAffixes(info, out.m_strBinaryPrefix, out.m_strBinarySuffix);
  MendBinaryAffixes(info, out.m_strVarBinaryPrefix, out.m_strVarBinarySuffix);
  MendBinaryAffixes(info, out.m_strLongVarBinaryPrefix, out.m_strLongVarBinarySuffix);
  return out;
}

// Removes the quotes wherever they occur, not only at the ends: "[dbo].[Orders]" becomes
// "dbo.Orders" before the file name is sanitized.
std::string DefaultSaveFileName(const std::string& quotedName, const std::string& quotePrefix,
                                const std::string& quoteSuffix) {
  std::string name = quotedName;
  if (!quotePrefix.empty()) name = ReplaceAll(name, quotePrefix, "");
  if (!quoteSuffix.empty()) name = ReplaceAll(name, quoteSuffix, "");
  return SanitizeFileName(name);
}

// Text that isn't all digits means no limit, so "-5" and "ten" both give -1, while "0" is a real
// limit of no rows.
int ParseRowLimit(const std::string& text) {
  const std::string t = Trim(text);
  if (t.empty()) return -1;
  long long value = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    // Checked after every digit, so the 64-bit value stays far from overflowing. Reading stops
    // here, and a larger number becomes INT_MAX.
    if (value > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(value);
}
