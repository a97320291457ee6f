// SQL files as editors on other systems save them, in a query window opened through the
// connection-string dialog on each driver: a file with a UTF-8 byte-order mark, UTF-16 with its
// mark in both byte orders and Windows-1252, each opened with Ctrl+O, run with F5 and saved with
// Ctrl+S after a typed line. The editor holds the SQL without the mark, the server runs it, and
// the file keeps its mark and encoding byte for byte. A file whose bytes break its mark is
// refused with the reason.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "connection/ConnectPrompts.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/Prompts.h"
#include "support/ConnectTestHost.h"
#include "support/ConnectionStringWindow.h"
#include "support/LiveWindowFixture.h"
#include "support/SqlFileForms.h"

namespace {

class MarkedSqlFiles : public kvtest::LiveWindowFixture {
 protected:
  void SetUp() override {
    kvtest::LiveWindowFixture::SetUp();
    InstallQueryWindowConnector();
    SetConnectPrompts(std::make_shared<kvtest::ScriptedPrompts>());
  }
  void TearDown() override {
    kvui::SetFileAnswerer({});
    SetQueryWindowConnector(nullptr);
    SetConnectPrompts(nullptr);
    kvtest::LiveWindowFixture::TearDown();
  }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, MarkedSqlFiles, testing::Values("SQLite", "PostgreSQL", "MariaDB"));

TEST_P(MarkedSqlFiles, OpenRunAndSaveKeepTheMarkAndTheEncoding) {
  CChildFrame* f = kvtest::OpenThroughConnectionString(frame, connect);
  ASSERT_NE(f, nullptr) << ::testing::PrintToString(boxes);
  ASSERT_TRUE(f->IsConnected());
  const std::string dir = kvtest::MakeTempDir("marked");
  const std::string sql = "select 'h\xC3\xA9llo' as c, 4 as n;\r\n";
  for (const kvtest::SqlFileForm& form : kvtest::SqlFileForms()) {
    SCOPED_TRACE(form.name);
    const std::string path = dir + "/" + form.name;
    std::ofstream(path, std::ios::binary) << form.bytes(sql);
    kvui::SetFileAnswerer([&path](const kvui::FileRequest&) { return wxString::FromUTF8(path); });
    PressInEditor(f, 'O', wxMOD_CONTROL);
    ASSERT_TRUE(kvtest::WaitFor([&] { return f->GetDocumentPath().utf8_string() == path; }, 30000))
        << ::testing::PrintToString(boxes);
    EXPECT_EQ(sql, f->m_pQryView->GetUtf8Text());

    f->SetStatusText(wxString());
    PressInEditor(f, WXK_F5);
    ASSERT_TRUE(WaitForRun(f));
    EXPECT_EQ("Query batch completed", Status(f)) << Messages(f);
    CMSHFlexGrid* grid = f->Panes()->ActiveGrid();
    ASSERT_NE(grid, nullptr) << Messages(f);
    EXPECT_EQ("h\xC3\xA9llo", grid->GetCellValue(0, 0).utf8_string());
    EXPECT_EQ("4", grid->GetCellValue(0, 1).utf8_string());

    // A line typed at the end and Ctrl+S: the file in its own form, the rest untouched.
    PressInEditor(f, WXK_END, wxMOD_CONTROL);
    kvtest::Type("-- ok");
    PressInEditor(f, 'S', wxMOD_CONTROL);
    EXPECT_TRUE(kvtest::WaitFor([&] { return kvtest::ReadFileBytes(path) == form.bytes(sql + "-- ok"); }, 30000))
        << kvtest::ReadFileBytes(path).size();
    EXPECT_FALSE(f->IsDocumentModified());
  }
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

namespace {

class BrokenMarkedSqlFiles : public MarkedSqlFiles {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, BrokenMarkedSqlFiles, testing::Values("SQLite"));

// A file whose bytes break the byte-order mark it begins with: Ctrl+O tells the user that the
// file is not valid in the encoding the mark names and opens nothing, so the window keeps its
// document and no run or save takes a guess at the file's characters; the file stays as it was.
TEST_P(BrokenMarkedSqlFiles, CtrlOSaysTheFileBreaksItsMarkAndOpensNothing) {
  CChildFrame* f = kvtest::OpenThroughConnectionString(frame, connect);
  ASSERT_NE(f, nullptr) << ::testing::PrintToString(boxes);
  const std::string dir = kvtest::MakeTempDir("brokenmark");
  const std::string sql = "select 'h\xC3\xA9llo' as c, 4 as n;\r\n";
  // Text of the window's own, saved: nothing to ask before another file opens.
  f->m_pQryView->SetText("select 1");
  f->m_pQryView->SetSavePoint();
  const std::string typed = f->m_pQryView->GetUtf8Text();
  for (const kvtest::BrokenMarkForm& form : kvtest::BrokenMarkForms()) {
    SCOPED_TRACE(form.name);
    const std::string path = dir + "/" + form.name;
    const std::string bytes = form.bytes(sql);
    std::ofstream(path, std::ios::binary) << bytes;
    kvui::SetFileAnswerer([&path](const kvui::FileRequest&) { return wxString::FromUTF8(path); });
    boxes.clear();
    PressInEditor(f, 'O', wxMOD_CONTROL);
    ASSERT_TRUE(kvtest::WaitFor([&] { return !boxes.empty() || !f->GetDocumentPath().empty(); }, 30000));
    EXPECT_EQ((std::vector<std::string>{"'" + path + "'\nThe file begins with a " + form.declared +
                                        " byte-order mark, but its text is not valid " + form.declared + "."}),
              boxes);
    EXPECT_EQ(typed, f->m_pQryView->GetUtf8Text());
    EXPECT_EQ("", f->GetDocumentPath().utf8_string());
    EXPECT_EQ(bytes, kvtest::ReadFileBytes(path));
  }
}
