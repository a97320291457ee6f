#pragma once
// What each page of the driver information sheet shows, loaded from a source of driver
// answers, and the page's section of the text report. The windows show these members; the
// report is written from them (and from the driver again where a section needs it), so a
// report built without windows is the one the sheet saves.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "drvinfo/DriverInfoSource.h"

namespace drvinfo {

// A static text of a page: its control id, its label and the value shown beside it.
struct InfoText {
  int id;
  const char* label;
  std::string value;
};

// A display-only check box: its control id, the group it stands under, its label and state.
struct InfoCheck {
  int id;
  const char* group;
  const char* label;
  bool checked = false;
};

class InfoPageData {
 public:
  virtual ~InfoPageData() = default;
  // Reads the page's information; nothing when the source is not open. Running it again
  // gives the same result.
  virtual void LoadData(DriverInfoSource& source) = 0;
  // Appends the page's section of the report ("\n" line ends); nothing when not open.
  virtual void WriteText(DriverInfoSource& source, std::string& out) = 0;

  // The text or check box with this id (null when the page has none).
  InfoText* Text(int id);
  InfoCheck* Check(int id);
  const std::string& Value(int id);
  // The names of the checked boxes in the given order, joined by ","; `none` when none is.
  std::string CheckedNames(std::initializer_list<std::pair<int, const char*>> items,
                           const char* none = "<none>");

  std::vector<InfoText> m_texts;
  std::vector<InfoCheck> m_checks;
};

class DriverInfoData : public InfoPageData {
 public:
  DriverInfoData();
  void LoadData(DriverInfoSource& source) override;
  void WriteText(DriverInfoSource& source, std::string& out) override;
};

// User and server taken from a connect string when the driver names none: the value of the
// first UID (else "User ID") entry; the first Server (else SRVR) entry, with ":" and the
// trimmed Port value appended when both are there. Passwords are never read.
std::string UserFromConnectString(const std::string& connect);
std::string ServerFromConnectString(const std::string& server, const std::string& connect);

struct ApiFunction {
  const char* name;
  SQLUSMALLINT id;
};
struct ScalarFunction {
  const char* name;
  std::uint32_t bit;
  int category;  // index into ScalarCategories()
};
struct ScalarCategory {
  const char* text;          // the list's second column
  const char* heading;       // the report's heading
  SQLUSMALLINT infoType;     // the SQLGetInfo mask
};

// The 57 API functions and 74 scalar functions, each set ordered by name (case ignored).
const std::vector<ApiFunction>& ApiFunctions();
const std::vector<ScalarFunction>& ScalarFunctions();
const std::vector<ScalarCategory>& ScalarCategories();

class FunctionsData : public InfoPageData {
 public:
  struct Item {
    std::string name;
    std::string category;  // empty for API functions
    bool supported = false;
  };
  void LoadData(DriverInfoSource& source) override;
  void WriteText(DriverInfoSource& source, std::string& out) override;
  // In set order: API functions; then scalar functions category by category.
  std::vector<Item> m_api;
  std::vector<Item> m_scalar;
};

class SupportedSqlData : public InfoPageData {
 public:
  SupportedSqlData();
  void LoadData(DriverInfoSource& source) override;
  void WriteText(DriverInfoSource& source, std::string& out) override;
};

// The published ODBC reserved keywords (236, ROWS and SCHEMA apart), as one string.
extern const char* const kOdbcKeywords;

class IdentifiersData : public InfoPageData {
 public:
  IdentifiersData();
  void LoadData(DriverInfoSource& source) override;
  void WriteText(DriverInfoSource& source, std::string& out) override;
  // The driver's own keywords (SQL_KEYWORDS) as the driver lists them.
  static std::vector<std::string> DriverKeywords(DriverInfoSource& source);
  std::vector<std::string> m_driverKeywords;  // loaded with the page
};

struct IntervalList {
  bool available = false;  // the driver has the function: the nine intervals, else "<n/a>"
  std::vector<std::pair<const char*, bool>> intervals;  // text, supported
};

class LimitsData : public InfoPageData {
 public:
  LimitsData();
  void LoadData(DriverInfoSource& source) override;
  void WriteText(DriverInfoSource& source, std::string& out) override;
  // The TIMESTAMPADD (add true) or TIMESTAMPDIFF intervals of the driver.
  static IntervalList Intervals(DriverInfoSource& source, bool add);
  IntervalList m_add;
  IntervalList m_diff;
};

// The SQL type of a DATA_TYPE value: its name ("%d" of the value when unlisted) and the
// SQLGetInfo item of its CONVERT targets (0 for none). `listed` is false for unlisted values.
struct SqlTypeName {
  std::string name;
  SQLUSMALLINT conversionItem = 0;
  bool listed = false;
};
SqlTypeName SqlTypeOf(int dataType);

// CONVERT targets set in a mask, in report order (2.x names before 3.x names).
std::vector<std::string> ConversionTargets(std::uint32_t mask);

class DataTypesData : public InfoPageData {
 public:
  // The details of one type as the page shows them.
  struct Details {
    std::vector<InfoText> texts;          // controls 1008 to 1019
    std::vector<std::string> conversions;  // list 1020, unsorted
  };
  void LoadData(DriverInfoSource& source) override;
  void WriteText(DriverInfoSource& source, std::string& out) override;
  // The first row of each type name, in row order. Throws as ForEachType does.
  static std::vector<TypeInfoRow> DistinctTypes(DriverInfoSource& source);
  // The details of the type with exactly this name; SQL Type "<n/a>?" when there is none and
  // "<n/a>" when no types are loaded.
  Details DetailsOf(DriverInfoSource& source, const std::string& name) const;
  // The report's four rows of one type (exposed for the column rules).
  static std::string TableRow1(const TypeInfoRow& row);
  static std::string TableRow2(const TypeInfoRow& row);
  static std::string TableRow3(const TypeInfoRow& row);
  static std::string TableRow4(const TypeInfoRow& row, std::uint32_t mask, bool hasConversionItem);
  std::vector<TypeInfoRow> m_types;
};

class Misc1Data : public InfoPageData {
 public:
  Misc1Data();
  void LoadData(DriverInfoSource& source) override;
  void WriteText(DriverInfoSource& source, std::string& out) override;
};

class Misc2Data : public InfoPageData {
 public:
  Misc2Data();
  void LoadData(DriverInfoSource& source) override;
  void WriteText(DriverInfoSource& source, std::string& out) override;
};

}  // namespace drvinfo
