// The driver information report built without windows on the live drivers: its header,
// section order, line ends, fixed columns and function lines, nothing of the password, and
// saving it safely.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <regex>
#include <set>
#include <sstream>

#include "OdbcLiveCases.h"
#include "common/ConnectString.h"
#include "common/ErrorText.h"
#include "drvinfo/DriverInfoReport.h"
#include "platform/fs/AtomicFile.h"
#include "support/FileAccess.h"

using namespace kvlive;

namespace {

class DriverInfoLive : public ::testing::TestWithParam<DriverCase> {
 protected:
  void TearDown() override { SafeCloseDatabase(db); }
  CKVDatabase db;
};

std::vector<std::string> Lines(const std::string& report) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = report.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(report.substr(start, end - start));
  lines.push_back(report.substr(start));
  return lines;
}

// Index of the first line equal to `text` at or after `from`; -1 when there is none.
int FindLine(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
  for (int i = from; i < static_cast<int>(lines.size()); ++i)
    if (lines[i] == text) return i;
  return -1;
}

// The rows of a section: from its heading's underline to the next empty line.
std::vector<std::string> SectionRows(const std::vector<std::string>& lines, const std::string& heading) {
  std::vector<std::string> rows;
  int at = FindLine(lines, heading);
  if (at < 0) return rows;
  for (int i = at + 2; i < static_cast<int>(lines.size()) && !lines[i].empty(); ++i) rows.push_back(lines[i]);
  return rows;
}

}  // namespace

TEST_P(DriverInfoLive, ReportHeaderSectionsLineEndsAndColumns) {
  const DriverCase& d = GetParam();
  KV_CONNECT_CASE(db, d);
  OdbcDriverInfoSource source(db);
  std::string report = drvinfo::BuildDriverInfoReport(source, false);

  // CR LF only, and no empty line at the end.
  for (size_t i = 0; i < report.size(); ++i) {
    if (report[i] == '\n') {
      ASSERT_TRUE(i > 0 && report[i - 1] == '\r') << "bare LF at " << i;
    }
    if (report[i] == '\r') {
      ASSERT_TRUE(i + 1 < report.size() && report[i + 1] == '\n') << "bare CR at " << i;
    }
  }
  EXPECT_EQ(report.rfind("ODBC Driver Information\r\n-----------------------\r\n\r\nCursor Library is Not Loaded\r\n\r\n"
                         "Driver Information\r\n------------------\r\n",
                         0),
            0u);
  ASSERT_GE(report.size(), 2u);
  EXPECT_NE(report.substr(report.size() - 4), "\r\n\r\n");  // no empty line at the end

  std::vector<std::string> lines = Lines(report);
  // The sections in sheet order, each heading underlined to its length.
  int at = 0;
  for (const char* heading :
       {"Driver Information", "ODBC API Functions", "ODBC Scalar Functions", "String Functions", "Numeric Functions",
        "Time, Date, and Interval Functions", "System Functions", "Conversion Functions", "Supported SQL",
        "Data Types", "Identifiers", "ODBC Keywords", "Driver-Specific Keywords", "Special Characters", "Limits",
        "Miscellaneous"}) {
    int found = FindLine(lines, heading, at);
    ASSERT_GT(found, at) << heading;
    EXPECT_EQ(lines[found + 1], std::string(std::strlen(heading), '-')) << heading;
    at = found;
  }
  EXPECT_LT(FindLine(lines, "Limits"), FindLine(lines, "Miscellaneous"));
  EXPECT_GT(report.find("Timestamp Add Intervals:"), report.find("\r\nLimits\r\n"));
  EXPECT_LT(report.find("Timestamp Diff Intervals:"), report.find("\r\nMiscellaneous\r\n"));

  // Labels right-aligned so that " - " lines up: column 21 in the first sections, 25 in the
  // later ones.
  auto aligned = [&](const std::string& heading, size_t column, size_t count) {
    std::vector<std::string> rows = SectionRows(lines, heading);
    EXPECT_EQ(rows.size(), count) << heading;
    for (const auto& row : rows) EXPECT_EQ(row.find(" - "), column) << heading << ": " << row;
    return rows;
  };
  aligned("Driver Information", 21, 19);
  aligned("Limits", 25, 19);
  // One line per function, "Supported" or "Not Supported".
  std::regex functionLine(R"( *[A-Za-z0-9_]+ - (Not )?Supported)");
  for (auto [heading, count] : {std::pair{"ODBC API Functions", 57}, {"String Functions", 24},
                                {"Numeric Functions", 24}, {"Time, Date, and Interval Functions", 21},
                                {"System Functions", 3}, {"Conversion Functions", 2}}) {
    for (const auto& row : aligned(heading, 21, count)) EXPECT_TRUE(std::regex_match(row, functionLine)) << row;
  }
  std::vector<std::string> misc = SectionRows(lines, "Miscellaneous");
  EXPECT_EQ(misc.size(), 9u);  // the Misc. 2 rows follow after an empty line
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(lines.back().empty());  // the report's last line end
  EXPECT_EQ(lines[lines.size() - 2].find("            Catalog Usage - "), 0u) << lines[lines.size() - 2];

  // The four type tables: one row per distinct name, the second column at 43.
  int i = FindLine(lines, "Data Types") + 2;
  auto header = [&] {
    EXPECT_EQ(lines[i].rfind("Native Type", 0), 0u) << lines[i];
    EXPECT_EQ(lines[i].find_first_not_of(' ', 11), 43u) << lines[i];
    i += 2;
  };
  auto nameOf = [&](const std::string& row) {
    if (row.size() > 43 && row.find_last_not_of(' ', 42) < 41) {
      EXPECT_NE(row[43], ' ') << row;
    }
    return row.substr(0, row.find("  "));
  };
  std::set<std::string> names;
  for (int table = 0; table < 3; ++table) {
    header();
    std::set<std::string> tableNames;
    for (; !lines[i].empty(); ++i) EXPECT_TRUE(tableNames.insert(nameOf(lines[i])).second) << "twice: " << lines[i];
    if (table == 0) names = tableNames;
    EXPECT_EQ(tableNames, names);
    ++i;
  }
  header();
  std::set<std::string> convertNames;
  for (int end = FindLine(lines, "Identifiers", i); i < end; ++i) {
    if (lines[i].empty() || lines[i].rfind(std::string(43, ' '), 0) == 0) continue;  // wrapped targets
    if (lines[i].find("<none or") == std::string::npos) {
      EXPECT_LE(lines[i].size(), 76u) << lines[i];
    }
    convertNames.insert(nameOf(lines[i]));
  }
  EXPECT_EQ(convertNames, names);
  EXPECT_FALSE(names.empty());

  // Nothing of a password reaches the report.
  EXPECT_EQ(report.find("PWD="), std::string::npos);
  if (auto pwd = GetPasswordValue(d.connect()); pwd && !pwd->empty()) {
    EXPECT_EQ(report.find(*pwd), std::string::npos);
  }
}

TEST_P(DriverInfoLive, ServerAndUserOfTheConnection) {
  const DriverCase& d = GetParam();
  KV_CONNECT_CASE(db, d);
  OdbcDriverInfoSource source(db);
  drvinfo::DriverInfoData info;
  info.LoadData(source);
  std::string connect = d.connect();
  if (std::string(d.name) == "PostgreSQL") {
    EXPECT_EQ(info.Value(1002), "127.0.0.1:" + *GetConnectStringValue(connect, "Port"));
    EXPECT_EQ(info.Value(1001), "postgres");
  }
  if (std::string(d.name) == "MariaDB") {
    EXPECT_EQ(info.Value(1001).rfind("kv", 0), 0u) << info.Value(1001);
  }
  EXPECT_FALSE(info.Value(1003).empty());
  EXPECT_FALSE(info.Value(1005).empty());

  // The default file name from the same answers, sanitised and bracketed.
  std::string name = drvinfo::DefaultReportName(source);
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(\[[A-Za-z0-9_]+\])"))) << name;
}

INSTANTIATE_TEST_SUITE_P(Drivers, DriverInfoLive, ::testing::ValuesIn(kDrivers), CaseName);

TEST(DriverInfoReportFile, SavedBytesAndAReadOnlyFolderLeavesTheOldReport) {
  CKVDatabase db;
  ASSERT_TRUE(db.OpenEx(SqliteConnect().c_str(), CDatabase::noOdbcDialog));
  OdbcDriverInfoSource source(db);
  std::string report = drvinfo::BuildDriverInfoReport(source, true);
  EXPECT_NE(report.find("\r\nCursor Library is Loaded\r\n"), std::string::npos);

  std::string folder = kvtest::MakeTempDir("report");
  std::string path = folder + "/[report].txt";
  std::string error;
  ASSERT_TRUE(drvinfo::SaveReport(path, "old report\r\n", error)) << error;
  ASSERT_TRUE(drvinfo::SaveReport(path, report, error)) << error;
  std::string back;
  ASSERT_TRUE(kv::fs::ReadWholeFile(path, back));
  EXPECT_EQ(back, report);

  ASSERT_TRUE(drvinfo::SaveReport(path, "old report\r\n", error)) << error;
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  bool saved;
  {
    kvtest::ScopedFilePermissionsEnforced enforced;
    saved = drvinfo::SaveReport(path, report, error);
  }
  chmod(folder.c_str(), 0755);
  EXPECT_FALSE(saved);
  EXPECT_EQ(error, "'" + path + "'\nCannot create a temporary file in \"" + folder + "\": " + std::strerror(EACCES));
  ASSERT_TRUE(kv::fs::ReadWholeFile(path, back));
  EXPECT_EQ(back, "old report\r\n");
  // Nothing else was left in the folder.
  int entries = 0;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) entries += e->d_name[0] != '.';
    closedir(dir);
  }
  EXPECT_EQ(entries, 1);
  SafeCloseDatabase(db);
}
