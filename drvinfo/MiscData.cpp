// The two Miscellaneous pages: transactions and cursors, then long data, nulls, fetching,
// positioning, scrolling and the uses of schemas and catalogs.
#include "drvinfo/InfoHelpers.h"
#include "drvinfo/InfoPageData.h"

namespace drvinfo {

namespace {

// Sets each listed check box from its bit in the mask. A box whose bit is clear is unchecked as
// well, so a second load leaves no old state behind, and bits without a listed box are ignored.
// Each id must be in the page's m_checks, because Check gives null for an id the page lacks and
// the result is used at once. With the lock types pairs, a mask of 0x5 checks 1088 and 1090 and
// clears 1089.
void SetBits(InfoPageData& page, std::uint32_t mask, std::initializer_list<std::pair<int, std::uint32_t>> bits) {
  for (const auto& [id, bit] : bits) page.Check(id)->checked = (mask & bit) != 0;
}

// Commit and rollback behavior use the same three ODBC codes, so both texts are decoded from this
// one list. At namespace scope the array behind the initializer list lives as long as the program,
// which makes it usable from any later load.
const std::initializer_list<std::pair<long, const char*>> kCursorBehavior = {
    {0, "Close Cursors, Delete Statements"}, {1, "Close Cursors"}, {2, "Preserve Cursors"}};

}  // namespace

// Sets up the texts with empty values and the boxes unchecked; LoadData fills them in place.
// LoadData and WriteText find entries by id, so an id changed here must change there too. Ids are
// unique only within a page: 1029 is the default isolation level here but the column aliases text
// on the Supported SQL page.
Misc1Data::Misc1Data() {
  m_texts = {{1021, "Transaction Capabilities:", {}},
             {1022, "Cursor Commit Behavior:", {}},
             {1024, "Cursor Rollback Behavior:", {}},
             {1029, "Default Transaction Isolation Level:", {}},
             {1030, "Multiple Active Transactions:", {}}};
  const char* iso = "Transaction Isolation Levels:";
  const char* bm = "Bookmark Persistence:";
  const char* lt = "Lock Types:";
  const char* ss = "Static Sensitivity:";
  m_checks = {{1023, iso, "Read Uncommitted"}, {1026, iso, "Read Committed"}, {1025, iso, "Repeatable Read"},
              {1027, iso, "Serializable"},     {1071, bm, "Close"},           {1072, bm, "Delete"},
              {1073, bm, "Drop"},              {1075, bm, "Transaction"},     {1048, bm, "Update"},
              {1077, bm, "Other HSTMT"},       {1074, bm, "Scroll"},          {1088, lt, "No Change"},
              {1089, lt, "Exclusive"},         {1090, lt, "Unlock"},          {1115, ss, "Additions"},
              {1116, ss, "Deletions"},         {1117, ss, "Updates"}};
}

// Asks for the transaction capability first, because its answer decides whether the driver is
// asked for the rest of the page.
void Misc1Data::LoadData(DriverInfoSource& s) {
  if (!s.IsOpen()) return;
  std::uint16_t capable = s.InfoU16(SQL_TXN_CAPABLE);
  SetCodedText(Text(1021)->value, capable,
               {{0, "None"},
                {1, "DDL statements cause an error"},
                {2, "DDL and DML statements supported"},
                {3, "DDL statements cause a commit"},
                {4, "DDL statements are ignored"}});
  if (capable == 0) {
    // Without transactions the rest of the page is not asked: bookmark persistence, lock types
    // and static sensitivity keep the states they had.
    for (int id : {1022, 1024, 1029, 1030}) Text(id)->value = kNotApplicable;
    for (int id : {1023, 1026, 1025, 1027}) Check(id)->checked = false;
    return;
  }
  SetCodedText(Text(1022)->value, s.InfoU16(SQL_CURSOR_COMMIT_BEHAVIOR), kCursorBehavior);
  SetCodedText(Text(1024)->value, s.InfoU16(SQL_CURSOR_ROLLBACK_BEHAVIOR), kCursorBehavior);
  // The ids do not follow the bit order: Read Committed is 1026 with bit 0x2, Repeatable Read is
  // 1025 with bit 0x4. A mask of 0x3 checks Read Uncommitted and Read Committed.
  SetBits(*this, s.InfoU32(SQL_TXN_ISOLATION_OPTION), {{1023, 0x1}, {1026, 0x2}, {1025, 0x4}, {1027, 0x8}});
  // The default level uses the same bit values as the mask above, but names a single level, so it
  // is matched as a whole code: 2 gives "Read Committed".
  SetCodedText(Text(1029)->value, s.InfoU32(SQL_DEFAULT_TXN_ISOLATION),
               {{1, "Read Uncommitted"}, {2, "Read Committed"}, {4, "Repeatable Read"}, {8, "Serializable"}});
  Text(1030)->value = SupportedText(s, SQL_MULTIPLE_ACTIVE_TXN);
  // Here too the ids are out of step with the bits, Update being 1048 and Scroll 1074. A mask of
  // 0x18 checks Transaction (0x8) and Update (0x10).
  SetBits(*this, s.InfoU32(SQL_BOOKMARK_PERSISTENCE),
          {{1071, 0x1}, {1072, 0x2}, {1073, 0x4}, {1075, 0x8}, {1048, 0x10}, {1077, 0x20}, {1074, 0x40}});
  SetBits(*this, s.InfoU32(SQL_LOCK_TYPES), {{1088, 0x1}, {1089, 0x2}, {1090, 0x4}});
  SetBits(*this, s.InfoU32(SQL_STATIC_SENSITIVITY), {{1115, 0x1}, {1116, 0x2}, {1117, 0x4}});
}

// Builds the section from the loaded members and asks the driver only whether it is open, so
// LoadData must have run first or the values come out empty. The heading is written here alone;
// Misc2Data writes none, so its rows read as part of this section when they are appended next.
void Misc1Data::WriteText(DriverInfoSource& s, std::string& out) {
  if (!s.IsOpen()) return;
  out += "Miscellaneous\n-------------\n";
  // Label width handed to every row; the longest labels of this page have 24 characters.
  const size_t w = 25;
  WriteRow(out, "Transaction Capabilities", w, Value(1021));
  WriteRow(out, "Cursor Commit Behavior", w, Value(1022));
  WriteRow(out, "Cursor Rollback Behavior", w, Value(1024));
  // The names come out in the order given here, which is alphabetical, not in bit or id order, and
  // are shorter than the labels in m_checks. An isolation mask of 0x3 gives "Read Commit,Read
  // Uncommit".
  WriteRow(out, "Trans. Isolation Levels", w,
           CheckedNames({{1026, "Read Commit"}, {1023, "Read Uncommit"}, {1025, "Repeat Read"},
                                {1027, "Serializable"}}));
  WriteRow(out, "Default Trans. Isolation", w, Value(1029));
  WriteRow(out, "Multiple Active Trans.", w, Value(1030));
  WriteRow(out, "Bookmark Persistance", w,
           CheckedNames({{1071, "Close"}, {1072, "Delete"}, {1073, "Drop"}, {1077, "Other HSTMT"},
                                {1074, "Scroll"}, {1075, "Transaction"}, {1048, "Update"}}));
  WriteRow(out, "Lock Types", w, CheckedNames({{1089, "Exclusive"}, {1088, "No Change"}, {1090, "Unlock"}}));
  WriteRow(out, "Static Sensitivity", w,
           CheckedNames({{1115, "Additions"}, {1116, "Deletions"}, {1117, "Updates"}}));
  out += '\n';
}

// As on the first page, the ids tie these entries to LoadData and WriteText. The group strings are
// literals shared by the boxes of a group, so the stored pointers stay valid.
Misc2Data::Misc2Data() {
  m_texts = {{1031, "Need Long Data Length:", {}}, {1032, "Non-Nullable Columns:", {}},
             {1034, "Null Concatenation:", {}},    {1035, "Null Collation:", {}},
             {1033, "Procedures:", {}},            {1036, "Row Updates:", {}}};
  const char* fd = "Fetch Direction:";
  const char* gd = "GetData Extensions:";
  const char* po = "Positioned Operations:";
  const char* sc = "Scroll Concurrency:";
  const char* so = "Scroll Options:";
  const char* su = "Schema Usage:";
  const char* cu = "Catalog Usage:";
  m_checks = {{1076, fd, "Next"},          {1078, fd, "First"},          {1079, fd, "Last"},
              {1080, fd, "Prior"},         {1081, fd, "Absolute"},       {1049, fd, "Relative"},
              {1083, fd, "Bookmark"},      {1084, gd, "Any Column"},     {1085, gd, "Any Order"},
              {1086, gd, "Block"},         {1087, gd, "Bound"},          {1096, po, "Position"},
              {1097, po, "Refresh"},       {1098, po, "Update"},         {1099, po, "Delete"},
              {1100, po, "Add"},           {1106, sc, "Read Only"},      {1107, sc, "Lock"},
              {1108, sc, "Opt./RowVer"},   {1109, sc, "Opt./Values"},    {1110, so, "Forward Only"},
              {1112, so, "Keyset Driven"}, {1113, so, "Dynamic"},        {1114, so, "Mixed"},
              {1111, so, "Static"},        {1091, su, "DML Stmt."},      {1092, su, "Proc. Invocation"},
              {1093, su, "Table Def."},    {1094, su, "Index Def."},     {1095, su, "Privilege Def."},
              {1101, cu, "DML Stmt."},     {1102, cu, "Proc. Invocation"}, {1103, cu, "Table Def."},
              {1104, cu, "Index Def."},    {1105, cu, "Privilege Def."}};
}

// Unlike the first page, no answer here cuts the load short: once the source is open, each text
// and box is set again.
void Misc2Data::LoadData(DriverInfoSource& s) {
  if (!s.IsOpen()) return;
  Text(1031)->value = YesNoText(s, SQL_NEED_LONG_DATA_LEN);
  SetCodedText(Text(1032)->value, s.InfoU16(SQL_NON_NULLABLE_COLUMNS), {{0, "Not Supported"}, {1, "Supported"}});
  SetCodedText(Text(1034)->value, s.InfoU16(SQL_CONCAT_NULL_BEHAVIOR),
               {{0, "Result is NULL"}, {1, "Result is not NULL"}});
  // The codes are not consecutive: ODBC gives End the value 4, and there is no 3.
  SetCodedText(Text(1035)->value, s.InfoU16(SQL_NULL_COLLATION), {{0, "High"}, {1, "Low"}, {2, "Start"}, {4, "End"}});
  Text(1033)->value = SupportedText(s, SQL_PROCEDURES);
  Text(1036)->value = YesNoText(s, SQL_ROW_UPDATES);
  // Bit 0x40 has no box on this page, so Bookmark is 0x80 and not the next bit after Relative. A
  // mask of 0x41 checks Next alone.
  SetBits(*this, s.InfoU32(SQL_FETCH_DIRECTION),
          {{1076, 0x1}, {1078, 0x2}, {1079, 0x4}, {1080, 0x8}, {1081, 0x10}, {1049, 0x20}, {1083, 0x80}});
  SetBits(*this, s.InfoU32(SQL_GETDATA_EXTENSIONS), {{1084, 0x1}, {1085, 0x2}, {1086, 0x4}, {1087, 0x8}});
  SetBits(*this, s.InfoU32(SQL_POS_OPERATIONS), {{1096, 0x1}, {1097, 0x2}, {1098, 0x4}, {1099, 0x8}, {1100, 0x10}});
  SetBits(*this, s.InfoU32(SQL_SCROLL_CONCURRENCY), {{1106, 0x1}, {1107, 0x2}, {1108, 0x4}, {1109, 0x8}});
  // Static has the highest bit, 0x10, although its id 1111 lies between those of Forward Only and
  // Keyset Driven.
  SetBits(*this, s.InfoU32(SQL_SCROLL_OPTIONS), {{1110, 0x1}, {1112, 0x2}, {1113, 0x4}, {1114, 0x8}, {1111, 0x10}});
  // Schema and catalog usage share one bit layout and differ only in their ids. A mask of 0x5
  // checks DML Stmt. and Table Def. in either group.
  SetBits(*this, s.InfoU32(SQL_SCHEMA_USAGE), {{1091, 0x1}, {1092, 0x2}, {1093, 0x4}, {1094, 0x8}, {1095, 0x10}});
  SetBits(*this, s.InfoU32(SQL_CATALOG_USAGE), {{1101, 0x1}, {1102, 0x2}, {1103, 0x4}, {1104, 0x8}, {1105, 0x10}});
}

// Writes rows only, with no heading before them and no blank line after them, from the values
// LoadData stored.
void Misc2Data::WriteText(DriverInfoSource& s, std::string& out) {
  if (!s.IsOpen()) return;
  const size_t w = 25;
  WriteRow(out, "Need Long Data Length", w, Value(1031));
  WriteRow(out, "Non-Nullable Columns", w, Value(1032));
  WriteRow(out, "Null Concatenation", w, Value(1034));
  WriteRow(out, "Null Collation", w, Value(1035));
  WriteRow(out, "Procedures", w, Value(1033));
  WriteRow(out, "Row Updates", w, Value(1036));
  // Listed alphabetically, as in the other box rows of this section: a mask of 0x3, Next and
  // First, is printed as "First,Next".
  WriteRow(out, "Fetch Direction", w,
           CheckedNames({{1081, "Absolute"}, {1083, "Bookmark"}, {1078, "First"}, {1079, "Last"},
                                {1076, "Next"}, {1080, "Prior"}, {1049, "Relative"}}));
  WriteRow(out, "Get Data Extensions", w,
           CheckedNames({{1084, "Any Column"}, {1085, "Any Order"}, {1086, "Block"}, {1087, "Bound"}}));
  WriteRow(out, "Positioned Operations", w,
           CheckedNames({{1100, "Add"}, {1099, "Delete"}, {1096, "Position"}, {1097, "Refresh"},
                                {1098, "Update"}}));
  WriteRow(out, "Scroll Concurrency", w,
           CheckedNames({{1107, "Lock"}, {1108, "Opt/RowVer"}, {1109, "Opt/Values"}, {1106, "Read Only"}}));
  WriteRow(out, "Scroll Options", w,
           CheckedNames({{1113, "Dynamic"}, {1110, "Forward Only"}, {1112, "Keyset Driven"}, {1114, "Mixed"},
                                {1111, "Static"}}));
  WriteRow(out, "Schema Usage", w,
           CheckedNames({{1091, "DML Stmt"}, {1094, "Index Def"}, {1095, "Priv Def"}, {1092, "Proc Invoke"},
                                {1093, "Table Def"}}));
  WriteRow(out, "Catalog Usage", w,
           CheckedNames({{1101, "DML Stmt"}, {1104, "Index Def"}, {1105, "Priv Def"}, {1102, "Proc Invoke"},
                                {1103, "Table Def"}}));
}

}  // namespace drvinfo
