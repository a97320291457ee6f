// The Supported SQL, Identifiers and Limits pages.
#include <cstring>

#include "drvinfo/InfoHelpers.h"
#include "drvinfo/InfoPageData.h"

namespace drvinfo {

// ---- Supported SQL

SupportedSqlData::SupportedSqlData() {
  // The values start empty and are filled by id in LoadData. The ids are not in display order, so
  // entries must be looked up by id and not by position.
  m_texts = {{1029, "Column Aliases:", {}},
             {1030, "Correlation Names:", {}},
             {1005, "Expressions in ORDER BY:", {}},
             {1006, "GROUP BY and Non-Aggregated Columns:", {}},
             {1010, "LIKE Escape Character:", {}},
             {1007, "ORDER BY Columns Must Be In SELECT:", {}},
             {1008, "Outer Join Support:", {}}};
  // Boxes that belong together repeat the same group text. The ids are what LoadData and WriteText
  // use to reach them, so they have to stay in step with both.
  m_checks = {{1003, "ALTER TABLE support:", "ADD Column"},     {1004, "ALTER TABLE support:", "DROP Column"},
              {1017, "Positioned Statements:", "Delete"},       {1018, "Positioned Statements:", "Update"},
              {1019, "Positioned Statements:", "Select for Update"}, {1009, "Subquery Support:", "Correlated"},
              {1011, "Subquery Support:", "Comparison"},        {1012, "Subquery Support:", "EXISTS"},
              {1013, "Subquery Support:", "IN"},                {1014, "Subquery Support:", "Quantified"},
              {1015, "UNION Support:", "UNION"},                {1016, "UNION Support:", "UNION ALL"}};
}

// Copies the driver's answers into the texts and boxes and leaves everything as it was when the
// source is not open. Each box is assigned true or false, so a repeated load also clears boxes.
void SupportedSqlData::LoadData(DriverInfoSource& s) {
  if (!s.IsOpen()) return;
  // One mask serves both boxes; only the add and drop column bits are looked at, and its other
  // bits change nothing here.
  std::uint32_t alter = s.InfoU32(SQL_ALTER_TABLE);
  Check(1003)->checked = (alter & SQL_AT_ADD_COLUMN) != 0;
  Check(1004)->checked = (alter & SQL_AT_DROP_COLUMN) != 0;
  Text(1029)->value = SupportedText(s, SQL_COLUMN_ALIAS);
  SetCodedText(Text(1030)->value, s.InfoU16(SQL_CORRELATION_NAME),
               {{0, "Not Supported"}, {1, "Supported, table names must be different"}, {2, "Supported"}});
  Text(1005)->value = SupportedText(s, SQL_EXPRESSIONS_IN_ORDERBY);
  SetCodedText(Text(1006)->value, s.InfoU16(SQL_GROUP_BY),
               {{0, "GROUP BY Not Supported"},
                {1, "GROUP BY Equals SELECT"},
                {2, "GROUP BY Contains SELECT"},
                {3, "No Relation"}});
  Text(1010)->value = SupportedText(s, SQL_LIKE_ESCAPE_CLAUSE);
  Text(1007)->value = YesNoText(s, SQL_ORDER_BY_COLUMNS_IN_SELECT);
  std::string outer = GetInfoString(s, SQL_OUTER_JOINS);
  // The answer is a single letter that is used as the code, so "P" gives "Partial". The length
  // test keeps outer[0] from being read on an empty string and a longer text from being judged by
  // its first letter; in both cases the value is left as it was.
  if (outer.size() == 1)
    SetCodedText(Text(1008)->value, outer[0], {{'N', "No"}, {'Y', "Yes"}, {'P', "Partial"}, {'F', "Full"}});
  std::uint32_t positioned = s.InfoU32(SQL_POSITIONED_STATEMENTS);
  Check(1017)->checked = (positioned & 0x1) != 0;
  Check(1018)->checked = (positioned & 0x2) != 0;
  Check(1019)->checked = (positioned & 0x4) != 0;
  // Correlated comes first on the page but has the highest bit, 0x10; the other four follow the
  // bits 0x1 to 0x8. A mask of 0x11 checks Correlated and Comparison.
  std::uint32_t sub = s.InfoU32(SQL_SUBQUERIES);
  Check(1009)->checked = (sub & 0x10) != 0;
  Check(1011)->checked = (sub & 0x1) != 0;
  Check(1012)->checked = (sub & 0x2) != 0;
  Check(1013)->checked = (sub & 0x4) != 0;
  Check(1014)->checked = (sub & 0x8) != 0;
  // The two bits are tested apart from each other: UNION ALL is not inferred from UNION, nor the
  // reverse.
  std::uint32_t unions = s.InfoU32(SQL_UNION);
  Check(1015)->checked = (unions & 0x1) != 0;
  Check(1016)->checked = (unions & 0x2) != 0;
}

// Writes from the loaded members, so LoadData has to come first. Texts go through WriteRow, while
// the check box groups are put together by hand with their own spacing.
void SupportedSqlData::WriteText(DriverInfoSource& s, std::string& out) {
  if (!s.IsOpen()) return;
  out += "Supported SQL\n-------------\n";
  // CheckedNames joins with a bare ",", so each name brings its own leading space: both boxes
  // checked give "ALTER TABLE Support - ADD, DROP". The two spaces before the label pad it to 21
  // characters, in line with the other labels.
  out += "  ALTER TABLE Support -" + CheckedNames({{1003, " ADD"}, {1004, " DROP"}}, " <none>") + "\n";
  // Equals the length of the longest labels, such as "LIKE Escape Character", and of "Positioned
  // Statements" below.
  const size_t w = 21;
  WriteRow(out, "Column Aliases", w, Value(1029));
  WriteRow(out, "Correlation Names", w, Value(1030));
  WriteRow(out, "ORDER BY Expressions", w, Value(1005));
  WriteRow(out, "GROUP BY NonAggregate", w, Value(1006));
  WriteRow(out, "LIKE Escape Character", w, Value(1010));
  WriteRow(out, "ORDER BY in SELECT", w, Value(1007));
  WriteRow(out, "Outer Join Support", w, Value(1008));
  out += "Positioned Statements -" +
         CheckedNames({{1017, " Delete"}, {1018, " Update"}, {1019, " Select for Update"}}, " <none>") + "\n";
  // The five leading spaces bring the 16 characters of "Subquery Support" to the common width of
  // 21; the UNION line does the same with eight spaces for 13 characters.
  out += "     Subquery Support -" +
         CheckedNames({{1009, " Correlated"}, {1011, " Comparison"}, {1012, " EXISTS"}, {1013, " IN"},
                      {1014, " Quantified"}},
                     kNone) +
         "\n";
  out += "        UNION Support -" + CheckedNames({{1015, " UNION"}, {1016, " UNION ALL"}}, kNone) + "\n\n";
}

// ---- Identifiers

// The published list, with the comma between ROWS and SCHEMA that the driver manager's
// header lacks.
const char* const kOdbcKeywords =
    "ABSOLUTE,ACTION,ADA,ADD,ALL,ALLOCATE,ALTER,AND,ANY,ARE,AS,"
    "ASC,ASSERTION,AT,AUTHORIZATION,AVG,"
    "BEGIN,BETWEEN,BIT,BIT_LENGTH,BOTH,BY,CASCADE,CASCADED,CASE,CAST,CATALOG,"
    "CHAR,CHAR_LENGTH,CHARACTER,CHARACTER_LENGTH,CHECK,CLOSE,COALESCE,"
    "COLLATE,COLLATION,COLUMN,COMMIT,CONNECT,CONNECTION,CONSTRAINT,"
    "CONSTRAINTS,CONTINUE,CONVERT,CORRESPONDING,COUNT,CREATE,CROSS,CURRENT,"
    "CURRENT_DATE,CURRENT_TIME,CURRENT_TIMESTAMP,CURRENT_USER,CURSOR,"
    "DATE,DAY,DEALLOCATE,DEC,DECIMAL,DECLARE,DEFAULT,DEFERRABLE,"
    "DEFERRED,DELETE,DESC,DESCRIBE,DESCRIPTOR,DIAGNOSTICS,DISCONNECT,"
    "DISTINCT,DOMAIN,DOUBLE,DROP,"
    "ELSE,END,END-EXEC,ESCAPE,EXCEPT,EXCEPTION,EXEC,EXECUTE,"
    "EXISTS,EXTERNAL,EXTRACT,"
    "FALSE,FETCH,FIRST,FLOAT,FOR,FOREIGN,FORTRAN,FOUND,FROM,FULL,"
    "GET,GLOBAL,GO,GOTO,GRANT,GROUP,HAVING,HOUR,"
    "IDENTITY,IMMEDIATE,IN,INCLUDE,INDEX,INDICATOR,INITIALLY,INNER,"
    "INPUT,INSENSITIVE,INSERT,INT,INTEGER,INTERSECT,INTERVAL,INTO,IS,ISOLATION,"
    "JOIN,KEY,LANGUAGE,LAST,LEADING,LEFT,LEVEL,LIKE,LOCAL,LOWER,"
    "MATCH,MAX,MIN,MINUTE,MODULE,MONTH,"
    "NAMES,NATIONAL,NATURAL,NCHAR,NEXT,NO,NONE,NOT,NULL,NULLIF,NUMERIC,"
    "OCTET_LENGTH,OF,ON,ONLY,OPEN,OPTION,OR,ORDER,OUTER,OUTPUT,OVERLAPS,"
    "PAD,PARTIAL,PASCAL,PLI,POSITION,PRECISION,PREPARE,PRESERVE,"
    "PRIMARY,PRIOR,PRIVILEGES,PROCEDURE,PUBLIC,"
    "READ,REAL,REFERENCES,RELATIVE,RESTRICT,REVOKE,RIGHT,ROLLBACK,ROWS,"
    "SCHEMA,SCROLL,SECOND,SECTION,SELECT,SESSION,SESSION_USER,SET,SIZE,"
    "SMALLINT,SOME,SPACE,SQL,SQLCA,SQLCODE,SQLERROR,SQLSTATE,SQLWARNING,"
    "SUBSTRING,SUM,SYSTEM_USER,"
    "TABLE,TEMPORARY,THEN,TIME,TIMESTAMP,TIMEZONE_HOUR,TIMEZONE_MINUTE,"
    "TO,TRAILING,TRANSACTION,TRANSLATE,TRANSLATION,TRIM,TRUE,"
    "UNION,UNIQUE,UNKNOWN,UPDATE,UPPER,USAGE,USER,USING,"
    "VALUE,VALUES,VARCHAR,VARYING,VIEW,WHEN,WHENEVER,WHERE,WITH,WORK,WRITE,"
    "YEAR,ZONE";

// Most of these values are free text from the driver; only the two case settings and the catalog
// location are decoded from numbers.
IdentifiersData::IdentifiersData() {
  m_texts = {{1069, "Identifier Case:", {}},           {1077, "Quoted Identifier Case:", {}},
             {1078, "Search Pattern Escape:", {}},     {1071, "Identifier Quote Character:", {}},
             {1074, "Catalog Location:", {}},          {1075, "Catalog Name Separator:", {}},
             {1035, "Schema Term:", {}},               {1036, "Procedure Term:", {}},
             {1037, "Catalog Term:", {}},              {1038, "Table Term:", {}},
             {1070, "Special Characters:", {}}};
}

// Static and without use of page members, so that both LoadData and WriteText can fetch the list
// straight from an open source.
std::vector<std::string> IdentifiersData::DriverKeywords(DriverInfoSource& s) {
  return SplitKeywords(s.InfoString(SQL_KEYWORDS, 32000));
}

void IdentifiersData::LoadData(DriverInfoSource& s) {
  if (!s.IsOpen()) return;
  // Used for both plain and quoted identifiers, which share the same ODBC codes. They start at 1,
  // so 0 has no entry.
  static const std::initializer_list<std::pair<long, const char*>> kCase = {
      {1, "Upper"}, {2, "Lower"}, {3, "Sensitive"}, {4, "Mixed"}};
  SetCodedText(Text(1069)->value, s.InfoU16(SQL_IDENTIFIER_CASE), kCase);
  Text(1071)->value = GetInfoString(s, SQL_IDENTIFIER_QUOTE_CHAR);
  Text(1035)->value = GetInfoString(s, SQL_SCHEMA_TERM);
  Text(1036)->value = GetInfoString(s, SQL_PROCEDURE_TERM);
  SetCodedText(Text(1074)->value, s.InfoU16(SQL_CATALOG_LOCATION), {{1, "Start"}, {2, "End"}});
  Text(1075)->value = GetInfoString(s, SQL_CATALOG_NAME_SEPARATOR);
  Text(1037)->value = GetInfoString(s, SQL_CATALOG_TERM);
  SetCodedText(Text(1077)->value, s.InfoU16(SQL_QUOTED_IDENTIFIER_CASE), kCase);
  Text(1078)->value = GetInfoString(s, SQL_SEARCH_PATTERN_ESCAPE);
  Text(1070)->value = GetInfoString(s, SQL_SPECIAL_CHARACTERS);
  Text(1038)->value = GetInfoString(s, SQL_TABLE_TERM);
  // Kept for display; WriteText does not read this member but asks the driver again.
  m_driverKeywords = DriverKeywords(s);
}

// Mixes two sources: the driver's keywords are fetched anew, while the rows and the special
// characters come from the loaded texts. The source must therefore be open now and LoadData must
// have run before.
void IdentifiersData::WriteText(DriverInfoSource& s, std::string& out) {
  if (!s.IsOpen()) return;
  out += "Identifiers\n-----------\nODBC Keywords\n-------------\n";
  // The standard list goes through the same split and wrap as the driver's own, but with a width
  // of 95 instead of 75.
  out += WrapKeywords(SplitKeywords(kOdbcKeywords), 95);
  out += "Driver-Specific Keywords\n------------------------\n";
  out += WrapKeywords(DriverKeywords(s), 75);
  const size_t w = 25;
  WriteRow(out, "Identifier Case", w, Value(1069));
  WriteRow(out, "Quoted Identifier Case", w, Value(1077));
  WriteRow(out, "Search Pattern Escape", w, Value(1078));
  WriteRow(out, "Identifier Quote Char", w, Value(1071));
  WriteRow(out, "Catalog Location", w, Value(1074));
  WriteRow(out, "Catalog Separator", w, Value(1075));
  WriteRow(out, "Schema Term", w, Value(1035));
  WriteRow(out, "Procedure Term", w, Value(1036));
  WriteRow(out, "Catalog Term", w, Value(1037));
  WriteRow(out, "Table Term", w, Value(1038));
  out += '\n';
  out += "Special Characters\n------------------\n";
  const std::string& special = Value(1070);
  if (special.empty())
    out += "<none>\n\n";
  else
    out += WrapFixed(special, 75);
  out += '\n';
}

// ---- Limits

LimitsData::LimitsData() {
  // The ids run without a gap from 1042 to 1060, 19 texts in all. WriteText relies on this, since
  // it computes each id from a label's position; a new limit must keep the run intact or the
  // report loop has to change.
  m_texts = {{1042, "Maximum Binary Literal Length:", {}},     {1043, "Maximum Character Literal Length:", {}},
             {1044, "Maximum Column Name Length:", {}},        {1045, "Max Number of Columns in GROUP BY:", {}},
             {1046, "Max Number of Columns in Index:", {}},    {1047, "Max Number of Columns in ORDER BY:", {}},
             {1048, "Max Number of Columns in SELECT:", {}},   {1049, "Max Number of Columns in Table:", {}},
             {1050, "Maximum Cursor Name Length:", {}},        {1051, "Maximum Index Size (in bytes):", {}},
             {1052, "Maximum Schema Name Length:", {}},        {1053, "Maximum Procedure Name Length:", {}},
             {1054, "Maximum Catalog Name Length:", {}},       {1055, "Maximum Row Size (in bytes):", {}},
             {1056, "Max Row Size Includes Long:", {}},        {1057, "Maximum Statement Length:", {}},
             {1058, "Maximum Table Name Length:", {}},         {1059, "Max Number of Tables in SELECT:", {}},
             {1060, "Maximum User Name Length:", {}}};
}

namespace {

// One table for adding and for differences, as ODBC uses the same interval bits for both masks.
// Its order, from the smallest unit to the largest, is the order of the resulting lists and of the
// report.
const std::pair<const char*, std::uint32_t> kIntervals[] = {
    {"Second Fraction", SQL_FN_TSI_FRAC_SECOND}, {"Second", SQL_FN_TSI_SECOND}, {"Minute", SQL_FN_TSI_MINUTE},
    {"Hour", SQL_FN_TSI_HOUR},   {"Day", SQL_FN_TSI_DAY},       {"Week", SQL_FN_TSI_WEEK},
    {"Month", SQL_FN_TSI_MONTH}, {"Quarter", SQL_FN_TSI_QUARTER}, {"Year", SQL_FN_TSI_YEAR}};

}  // namespace

// Works in two steps: the time and date function mask tells whether the driver has the function at
// all, and only then is the interval mask read. Without the function the list comes back with
// available false and no intervals.
IntervalList LimitsData::Intervals(DriverInfoSource& s, bool add) {
  IntervalList list;
  std::uint32_t functions = s.InfoU32(SQL_TIMEDATE_FUNCTIONS);
  list.available = (functions & (add ? SQL_FN_TD_TIMESTAMPADD : SQL_FN_TD_TIMESTAMPDIFF)) != 0;
  if (!list.available) return list;
  std::uint32_t mask = s.InfoU32(add ? SQL_TIMEDATE_ADD_INTERVALS : SQL_TIMEDATE_DIFF_INTERVALS);
  // Unsupported intervals are added too, with false, so an available list always has all nine
  // entries and the reader decides what to leave out.
  for (const auto& [text, bit] : kIntervals) list.intervals.emplace_back(text, (mask & bit) != 0);
  return list;
}

// The variant of the limit helper has to fit the item: ODBC returns the literal lengths, index
// size, row size and statement length as 32-bit values and the other numeric limits as 16-bit
// ones.
void LimitsData::LoadData(DriverInfoSource& s) {
  if (!s.IsOpen()) return;
  Text(1042)->value = GetInfoLimitText32(s, SQL_MAX_BINARY_LITERAL_LEN);
  Text(1043)->value = GetInfoLimitText32(s, SQL_MAX_CHAR_LITERAL_LEN);
  Text(1044)->value = GetInfoLimitText(s, SQL_MAX_COLUMN_NAME_LEN);
  Text(1045)->value = GetInfoLimitText(s, SQL_MAX_COLUMNS_IN_GROUP_BY);
  Text(1046)->value = GetInfoLimitText(s, SQL_MAX_COLUMNS_IN_INDEX);
  Text(1047)->value = GetInfoLimitText(s, SQL_MAX_COLUMNS_IN_ORDER_BY);
  Text(1048)->value = GetInfoLimitText(s, SQL_MAX_COLUMNS_IN_SELECT);
  Text(1049)->value = GetInfoLimitText(s, SQL_MAX_COLUMNS_IN_TABLE);
  Text(1050)->value = GetInfoLimitText(s, SQL_MAX_CURSOR_NAME_LEN);
  Text(1051)->value = GetInfoLimitText32(s, SQL_MAX_INDEX_SIZE);
  Text(1052)->value = GetInfoLimitText(s, SQL_MAX_SCHEMA_NAME_LEN);
  Text(1053)->value = GetInfoLimitText(s, SQL_MAX_PROCEDURE_NAME_LEN);
  Text(1054)->value = GetInfoLimitText(s, SQL_MAX_CATALOG_NAME_LEN);
  Text(1055)->value = GetInfoLimitText32(s, SQL_MAX_ROW_SIZE);
  // The one entry among the limits that is a yes or no answer and not a number.
  Text(1056)->value = YesNoText(s, SQL_MAX_ROW_SIZE_INCLUDES_LONG);
  Text(1057)->value = GetInfoLimitText32(s, SQL_MAX_STATEMENT_LEN);
  Text(1058)->value = GetInfoLimitText(s, SQL_MAX_TABLE_NAME_LEN);
  Text(1059)->value = GetInfoLimitText(s, SQL_MAX_TABLES_IN_SELECT);
  Text(1060)->value = GetInfoLimitText(s, SQL_MAX_USER_NAME_LEN);
  // Held for the page; the report calls Intervals itself and does not use these two members.
  m_add = Intervals(s, true);
  m_diff = Intervals(s, false);
}

// The limits are taken from the loaded texts, the two interval lists from the driver at the time
// of writing.
void LimitsData::WriteText(DriverInfoSource& s, std::string& out) {
  if (!s.IsOpen()) return;
  out += "Limits\n------\n";
  // The position of a label decides which value it gets: index 9, "Max Index Size (in bytes)", is
  // paired with id 1051. The order must match the ids set in the constructor; a label moved or
  // inserted here would shift the values beside those after it.
  static const char* const kLabels[] = {
      "Max Binary Literal Length", "Max Char Literal Length", "Max Column Name Length", "Max Columns in GROUP BY",
      "Max Columns in Index",      "Max Columns in ORDER BY", "Max Columns in SELECT",  "Max Columns in Table",
      "Max Cursor Name Length",    "Max Index Size (in bytes)", "Max Schema Name Length", "Max Procedure Name Length",
      "Max Catalog Name Length",   "Max Row Size (in bytes)", "Max Rowsize Includes Long", "Max Statement Length",
      "Max Table Name Length",     "Max Tables In SELECT",    "Max User Name Length"};
  // The bound 19 is the number of labels and of texts, and must change with them. The width 25 is
  // exactly the length of the longest labels.
  for (int i = 0; i < 19; ++i) WriteRow(out, kLabels[i], 25, Value(1042 + i));
  out += '\n';
  for (bool add : {true, false}) {
    const char* heading = add ? "Timestamp Add Intervals:" : "Timestamp Diff Intervals:";
    IntervalList list = Intervals(s, add);
    out += heading;
    // The marker goes on the heading's own line, and continue moves on to the other function, so a
    // driver that has only one of them still gets both headings.
    if (!list.available) {
      out += " <n/a>\n\n";
      continue;
    }
    out += '\n';
    std::string names;
    // Keeps the table order and puts a comma only between names, so Second and Day give
    // "Second,Day". If the function exists but no interval is set, names stays empty and the line
    // under the heading is blank, unlike the "<n/a>" of a missing function.
    for (const auto& [text, on] : list.intervals) {
      if (!on) continue;
      if (!names.empty()) names += ',';
      names += text;
    }
    out += names + "\n\n";
  }
}

}  // namespace drvinfo
