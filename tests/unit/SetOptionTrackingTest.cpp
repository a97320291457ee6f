// Quoted identifiers follow the SET statements a Transact-SQL batch ran.
#include <gtest/gtest.h>

#include "connection/SetOptionTracking.h"

namespace {

using C = QuotedIdentifierChange;

TEST(SetOptionTracking, ChangeFoundInTheBatchText) {
  struct Case {
    const char* sql;
    C expected;
  } cases[] = {
      {"set quoted_identifier off", C::Off},          // upper-cased before the tests
      {"  SET QUOTED_IDENTIFIER  OFF  ", C::Off},     // two blanks
      {"SET ANSI_DEFAULTS OFF", C::Off},
      {"SET QUOTED_IDENTIFIER OFF\nselect 1\nSET QUOTED_IDENTIFIER ON", C::Off},  // off wins
      // The broad test: SET anywhere, the option name inside a column name, OFF inside it.
      {"SET NOCOUNT ON\nselect QUOTED_IDENTIFIER_OFFSET from t", C::Off},
      {"SET QUOTED_IDENTIFIER ON", C::On},
      {"set ansi_defaults  on", C::On},
      {"SET NOCOUNT ON", C::None},
      {"select 'quoted_identifier off'", C::None},  // no SET
      {"", C::None},
  };
  for (const Case& c : cases) EXPECT_EQ(FindQuotedIdentifierChange(c.sql), c.expected) << c.sql;
}

TEST(SetOptionTracking, QuotesOfTheConnectionFollow) {
  ConnectionInfo info;
  info.m_strIdentifierQuoteChar = "\"";
  info.m_strQuotePrefix = info.m_strQuoteSuffix = "\"";
  info.m_bUseQuotedIdentifiers = true;

  EXPECT_EQ(TrackSessionSetOptions("SET QUOTED_IDENTIFIER OFF", info), C::Off);
  EXPECT_EQ(info.m_strQuotePrefix, "");
  EXPECT_EQ(info.m_strQuoteSuffix, "");
  EXPECT_FALSE(info.m_bUseQuotedIdentifiers);

  EXPECT_EQ(TrackSessionSetOptions("select 1", info), C::None);
  EXPECT_EQ(info.m_strQuotePrefix, "");

  EXPECT_EQ(TrackSessionSetOptions("SET QUOTED_IDENTIFIER ON", info), C::On);
  EXPECT_EQ(info.m_strQuotePrefix, "\"");
  EXPECT_EQ(info.m_strQuoteSuffix, "\"");
  EXPECT_TRUE(info.m_bUseQuotedIdentifiers);

  // Off on SQL Server 7 or later keeps brackets; on never chooses them, also without a
  // quote character from the driver.
  info.m_bSqlServer7OrLater = true;
  info.m_strIdentifierQuoteChar = " ";
  TrackSessionSetOptions("SET ANSI_DEFAULTS OFF", info);
  EXPECT_EQ(info.m_strQuotePrefix, "[");
  EXPECT_EQ(info.m_strQuoteSuffix, "]");
  TrackSessionSetOptions("SET ANSI_DEFAULTS ON", info);
  EXPECT_EQ(info.m_strQuotePrefix, "\"");
  EXPECT_EQ(info.m_strQuoteSuffix, "\"");
}

}  // namespace
