// The Data Types page: the driver's types, the details of one, its CONVERT targets, and the
// four fixed-width tables of the report.
#include <set>

#include "drvinfo/InfoHelpers.h"
#include "drvinfo/InfoPageData.h"

namespace drvinfo {

// Looks the code up by a linear scan and returns its name, its SQLGetInfo CONVERT item and whether
// it was found. Callers must tell two cases apart: a listed type with item 0, such as 101, has a
// name but no item to ask for, while a code outside the table comes back as its own digits, so
// -150 gives "-150", item 0 and listed false.
SqlTypeName SqlTypeOf(int dataType) {
  struct Entry {
    int type;
    const char* name;
    SQLUSMALLINT item;
  };
  // The 2.x date and time codes 9 to 11 and the 3.x codes 91 to 93 share their CONVERT items, so
  // both generations of a type report the same conversions. In the same way 108, 109 and 110 share
  // the day-time interval item.
  static const Entry kTypes[] = {
      {1, "SQL_CHAR", SQL_CONVERT_CHAR},
      {2, "SQL_NUMERIC", SQL_CONVERT_NUMERIC},
      {3, "SQL_DECIMAL", SQL_CONVERT_DECIMAL},
      {4, "SQL_INTEGER", SQL_CONVERT_INTEGER},
      {5, "SQL_SMALLINT", SQL_CONVERT_SMALLINT},
      {6, "SQL_FLOAT", SQL_CONVERT_FLOAT},
      {7, "SQL_REAL", SQL_CONVERT_REAL},
      {8, "SQL_DOUBLE", SQL_CONVERT_DOUBLE},
      {9, "SQL_DATE", SQL_CONVERT_DATE},
      {10, "SQL_TIME", SQL_CONVERT_TIME},
      {11, "SQL_TIMESTAMP", SQL_CONVERT_TIMESTAMP},
      {12, "SQL_VARCHAR", SQL_CONVERT_VARCHAR},
      {91, "SQL_TYPE_DATE", SQL_CONVERT_DATE},
      {92, "SQL_TYPE_TIME", SQL_CONVERT_TIME},
      {93, "SQL_TYPE_TIMESTAMP", SQL_CONVERT_TIMESTAMP},
      {101, "SQL_INTERVAL_YEAR", 0},
      {102, "SQL_INTERVAL_MONTH", 0},
      {103, "SQL_INTERVAL_DAY", 0},
      {104, "SQL_INTERVAL_HOUR", 0},
      {105, "SQL_INTERVAL_MINUTE", 0},
      {106, "SQL_INTERVAL_SECOND", 0},
      {107, "SQL_INTERVAL_YEAR_TO_MONTH", SQL_CONVERT_INTERVAL_YEAR_MONTH},
      {108, "SQL_INTERVAL_DAY_TO_HOUR", SQL_CONVERT_INTERVAL_DAY_TIME},
      {109, "SQL_INTERVAL_DAY_TO_MINUTE", SQL_CONVERT_INTERVAL_DAY_TIME},
      {110, "SQL_INTERVAL_DAY_TO_SECOND", SQL_CONVERT_INTERVAL_DAY_TIME},
      {111, "SQL_INTERVAL_HOUR_TO_MINUTE", 0},
      {112, "SQL_INTERVAL_HOUR_TO_SECOND", 0},
      {113, "SQL_INTERVAL_MINUTE_TO_SECOND", 0},
      {-11, "SQL_GUID", SQL_CONVERT_GUID},
      {-10, "SQL_WLONGVARCHAR", SQL_CONVERT_WLONGVARCHAR},
      {-9, "SQL_WVARCHAR", SQL_CONVERT_WVARCHAR},
      {-8, "SQL_WCHAR", SQL_CONVERT_WCHAR},
      {-7, "SQL_BIT", SQL_CONVERT_BIT},
      {-6, "SQL_TINYINT", SQL_CONVERT_TINYINT},
      {-5, "SQL_BIGINT", SQL_CONVERT_BIGINT},
      {-4, "SQL_LONGVARBINARY", SQL_CONVERT_LONGVARBINARY},
      {-3, "SQL_VARBINARY", SQL_CONVERT_VARBINARY},
      {-2, "SQL_BINARY", SQL_CONVERT_BINARY},
      {-1, "SQL_LONGVARCHAR", SQL_CONVERT_LONGVARCHAR},
  };
  for (const Entry& e : kTypes)
    if (e.type == dataType) return {e.name, e.item, true};
  return {std::to_string(dataType), 0, false};
}

// Turns the bitmask answered for a SQL_CONVERT item into names, in table order rather than bit
// order. One bit may give several names: 0x8001 (SQL_CVT_CHAR and SQL_CVT_DATE) gives "SQL_CHAR",
// "SQL_DATE (2.x)" and "SQL_TYPE_DATE (3.x)". Bits without an entry are ignored and a zero mask
// gives an empty list, so callers supply their own text for "none".
std::vector<std::string> ConversionTargets(std::uint32_t mask) {
  static const std::pair<const char*, std::uint32_t> kTargets[] = {
      {"SQL_CHAR", SQL_CVT_CHAR},
      {"SQL_VARCHAR", SQL_CVT_VARCHAR},
      {"SQL_LONGVARCHAR", SQL_CVT_LONGVARCHAR},
      {"SQL_WCHAR", SQL_CVT_WCHAR},
      {"SQL_WVARCHAR", SQL_CVT_WVARCHAR},
      {"SQL_WLONGVARCHAR", SQL_CVT_WLONGVARCHAR},
      {"SQL_DECIMAL", SQL_CVT_DECIMAL},
      {"SQL_NUMERIC", SQL_CVT_NUMERIC},
      {"SQL_SMALLINT", SQL_CVT_SMALLINT},
      {"SQL_INTEGER", SQL_CVT_INTEGER},
      {"SQL_REAL", SQL_CVT_REAL},
      {"SQL_FLOAT", SQL_CVT_FLOAT},
      {"SQL_DOUBLE", SQL_CVT_DOUBLE},
      {"SQL_BIT", SQL_CVT_BIT},
      {"SQL_TINYINT", SQL_CVT_TINYINT},
      {"SQL_BIGINT", SQL_CVT_BIGINT},
      {"SQL_BINARY", SQL_CVT_BINARY},
      {"SQL_VARBINARY", SQL_CVT_VARBINARY},
      {"SQL_LONGVARBINARY", SQL_CVT_LONGVARBINARY},
      {"SQL_DATE (2.x)", SQL_CVT_DATE},
      {"SQL_TIME (2.x)", SQL_CVT_TIME},
      {"SQL_TIMESTAMP (2.x)", SQL_CVT_TIMESTAMP},
      {"SQL_TYPE_DATE (3.x)", SQL_CVT_DATE},
      {"SQL_TYPE_TIME (3.x)", SQL_CVT_TIME},
      {"SQL_TYPE_TIMESTAMP (3.x)", SQL_CVT_TIMESTAMP},
      {"SQL_INTERVAL_YEAR_TO_MONTH", SQL_CVT_INTERVAL_YEAR_MONTH},
      {"SQL_INTERVAL_DAY_TO_HOUR", SQL_CVT_INTERVAL_DAY_TIME},
      {"SQL_INTERVAL_DAY_TO_MINUTE", SQL_CVT_INTERVAL_DAY_TIME},
      {"SQL_INTERVAL_DAY_TO_SECOND", SQL_CVT_INTERVAL_DAY_TIME},
      {"SQL_GUID", SQL_CVT_GUID},
  };
  std::vector<std::string> targets;
  for (const auto& [name, bit] : kTargets)
    if (mask & bit) targets.emplace_back(name);
  return targets;
}

// Keeps the first row for a type name, in the driver's order, and drops later rows with exactly
// the same name, even if their other columns differ. Each call makes a new pass over the source,
// so whatever ForEachType throws passes through to the caller.
std::vector<TypeInfoRow> DataTypesData::DistinctTypes(DriverInfoSource& s) {
  std::vector<TypeInfoRow> types;
  std::set<std::string> seen;
  s.ForEachType([&](const TypeInfoRow& row) {
    // The second member of insert's result is true only when the name was not in the set yet.
    if (seen.insert(row.name).second) types.push_back(row);
  });
  return types;
}

// Fills the list that DetailsOf searches. A source that is not open leaves the list as it was.
void DataTypesData::LoadData(DriverInfoSource& s) {
  if (!s.IsOpen()) return;
  // Cleared before the query, so that an exception from the driver leaves an empty list and not
  // the rows of an earlier load.
  m_types.clear();
  m_types = DistinctTypes(s);
}

namespace {

std::string NumberOrNa(const std::optional<int>& v) { return v ? std::to_string(*v) : kNotApplicable; }

// A missing value is kept apart from 0: no value gives the not-applicable text, 0 gives "No" and
// any other number "Yes".
void SetYesNoNa(std::string& text, const std::optional<int>& v) {
  if (!v)
    text = kNotApplicable;
  else
    text = *v ? "Yes" : "No";
}

}  // namespace

// Looks the name up in the rows kept by LoadData, which must have run first, and asks the source
// only for the conversion mask. When there is no row to show, the SQL type field carries a marker
// and the other values and the conversions stay empty.
DataTypesData::Details DataTypesData::DetailsOf(DriverInfoSource& s, const std::string& name) const {
  Details d;
  d.texts = {{1008, "SQL Type:", {}},      {1009, "Precision:", {}},       {1010, "Literal Prefix,Suffix:", {}},
             {1011, "Create Parameters:", {}}, {1012, "Nullable:", {}},   {1013, "Case Sensitive:", {}},
             {1014, "Searchable:", {}},    {1015, "Unsigned:", {}},        {1016, "Money:", {}},
             {1017, "Auto Increment:", {}}, {1018, "Minimum Scale:", {}}, {1019, "Maximum Scale:", {}}};
  // Returns a reference into d.texts, so an assignment to the result fills the field. An id that
  // is not in the list falls back to the first entry, because a reference has to refer to
  // something; the list must not grow or shrink while such a reference is in use.
  auto text = [&](int id) -> std::string& {
    for (auto& t : d.texts)
      if (t.id == id) return t.value;
    return d.texts.front().value;
  };
  // The two failures get different markers: nothing loaded gives the plain not-applicable text, a
  // name missing from a loaded list gives "<n/a>?".
  if (m_types.empty()) {
    text(1008) = kNotApplicable;
    return d;
  }
  const TypeInfoRow* row = nullptr;
  for (const auto& t : m_types)
    if (t.name == name) {
      // Points into m_types, which this const method does not change, so the pointer stays valid
      // to the end.
      row = &t;
      break;
    }
  if (!row) {
    text(1008) = "<n/a>?";
    return d;
  }
  SqlTypeName type = SqlTypeOf(row->dataType);
  text(1008) = type.name;
  // The listed flag is tested first, because an unknown type also has item 0 and would otherwise
  // be shown as a known type without conversions.
  if (!type.listed) {
    d.conversions = {"<new/driver-specific type>"};
  } else if (type.conversionItem == 0) {
    d.conversions = {kNone};
  } else {
    std::uint32_t mask = GetInfoValue(s, type.conversionItem);
    d.conversions = mask == 0 ? std::vector<std::string>{kNone} : ConversionTargets(mask);
  }
  text(1009) = row->precision ? std::to_string(*row->precision) : kNotApplicable;
  std::string prefix = row->literalPrefix.value_or("");
  std::string suffix = row->literalSuffix.value_or("");
  // NULL and empty are treated alike here, on either side of the comma: a prefix 0x without a
  // suffix gives "0x," followed by the not-applicable text. TableRow3 replaces only NULL.
  text(1010) = (prefix.empty() ? kNotApplicable : prefix) + "," + (suffix.empty() ? kNotApplicable : suffix);
  std::string params = row->createParams.value_or("");
  text(1011) = params.empty() ? kNone : params;
  // The codes are ODBC's SQL_NO_NULLS, SQL_NULLABLE and SQL_NULLABLE_UNKNOWN; those of the
  // searchable column below run from SQL_PRED_NONE (0) to SQL_SEARCHABLE (3).
  SetCodedText(text(1012), row->nullable, {{0, "No"}, {1, "Yes"}, {2, "Unknown"}});
  text(1013) = row->caseSensitive ? "Yes" : "No";
  SetCodedText(text(1014), row->searchable,
               {{0, "No"}, {1, "Only with LIKE"}, {2, "with all except LIKE"}, {3, "Yes"}});
  SetYesNoNa(text(1015), row->unsignedAttribute);
  text(1016) = row->money ? "Yes" : "No";
  SetYesNoNa(text(1017), row->autoIncrement);
  text(1018) = NumberOrNa(row->minimumScale);
  text(1019) = NumberOrNa(row->maximumScale);
  return d;
}

namespace {

// Width of the first column with its two-space gap. The headings in WriteText are literal text
// laid out for this width, so the two must change together.
constexpr size_t kNameColumn = 43;

std::string YesNo(int v, size_t width) { return PadRight(v ? "Yes" : "No", width); }

std::string YesNoNa(const std::optional<int>& v) {
  if (!v) return PadRight(kNotApplicable, 10);
  return YesNo(*v, 10);
}

}  // namespace

std::string DataTypesData::TableRow1(const TypeInfoRow& r) {
  std::string row = PadRight(r.name, kNameColumn);
  row += PadRight(SqlTypeOf(r.dataType).name, 30);
  // Both branches fill 12 characters, 11 and a space or "<n/a>" and seven spaces, to keep the next
  // column under its heading. The minimum scale below fills 11 in the same way.
  row += r.precision ? PadRight(std::to_string(*r.precision), 11) + " " : std::string("<n/a>       ");
  row += r.minimumScale ? PadRight(std::to_string(*r.minimumScale), 5) + "      " : std::string("<n/a>      ");
  row += r.maximumScale ? PadRight(std::to_string(*r.maximumScale), 5) + "\n" : std::string("<n/a>      \n");
  return row;
}

std::string DataTypesData::TableRow2(const TypeInfoRow& r) {
  std::string row = PadRight(r.name, kNameColumn);
  // Codes other than 0 and 1 are written as "Unknown". The three texts are padded by hand to the
  // 10 characters that YesNoNa gives the next two columns.
  row += r.nullable == 0 ? "No        " : r.nullable == 1 ? "Yes       " : "Unknown   ";
  row += YesNoNa(r.unsignedAttribute);
  row += YesNoNa(r.autoIncrement);
  row += YesNo(r.money, 7);
  row += r.caseSensitive ? "Yes\n" : "No\n";
  return row;
}

std::string DataTypesData::TableRow3(const TypeInfoRow& r) {
  std::string row = PadRight(r.name, kNameColumn);
  row += PadRight(r.literalPrefix.value_or(kNotApplicable) + "," + r.literalSuffix.value_or(kNotApplicable), 20);
  row += PadRight(r.createParams.value_or(kNone), 34);
  switch (r.searchable) {
    case 0: row += "No\n"; break;
    case 1: row += "Only with LIKE\n"; break;
    case 2: row += "with all except LIKE\n"; break;
    case 3: row += "Yes\n"; break;
    default: break;
  }
  return row;
}

// Lists the conversion targets after the name and wraps them below the first target, indented by
// the name column. No item and a zero mask share one text, as the table does not tell them apart.
std::string DataTypesData::TableRow4(const TypeInfoRow& r, std::uint32_t mask, bool hasConversionItem) {
  std::string out;
  std::string row = PadRight(r.name, kNameColumn);
  if (!hasConversionItem || mask == 0) {
    row += "<none or the type is new/driver-specific>";
  } else {
    bool first = true;
    for (const std::string& target : ConversionTargets(mask)) {
      // The test leaves out the comma, so a line can reach 76 characters. After a 43-wide name,
      // SQL_CHAR makes 51 and ",SQL_VARCHAR" 63; SQL_LONGVARCHAR would make 78 and starts a new
      // line, with no comma at the break.
      if (CharCount(row) + CharCount(target) < 76) {
        if (!first) row += ',';
        row += target;
      } else {
        row += '\n';
        out += row;
        row = std::string(kNameColumn, ' ') + target;
      }
      first = false;
    }
  }
  out += row + "\n\n";
  return out;
}

// Works from the source and not from m_types, so it needs no LoadData before it. Every table makes
// its own pass over the types, and an exception in a later pass leaves the tables already written
// in `out`.
void DataTypesData::WriteText(DriverInfoSource& s, std::string& out) {
  if (!s.IsOpen()) return;
  out += "Data Types\n----------\n";
  out += "Native Type                                SQL Type                      Precision   Min Scale  Max Scale\n";
  out += "-----------------------------------------  ----------------------------  ---------   ---------  ---------\n";
  for (const auto& r : DistinctTypes(s)) out += TableRow1(r);
  out += "\n";
  out += "Native Type                                Nullable  Unsigned  Auto Inc  Money  Case Sensitive\n";
  out += "-----------------------------------------  --------  --------  --------  -----  --------------\n";
  for (const auto& r : DistinctTypes(s)) out += TableRow2(r);
  out += "\n";
  out += "Native Type                                Lit. Prefix,Suffix  Create Params                     Searchable\n";
  out += "-----------------------------------------  ------------------  --------------------------------  ----------\n";
  for (const auto& r : DistinctTypes(s)) out += TableRow3(r);
  out += "\n";
  out += "Native Type                                CONVERT Conversions\n";
  out += "-----------------------------------------  -------------------\n";
  for (const auto& r : DistinctTypes(s)) {
    SqlTypeName type = SqlTypeOf(r.dataType);
    // Item 0 must not be asked for: to SQLGetInfo it is a real item, SQL_MAX_DRIVER_CONNECTIONS,
    // and its answer would be read as a conversion mask.
    std::uint32_t mask = type.conversionItem ? GetInfoValue(s, type.conversionItem) : 0;
    out += TableRow4(r, mask, type.conversionItem != 0);
  }
}

}  // namespace drvinfo
