// Folder filters of the explorer: the stored keys and values, their reading with the old
// fallbacks, the string list, and the table of operator x match case x whole word.
#include <gtest/gtest.h>

#include "explorer/ObjectFilters.h"
#include "explorer/SchemaItems.h"

namespace {

TEST(ExplorerFilters, KeysAndValuesKeepTheirStoredForm) {
  std::string name, schema;
  BuildFolderFilterKeys(kKindTablesFolderDesc, "\"SRV1\".\"Sales\" (sa) {Microsoft SQL Server 09.00.1399}", name,
                        schema);
  EXPECT_EQ(name, "Tables_Name__SRV1___Sales___sa___Microsoft_SQL_Server_09_00_1399_");
  EXPECT_EQ(schema, "Tables_Schema__SRV1___Sales___sa___Microsoft_SQL_Server_09_00_1399_");
  BuildFolderFilterKeys(kKindProceduresFolder, "c", name, schema);
  EXPECT_EQ(name, "Procs_Name_c");
  BuildFolderFilterKeys(kKindSynonymsFolderAsc, "c", name, schema);
  EXPECT_EQ(schema, "AliasesSynonyms_Schema_c");
  EXPECT_EQ(FolderFilterPrefix(kKindTable), "");

  FilterSetting s;
  s.op = kFilterDoesNotContain;
  s.matchCase = true;
  s.strings = "tmp;old";
  EXPECT_EQ(FormatFilterValue(s), "2_1_0E90DD04A-275E-45e7-8854-D72B6194345Ftmp;old");
  // A value is one line of the state file: line breaks go, the operator stays in range.
  s.op = 7;
  s.matchCase = false;
  s.wholeWord = true;
  s.strings = "a\r\nb\n";
  EXPECT_EQ(FormatFilterValue(s), "2_0_1E90DD04A-275E-45e7-8854-D72B6194345Fab");
}

TEST(ExplorerFilters, ValuesReadWithTheirFallbacks) {
  struct Case {
    const char* value;
    int op;
    bool matchCase, wholeWord;
    const char* strings;
  } cases[] = {
      {"", 1, false, false, ""},
      {"0_1_1E90DD04A-275E-45e7-8854-D72B6194345Fa;b", 0, true, true, "a;b"},
      {"2E90DD04A-275E-45e7-8854-D72B6194345Fx", 2, false, false, "x"},  // short header
      {"0_1E90DD04A-275E-45e7-8854-D72B6194345Fx", 0, true, false, "x"},  // no whole-word flag
      {"0_xyz", 0, false, false, "xyz"},  // no marker: strings from the third character
      {"9_0_0E90DD04A-275E-45e7-8854-D72B6194345Fx", 1, false, false, "x"},  // operator out of range
      {"q", 0, false, false, ""},
  };
  for (const Case& c : cases) {
    const FilterSetting s = ParseFilterValue(c.value);
    EXPECT_EQ(s.op, c.op) << c.value;
    EXPECT_EQ(s.matchCase, c.matchCase) << c.value;
    EXPECT_EQ(s.wholeWord, c.wholeWord) << c.value;
    EXPECT_EQ(s.strings, c.strings) << c.value;
    EXPECT_EQ(FilterStringsPart(c.value), c.strings) << c.value;
  }
  EXPECT_EQ(SplitFilterStrings(" a; ;b ;a"), (std::set<std::string>{"a", "b "}));
  EXPECT_TRUE(SplitFilterStrings(";;").empty());
}

TEST(ExplorerFilters, OperatorCaseAndWholeWordTable) {
  struct Case {
    const char* text;
    int op;
    bool matchCase, wholeWord;
    const char* strings;
    bool passes;
  } cases[] = {
      {"Orders", kFilterEquals, false, false, "orders", true},
      {"Orders", kFilterEquals, true, false, "orders", false},
      {"Orders", kFilterEquals, false, false, "order", false},
      {"Orders", kFilterEquals, false, false, "", true},  // no strings: no filter
      {"OrderDetails", kFilterContains, false, false, "order", true},
      {"OrderDetails", kFilterContains, true, false, "order", false},
      {"OrderDetails", kFilterContains, false, true, "Order", false},
      {"My Order", kFilterContains, false, true, "Order", true},
      {"Order_Details", kFilterContains, false, true, "Order", true},  // "_" separates words
      {"Orders Order", kFilterContains, false, true, "Order", true},   // a later whole word counts
      {"Customers", kFilterContains, false, false, "ord;cust", true},
      {"TempLog", kFilterDoesNotContain, false, false, "temp", false},
      {"TempLog", kFilterDoesNotContain, true, false, "temp", true},
      {"TempLog", kFilterDoesNotContain, false, true, "Temp", true},    // not a whole word: kept
      {"Temp Log", kFilterDoesNotContain, false, true, "Temp", false},
      {"Tempo Temp", kFilterDoesNotContain, false, true, "Temp", false},
      {"", kFilterEquals, false, false, "x", true},  // an empty text passes
      {"x", 5, false, false, "x", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesFilter(c.text, c.op, c.matchCase, c.wholeWord, SplitFilterStrings(c.strings)), c.passes)
        << c.text << " op " << c.op << " case " << c.matchCase << " word " << c.wholeWord << " [" << c.strings << "]";

  // Both halves: the schema counts only when the name passed.
  FolderFilter filter("1_0_0E90DD04A-275E-45e7-8854-D72B6194345Fcust", "0_0_0E90DD04A-275E-45e7-8854-D72B6194345Fdbo");
  EXPECT_TRUE(filter.Filters());
  EXPECT_TRUE(filter.Passes("Customers", "dbo"));
  EXPECT_FALSE(filter.Passes("Customers", "sales"));
  EXPECT_FALSE(filter.Passes("Orders", "dbo"));
  EXPECT_FALSE(FolderFilter("1_0_0E90DD04A-275E-45e7-8854-D72B6194345F", "").Filters());
}

TEST(ExplorerFilters, FolderCaptionCarriesTheFilteredMark) {
  const std::string on = "1_0_0E90DD04A-275E-45e7-8854-D72B6194345Fx";
  const std::string off = "1_0_0E90DD04A-275E-45e7-8854-D72B6194345F";
  EXPECT_EQ(FolderCaptionWithFilterMark("Tables", on, off), "Tables (filtered)");
  EXPECT_EQ(FolderCaptionWithFilterMark("Tables (filtered)", on, ""), "Tables (filtered)");
  EXPECT_EQ(FolderCaptionWithFilterMark("Tables (filtered)", off, off), "Tables");
  EXPECT_EQ(FolderCaptionWithFilterMark("Views", "", ""), "Views");
}

}  // namespace
