// Texts derived from catalog rows: folders of table types, type texts, parameter labels.
#include <gtest/gtest.h>

#include "explorer/CatalogText.h"

namespace {

TEST(ExplorerCatalogText, FoldersOfTableTypes) {
  EXPECT_EQ(TableTypeListForFolder(kKindTablesFolder), "'TABLE'");
  EXPECT_EQ(TableTypeListForFolder(kKindViewsFolderDesc), "'TABLE','VIEW'");
  EXPECT_EQ(TableTypeListForFolder(kKindSynonymsFolder), "'TABLE','ALIAS','SYNONYM'");
  EXPECT_EQ(TableTypeListForFolder(kKindTempTablesFolder), "'TABLE','GLOBAL TEMPORARY','LOCAL TEMPORARY'");
  EXPECT_EQ(FolderKindOfTableType("view"), kKindViewsFolder);
  EXPECT_EQ(FolderKindOfTableType("SYSTEM TABLE"), kKindSystemTablesFolder);
  EXPECT_EQ(FolderKindOfTableType("alias"), kKindSynonymsFolder);
  EXPECT_EQ(FolderKindOfTableType("LOCAL TEMPORARY"), kKindTempTablesFolder);
  EXPECT_EQ(FolderKindOfTableType("SYSTEM VIEW"), 0);
  EXPECT_EQ(ProcedureTypeText(1, "p", false), "Procedure");
  EXPECT_EQ(ProcedureTypeText(2, "f", false), "Function");
  EXPECT_EQ(ProcedureTypeText(0, "x", false), "<Unknown>");
  EXPECT_EQ(ProcedureTypeText(1, "PKG.P", true), "PACKAGE");
  EXPECT_EQ(ProcedureTypeText(7, "p", false), "");
}

TEST(ExplorerCatalogText, ColumnTypeTexts) {
  TypeCreateParams params = {{"varchar", "max length"},
                             {"decimal", "precision,scale"},
                             {"NUMBER", "precision,scale"},
                             {"char() for bit data", "length"},
                             {"odd", "flags"}};
  struct Case {
    const char* type;
    const char* precision;
    const char* scale;
    int nullable;
    const char* expected;
  } cases[] = {
      {"varchar", "50", "", 1, "varchar(50) NULL"},
      {"decimal", "10", "2", 0, "decimal(10,2) NOT NULL"},
      {"NUMBER", "12", "", 2, "NUMBER(12,0)"},
      {"char() for bit data", "8", "", 1, "char(8) for bit data NULL"},
      {"int", "10", "0", 0, "int NOT NULL"},
      {"odd", "1", "", 0, "odd(\?\?\?) NOT NULL"},
      {"", "", "", 1, "<Unknown> NULL"},
  };
  for (const auto& c : cases) {
    CSchemaColumnItem item;
    item.m_strTypeName = c.type;
    item.m_strPrecision = c.precision;
    item.m_strScale = c.scale;
    EXPECT_EQ(FormatColumnTypeText(true, params, item, c.nullable), c.expected) << c.type;
    if (std::string(c.type) == "NUMBER") {
      EXPECT_EQ(item.m_strScale, "0");
    }
  }
  CSchemaColumnItem item;
  item.m_strTypeName = "varchar";
  EXPECT_EQ(FormatColumnTypeText(false, params, item, 1), "");
}

TEST(ExplorerCatalogText, ParameterLabels) {
  std::string suffix, word;
  ParameterDirection(1, suffix, word);
  EXPECT_EQ(suffix, " (SQL_PARAM_INPUT)");
  EXPECT_EQ(word, "INPUT");
  ParameterDirection(5, suffix, word);
  EXPECT_EQ(word, "RETURN_VALUE");
  ParameterDirection(9, suffix, word);
  EXPECT_TRUE(suffix.empty() && word.empty());
  EXPECT_EQ(ParameterLabel("p", "int NULL", "INPUT"), "p [int NULL INPUT]");
  EXPECT_EQ(ParameterLabel("p", "", "OUTPUT"), "p [OUTPUT]");
  EXPECT_EQ(ParameterLabel("p", "int", ""), "p [int]");
  EXPECT_EQ(ObjectNodeText("t", "s1"), "t (s1)");
  EXPECT_EQ(ObjectNodeText("t", ""), "t");
}

}  // namespace
