/*
 * Gathers what a driver says about itself for two pages, general information and supported
 * functions, and writes each page as report text. LoadData fills a page's stored entries from an
 * open DriverInfoSource, and WriteText appends the page to a string the caller owns. The general
 * page writes what it stored, so it must be loaded first; the functions page asks the driver again
 * and needs no earlier load. Entries of the general page are found by number, and the function
 * tables are built once and shared by loading and writing.
 */
#include "drvinfo/InfoPageData.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "common/ConnectString.h"
#include "common/StringHelpers.h"
#include "drvinfo/InfoHelpers.h"

namespace drvinfo {

// Gives a pointer into the stored list, or null for an unknown id. LoadData uses the result
// without a test, so an id it names must be in the constructor's table.
InfoText* InfoPageData::Text(int id) {
  for (auto& t : m_texts)
    if (t.id == id) return &t;
  return nullptr;
}

// Searches by id as Text does; null tells the caller that the page has no such check.
InfoCheck* InfoPageData::Check(int id) {
  for (auto& c : m_checks)
    if (c.id == id) return &c;
  return nullptr;
}

// The static empty string gives an unknown id something to refer to after the return, so a missing
// entry is written as a blank value.
const std::string& InfoPageData::Value(int id) {
  static const std::string empty;
  InfoText* t = Text(id);
  return t ? t->value : empty;
}

// Names come out in the order of `items`, not of the stored checks, and an id the page lacks
// counts as unchecked. With A and C checked out of A, B, C the result is "A,C"; `none` stands in
// when nothing is checked.
std::string InfoPageData::CheckedNames(std::initializer_list<std::pair<int, const char*>> items, const char* none) {
  std::string out;
  for (const auto& [id, name] : items) {
    InfoCheck* check = Check(id);
    if (!check || !check->checked) continue;
    if (!out.empty()) out += ',';
    out += name;
  }
  return out.empty() ? std::string(none) : out;
}

// ---- Driver Information

DriverInfoData::DriverInfoData() {
  // The numbers are the keys by which LoadData and WriteText reach these entries, so a number
  // changed here must change there too. Values start empty and stay so until a load.
  m_texts = {{1000, "Data Source Name:", {}},   {1001, "User Name:", {}},
             {1002, "Server Name:", {}},        {121, "Database Name:", {}},
             {1003, "DBMS Name:", {}},          {1004, "DBMS Version:", {}},
             {1005, "Driver Name:", {}},        {1006, "Driver Version:", {}},
             {1007, "Driver ODBC Version:", {}}, {1011, "ODBC Version:", {}},
             {1012, "ODBC API Conformance:", {}}, {1013, "ODBC SQL Conformance:", {}},
             {1014, "SAG Compliant:", {}},      {1015, "Integrity:", {}},
             {1018, "Active Connections:", {}}, {1019, "Active Statements:", {}},
             {1020, "Multiple Result Sets:", {}}, {1021, "File Usage:", {}},
             {1022, "Read-Write Status:", {}},  {1027, "Accessible Procedures:", {}},
             {1028, "Accessible Tables:", {}}};
}

namespace {

// The first entry of any of these keys, decoded; empty when none is there.
std::string FirstValue(const std::string& connect, std::initializer_list<const char*> keys) {
  // A connection string that cannot be read counts as one without the keys, so a bad string costs
  // the page one value and not the whole load.
  try {
    std::string body = StripOdbcPrefix(connect);
    for (const char* key : keys) {
      // The order of the keys decides, not their order in the string: "User ID=a;UID=b" gives b
      // when UID is asked for first.
      if (auto v = GetConnectStringValue(body, key)) return *v;
    }
  } catch (...) {
  }
  return {};
}

std::string LimitCount(std::uint16_t value) { return value == 0 ? "No Limit" : std::to_string(value); }

}  // namespace

std::string UserFromConnectString(const std::string& connect) { return FirstValue(connect, {"UID", "User ID"}); }

std::string ServerFromConnectString(const std::string& server, const std::string& connect) {
  // The driver's own answer wins; the connection string is read only when that answer is empty.
  std::string result = server.empty() ? FirstValue(connect, {"Server", "SRVR"}) : server;
  // Without a server name the port is dropped, so the result is never a lone ":5433".
  if (result.empty()) return result;
  std::string port = Trim(FirstValue(connect, {"Port"}));
  // The port is added to a name from either source: db1 with Port=5433 becomes "db1:5433".
  if (!port.empty()) result += ":" + port;
  return result;
}

void DriverInfoData::LoadData(DriverInfoSource& s) {
  // A closed source leaves the values as they are; it does not clear them.
  if (!s.IsOpen()) return;
  Text(1000)->value = GetInfoString(s, SQL_DATA_SOURCE_NAME);
  std::string user = GetInfoString(s, SQL_USER_NAME);
  // When the driver names no user, the name given at connect time is shown instead.
  if (user.empty()) user = UserFromConnectString(s.ConnectString());
  Text(1001)->value = user;
  Text(1002)->value = ServerFromConnectString(GetInfoString(s, SQL_SERVER_NAME), s.ConnectString());
  Text(121)->value = GetInfoString(s, SQL_DATABASE_NAME);
  Text(1003)->value = GetInfoString(s, SQL_DBMS_NAME);
  Text(1004)->value = GetInfoString(s, SQL_DBMS_VER);
  Text(1005)->value = GetInfoString(s, SQL_DRIVER_NAME);
  Text(1006)->value = GetInfoString(s, SQL_DRIVER_VER);
  Text(1007)->value = GetInfoString(s, SQL_DRIVER_ODBC_VER);
  Text(1011)->value = GetInfoString(s, SQL_ODBC_VER);
  // A code outside the table leaves the entry untouched, which on a first load means blank.
  SetCodedText(Text(1012)->value, s.InfoU16(SQL_ODBC_API_CONFORMANCE), {{0, "Core"}, {1, "Level 1"}, {2, "Level 2"}});
  SetCodedText(Text(1013)->value, s.InfoU16(SQL_ODBC_SQL_CONFORMANCE),
               {{0, "Minimum"}, {1, "Core"}, {2, "Extended"}});
  SetCodedText(Text(1014)->value, s.InfoU16(SQL_ODBC_SAG_CLI_CONFORMANCE), {{0, "No"}, {1, "Yes"}});
  Text(1015)->value = SupportedText(s, SQL_INTEGRITY);
  Text(1018)->value = LimitCount(s.InfoU16(SQL_ACTIVE_CONNECTIONS));
  Text(1019)->value = LimitCount(s.InfoU16(SQL_ACTIVE_STATEMENTS));
  Text(1020)->value = SupportedText(s, SQL_MULT_RESULT_SETS);
  SetCodedText(Text(1021)->value, s.InfoU16(SQL_FILE_USAGE),
               {{0, "<n/a>, Driver not single-tier"}, {1, "Files are Tables"}, {2, "Files are Qualifiers"}});
  // Only the exact answers Y and N set a text here, so an empty answer from a failed call does not
  // change the entry.
  std::string readOnly = GetInfoString(s, SQL_DATA_SOURCE_READ_ONLY);
  if (readOnly == "Y") Text(1022)->value = "Data source is read-only";
  if (readOnly == "N") Text(1022)->value = "Data source is read-write";
  Text(1027)->value = YesNoText(s, SQL_ACCESSIBLE_PROCEDURES);
  Text(1028)->value = YesNoText(s, SQL_ACCESSIBLE_TABLES);
}

// The source is used only for the open test; the rows come from the values LoadData stored.
void DriverInfoData::WriteText(DriverInfoSource& s, std::string& out) {
  if (!s.IsOpen()) return;
  out += "Driver Information\n------------------\n";
  // 21 is the length of the longest label, "Accessible Procedures", so the separators of all rows
  // line up. "DBMS" gets 17 blanks in front.
  const size_t w = 21;
  WriteRow(out, "Data Source Name", w, Value(1000));
  WriteRow(out, "Database Name", w, Value(121));
  WriteRow(out, "User Name", w, Value(1001));
  WriteRow(out, "Server Name", w, Value(1002));
  // Name and version share a row, and the word between them is written even when either is blank.
  WriteRow(out, "DBMS", w, Value(1003) + " version " + Value(1004));
  WriteRow(out, "Driver", w, Value(1005) + " version " + Value(1006));
  WriteRow(out, "Driver ODBC Ver.", w, Value(1007));
  WriteRow(out, "ODBC Version", w, Value(1011));
  WriteRow(out, "API Conformance", w, Value(1012));
  WriteRow(out, "SQL Conformance", w, Value(1013));
  WriteRow(out, "SAG CLI Conformance", w, Value(1014));
  WriteRow(out, "Integrity", w, Value(1015));
  WriteRow(out, "Active Connections", w, Value(1018));
  WriteRow(out, "Active Statements", w, Value(1019));
  WriteRow(out, "Multiple Result Sets", w, Value(1020));
  WriteRow(out, "File Usage", w, Value(1021));
  WriteRow(out, "Read/Write Status", w, Value(1022));
  WriteRow(out, "Accessible Procedures", w, Value(1027));
  WriteRow(out, "Accessible Tables", w, Value(1028));
  out += '\n';
}

// ---- Functions

namespace {

// Compares as lower case, which also decides where an underscore goes: it sorts before letters, so
// CHAR_LENGTH comes ahead of CHARACTER_LENGTH. Neither name may be null.
bool LessNoCase(const char* a, const char* b) { return strcasecmp(a, b) < 0; }

}  // namespace

// Built on the first call and kept for the life of the program, so callers may hold the reference.
const std::vector<ApiFunction>& ApiFunctions() {
  static const std::vector<ApiFunction> functions = [] {
    std::vector<ApiFunction> f = {
        {"SQLAllocHandle", SQL_API_SQLALLOCHANDLE},
        {"SQLBindCol", SQL_API_SQLBINDCOL},
        {"SQLBindParameter", SQL_API_SQLBINDPARAMETER},
        {"SQLBrowseConnect", SQL_API_SQLBROWSECONNECT},
        {"SQLBulkOperations", SQL_API_SQLBULKOPERATIONS},
        {"SQLCancel", SQL_API_SQLCANCEL},
        {"SQLCloseCursor", SQL_API_SQLCLOSECURSOR},
        {"SQLColAttribute", SQL_API_SQLCOLATTRIBUTE},
        {"SQLColumnPrivileges", SQL_API_SQLCOLUMNPRIVILEGES},
        {"SQLColumns", SQL_API_SQLCOLUMNS},
        {"SQLConnect", SQL_API_SQLCONNECT},
        {"SQLCopyDesc", SQL_API_SQLCOPYDESC},
        {"SQLDescribeCol", SQL_API_SQLDESCRIBECOL},
        {"SQLDescribeParam", SQL_API_SQLDESCRIBEPARAM},
        {"SQLDisconnect", SQL_API_SQLDISCONNECT},
        {"SQLDriverConnect", SQL_API_SQLDRIVERCONNECT},
        {"SQLEndTran", SQL_API_SQLENDTRAN},
        {"SQLExecDirect", SQL_API_SQLEXECDIRECT},
        {"SQLExecute", SQL_API_SQLEXECUTE},
        {"SQLFetch", SQL_API_SQLFETCH},
        {"SQLFetchScroll", SQL_API_SQLFETCHSCROLL},
        {"SQLForeignKeys", SQL_API_SQLFOREIGNKEYS},
        {"SQLFreeHandle", SQL_API_SQLFREEHANDLE},
        {"SQLFreeStmt", SQL_API_SQLFREESTMT},
        {"SQLGetConnectAttr", SQL_API_SQLGETCONNECTATTR},
        {"SQLGetCursorName", SQL_API_SQLGETCURSORNAME},
        {"SQLGetData", SQL_API_SQLGETDATA},
        {"SQLGetDescField", SQL_API_SQLGETDESCFIELD},
        {"SQLGetDescRec", SQL_API_SQLGETDESCREC},
        {"SQLGetDiagField", SQL_API_SQLGETDIAGFIELD},
        {"SQLGetDiagRec", SQL_API_SQLGETDIAGREC},
        {"SQLGetEnvAttr", SQL_API_SQLGETENVATTR},
        {"SQLGetInfo", SQL_API_SQLGETINFO},
        {"SQLGetStmtAttr", SQL_API_SQLGETSTMTATTR},
        {"SQLGetTypeInfo", SQL_API_SQLGETTYPEINFO},
        {"SQLMoreResults", SQL_API_SQLMORERESULTS},
        {"SQLNativeSql", SQL_API_SQLNATIVESQL},
        {"SQLNumParams", SQL_API_SQLNUMPARAMS},
        {"SQLNumResultCols", SQL_API_SQLNUMRESULTCOLS},
        {"SQLParamData", SQL_API_SQLPARAMDATA},
        {"SQLPrepare", SQL_API_SQLPREPARE},
        {"SQLPrimaryKeys", SQL_API_SQLPRIMARYKEYS},
        {"SQLProcedureColumns", SQL_API_SQLPROCEDURECOLUMNS},
        {"SQLProcedures", SQL_API_SQLPROCEDURES},
        {"SQLPutData", SQL_API_SQLPUTDATA},
        {"SQLRowCount", SQL_API_SQLROWCOUNT},
        {"SQLSetConnectAttr", SQL_API_SQLSETCONNECTATTR},
        {"SQLSetCursorName", SQL_API_SQLSETCURSORNAME},
        {"SQLSetDescField", SQL_API_SQLSETDESCFIELD},
        {"SQLSetDescRec", SQL_API_SQLSETDESCREC},
        {"SQLSetEnvAttr", SQL_API_SQLSETENVATTR},
        {"SQLSetPos", SQL_API_SQLSETPOS},
        {"SQLSetStmtAttr", SQL_API_SQLSETSTMTATTR},
        {"SQLSpecialColumns", SQL_API_SQLSPECIALCOLUMNS},
        {"SQLStatistics", SQL_API_SQLSTATISTICS},
        {"SQLTablePrivileges", SQL_API_SQLTABLEPRIVILEGES},
        {"SQLTables", SQL_API_SQLTABLES},
    };
    // Keeps the list alphabetical wherever a new entry is put in the table above.
    std::stable_sort(f.begin(), f.end(), [](const ApiFunction& a, const ApiFunction& b) {
      return LessNoCase(a.name, b.name);
    });
    return f;
  }();
  return functions;
}

// A category's position here is the number stored in ScalarFunction's category, so this order must
// match the order of the name lists in ScalarFunctions.
const std::vector<ScalarCategory>& ScalarCategories() {
  static const std::vector<ScalarCategory> categories = {
      {"String", "String Functions", SQL_STRING_FUNCTIONS},
      {"Numeric", "Numeric Functions", SQL_NUMERIC_FUNCTIONS},
      {"Time, Date, and Interval", "Time, Date, and Interval Functions", SQL_TIMEDATE_FUNCTIONS},
      {"System", "System Functions", SQL_SYSTEM_FUNCTIONS},
      {"Conversion", "Conversion Functions", SQL_CONVERT_FUNCTIONS},
  };
  return categories;
}

const std::vector<ScalarFunction>& ScalarFunctions() {
  // Within a category the published bits are consecutive powers of two in this order.
  static const std::vector<ScalarFunction> functions = [] {
    // A name's place in its list sets its bit: CONCAT is 0x1, INSERT 0x2, LEFT 0x4. A name put in
    // the middle would shift the bits of those after it, and a list can hold at most 32 names.
    static const std::vector<std::vector<const char*>> names = {
        {"CONCAT", "INSERT", "LEFT", "LTRIM", "LENGTH", "LOCATE", "LCASE", "REPEAT", "REPLACE", "RIGHT", "RTRIM",
         "SUBSTRING", "UCASE", "ASCII", "CHAR", "DIFFERENCE", "LOCATE2", "SOUNDEX", "SPACE", "BIT_LENGTH",
         "CHAR_LENGTH", "CHARACTER_LENGTH", "OCTET_LENGTH", "POSITION"},
        {"ABS", "ACOS", "ASIN", "ATAN", "ATAN2", "CEILING", "COS", "COT", "EXP", "FLOOR", "LOG", "MOD", "SIGN", "SIN",
         "SQRT", "TAN", "PI", "RAND", "DEGREES", "LOG10", "POWER", "RADIANS", "ROUND", "TRUNCATE"},
        {"NOW", "CURDATE", "DAYOFMONTH", "DAYOFWEEK", "DAYOFYEAR", "MONTH", "QUARTER", "WEEK", "YEAR", "CURTIME",
         "HOUR", "MINUTE", "SECOND", "TIMESTAMPADD", "TIMESTAMPDIFF", "DAYNAME", "MONTHNAME", "CURRENT_DATE",
         "CURRENT_TIME", "CURRENT_TIMESTAMP", "EXTRACT"},
        {"USER", "DATABASE", "IFNULL"},
        {"CONVERT", "CAST"},
    };
    std::vector<ScalarFunction> all;
    for (size_t c = 0; c < names.size(); ++c) {
      std::vector<ScalarFunction> set;
      for (size_t i = 0; i < names[c].size(); ++i)
        set.push_back({names[c][i], static_cast<std::uint32_t>(1u << i), static_cast<int>(c)});
      // Sorting comes after the bits are given, so each name takes its bit along: ASCII, at index
      // 13, has 0x2000 and keeps it when it moves to the front. Each category is sorted by itself,
      // which keeps the groups together.
      std::stable_sort(set.begin(), set.end(), [](const ScalarFunction& a, const ScalarFunction& b) {
        return LessNoCase(a.name, b.name);
      });
      all.insert(all.end(), set.begin(), set.end());
    }
    return all;
  }();
  return functions;
}

namespace {

// The bitmap holds 16 functions to a word: the id without its low four bits picks the word, and
// those four bits pick the bit. Id 1021 is bit 13 of word 63.
bool FunctionExists(const SQLUSMALLINT (&bitmap)[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE], SQLUSMALLINT id) {
  return (bitmap[id >> 4] & (1u << (id & 0xF))) != 0;
}

std::string FunctionLine(const char* name, bool supported) {
  size_t length = std::strlen(name);
  // Right-aligns the name in 21 places, the label width of the general page. Bytes can be counted
  // because the names are plain ASCII; "SQLFetch" gets 13 blanks.
  std::string line(length < 21 ? 21 - length : 0, ' ');
  line += name;
  line += supported ? " - Supported\n" : " - Not Supported\n";
  return line;
}

}  // namespace

void FunctionsData::LoadData(DriverInfoSource& s) {
  if (!s.IsOpen()) return;
  // Both lists are emptied first, so loading again replaces the rows and does not double them.
  m_api.clear();
  m_scalar.clear();
  SQLUSMALLINT bitmap[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE];
  // One call answers for every API function; the loop below only tests bits.
  s.Functions(bitmap);
  // API functions belong to no category, so that field stays empty.
  for (const auto& f : ApiFunctions()) m_api.push_back({f.name, {}, FunctionExists(bitmap, f.id)});
  const auto& categories = ScalarCategories();
  for (size_t c = 0; c < categories.size(); ++c) {
    // One mask answers for a whole category. A failed call gives 0, which shows all its functions
    // as not supported.
    std::uint32_t mask = s.InfoU32(categories[c].infoType);
    for (const auto& f : ScalarFunctions())
      if (f.category == static_cast<int>(c)) m_scalar.push_back({f.name, categories[c].text, (mask & f.bit) != 0});
  }
}

void FunctionsData::WriteText(DriverInfoSource& s, std::string& out) {
  if (!s.IsOpen()) return;
  out += "ODBC API Functions\n------------------\n";
  SQLUSMALLINT bitmap[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE];
  // Asked afresh and not taken from the loaded lists, so the report shows the driver's answer at
  // the time of writing.
  s.Functions(bitmap);
  for (const auto& f : ApiFunctions()) out += FunctionLine(f.name, FunctionExists(bitmap, f.id));
  out += "\n";
  out += "ODBC Scalar Functions\n---------------------\n";
  const auto& categories = ScalarCategories();
  for (size_t c = 0; c < categories.size(); ++c) {
    std::uint32_t mask = s.InfoU32(categories[c].infoType);
    out += categories[c].heading;
    out += '\n';
    // Underlines the heading to its own length: 16 dashes for "String Functions". Counting bytes
    // is enough for these ASCII headings.
    out += std::string(std::strlen(categories[c].heading), '-');
    out += '\n';
    for (const auto& f : ScalarFunctions())
      if (f.category == static_cast<int>(c)) out += FunctionLine(f.name, (mask & f.bit) != 0);
    // The blank line parts this category from the next and also ends the page.
    out += '\n';
  }
}

}  // namespace drvinfo
