// The connection caption in its short, long and DBMS forms.
#include <gtest/gtest.h>

#include "explorer/ConnectionCaption.h"
#include "explorer/ExplorerConnectionInfo.h"

namespace {

TEST(ExplorerCaption, FormsOfTheCaption) {
  ExplorerConnectionInfo w;
  w.m_strServerName = "SRV1";
  w.m_strDatabase = " Sales ";
  w.m_strUserName = "sa";
  w.m_strDbmsName = "Microsoft SQL Server";
  w.m_strDbmsVersion = "09.00.1399";
  EXPECT_EQ(FormatConnectionCaption(&w, true, false), "\"SRV1\".\"Sales\" (sa) {Microsoft SQL Server 09.00.1399}");
  EXPECT_EQ(FormatConnectionCaption(&w, false, false), "\"SRV1\".\"Sales\" (sa)");
  EXPECT_EQ(FormatConnectionCaption(&w, false, true), "\"SRV1\".\"Sales\" (sa) {Microsoft SQL Server 09.00.1399}");

  // A DSN part with a user part gets brackets; without one, parentheses.
  w.m_strCaptionDsnShort = "MyDsn";
  EXPECT_EQ(FormatConnectionCaption(&w, false, false), "MyDsn [\"SRV1\".\"Sales\" (sa)]");
  w.m_strUserName.clear();
  EXPECT_EQ(FormatConnectionCaption(&w, false, false), "MyDsn (\"SRV1\".\"Sales\")");

  // DBMS name without version; version without name.
  w.m_strDbmsVersion.clear();
  EXPECT_EQ(FormatConnectionCaption(&w, true, false), "MyDsn (\"SRV1\".\"Sales\") {Microsoft SQL Server}");
  w.m_strDbmsName.clear();
  w.m_strDbmsVersion = "1.0";
  EXPECT_EQ(FormatConnectionCaption(&w, true, false), "MyDsn (\"SRV1\".\"Sales\")");
}

TEST(ExplorerCaption, MissingPartsLineBreaksAndDisconnected) {
  EXPECT_EQ(FormatConnectionCaption(nullptr, true, true), "");

  ExplorerConnectionInfo w;
  EXPECT_EQ(FormatConnectionCaption(&w, true, false), "<Unknown>");
  w.m_bDisconnected = true;
  EXPECT_EQ(FormatConnectionCaption(&w, true, false), "[Disconnected]");
  w.m_strDataSourceName = "pgdsn";
  EXPECT_EQ(FormatConnectionCaption(&w, false, false), "[Disconnected] pgdsn");
  w.m_bDisconnected = false;

  ExplorerConnectionInfo s;
  s.m_strServerName = "host\nname";
  s.m_strDataSourceName = "DB2DSN";
  EXPECT_EQ(FormatConnectionCaption(&s, false, false), "host name");
  s.m_bDbmsDb2 = true;
  EXPECT_EQ(FormatConnectionCaption(&s, false, false), "\"host name\".\"DB2DSN\"");

  // SQLite reports its file as both server and database.
  ExplorerConnectionInfo lite;
  lite.m_strServerName = lite.m_strDatabase = "/tmp/x.db";
  lite.m_strDbmsName = "SQLite";
  lite.m_strDbmsVersion = "3.40.1";
  EXPECT_EQ(FormatConnectionCaption(&lite, true, false), "\"/tmp/x.db\".\"/tmp/x.db\" {SQLite 3.40.1}");
}

TEST(ExplorerCaption, PathNamesAreNeverShortenedHere) {
  EXPECT_TRUE(IsPathName("C:\\db\\a.mdb"));
  EXPECT_TRUE(IsPathName("\\\\srv\\share\\a.mdb"));
  EXPECT_FALSE(IsPathName("C:"));
  EXPECT_FALSE(IsPathName("Sales"));
  EXPECT_FALSE(IsPathName("/home/u/a.db"));
  ExplorerConnectionInfo w;
  w.m_strDatabase = "C:\\" + std::string(120, 'x') + "\\a.mdb";
  EXPECT_EQ(FormatConnectionCaption(&w, false, false), w.m_strDatabase);
}

}  // namespace
