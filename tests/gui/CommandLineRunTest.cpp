// The command line's -i/-o and -e runs in real query windows under the main frame, on real
// drivers: the output files byte for byte for every output type, the log with its header, the
// run's summary and the end mark, and the windows and the main frame closing by themselves.
// A file whose bytes break its mark loads into no window. The windows get their connection
// from a connector of the test's own; connecting a window is the connection code's business.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <wx/app.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "app/CommandLine.h"
#include "app/ui/CommandLineMode.h"
#include "app/ui/MainFrame.h"
#include "common/ui/MessageBox.h"
#include "connection/KVDatabase.h"
#include "exec/QueryRunData.h"
#include "querywin/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowShell.h"
#include "support/MainFrameTest.h"
#include "support/SqlFileForms.h"
#include "support/TestEnv.h"

namespace {

using kvtest::PumpUntil;

class CommandLineRun : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    dir = kvtest::MakeTempDir("clr");
    connect = GetParam() == "SQLite" ? kvtest::SqliteConnectString(dir + "/t.db") : kvtest::PgConnectString();
    if (GetParam() != "SQLite") KV_REQUIRE_SERVER(connect, GetParam());
    auto profile = std::make_shared<kv::MemoryProfile>();
    profile->WriteString("Options\\New Connections", "Batch Separator", "GO");
    kv::SetAppProfile(profile);
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text.utf8_string());
      return wxOK;
    });
    SetQueryWindowConnector([this](IQueryWindow& w, const QueryWindowConnectRequest& r) {
      auto db = std::make_unique<CKVDatabase>();
      if (!db->OpenEx(r.connect.utf8_string().c_str(), CDatabase::noOdbcDialog)) return false;
      CChildFrame* f = w.GetChildFrame();
      f->SetRunDatabase(db.get());
      f->m_bAutoCommit = true;
      runs.push_back(f->RunData());
      dbs.push_back(std::move(db));
      return true;
    });
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->Show();
  }
  void TearDown() override {
    if (frame && wxTopLevelWindows.Find(frame)) frame->Destroy();
    wxTheApp->Yield(true);
    for (auto& data : runs) EXPECT_TRUE(data->WaitForThreads(std::chrono::seconds(60)));
    for (auto& data : runs) data->SetCurrentStatement(nullptr);
    for (auto& db : dbs) SafeCloseDatabase(*db);
    SetQueryWindowConnector(nullptr);
    SetMessageBoxAnswerer(nullptr);
  }

  // Checks the command line, opens its log and runs it; true when the program's main frame
  // closed by itself at the end. The log is closed as the program's end closes it.
  bool RunCommandLine(const std::vector<std::string>& args) {
    CKVCommandLineInfo info;
    info.ParseArguments(args);
    CommandLineEnvironment env;
    env.currentFolder = dir + "/";
    env.moduleFolder = "/opt/kv";
    CommandLinePlan plan;
    CommandLineRefusal refusal;
    CommandLineLog log;
    if (!CheckCommandLine(info, env, plan, refusal, log)) {
      ADD_FAILURE() << refusal.text;
      return false;
    }
    log.Install();
    RunCommandLineFiles(*frame, plan, log.IsOpen());
    const bool ended = PumpUntil([&] { return wxTopLevelWindows.Find(frame) == nullptr; });
    if (ended) frame = nullptr;
    log.Close();
    return ended;
  }

  // Checks the command line and loads its files into windows of a new main frame, as a start
  // with -f does; the first window, or null.
  IQueryWindow* LoadCommandLineFiles(const std::vector<std::string>& args) {
    frame = new CMainFrame();
    if (!frame->Create()) return nullptr;
    frame->Show();
    CKVCommandLineInfo info;
    info.ParseArguments(args);
    CommandLineEnvironment env;
    env.currentFolder = dir + "/";
    CommandLinePlan plan;
    CommandLineRefusal refusal;
    CommandLineLog log;
    if (!CheckCommandLine(info, env, plan, refusal, log)) {
      ADD_FAILURE() << refusal.text;
      return nullptr;
    }
    return RunCommandLineFiles(*frame, plan, false);
  }

  std::string dir, connect;
  CMainFrame* frame = nullptr;
  std::vector<std::unique_ptr<CKVDatabase>> dbs;
  std::vector<std::shared_ptr<QueryRunData>> runs;
  std::vector<std::string> boxes;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, CommandLineRun, testing::Values("SQLite", "PostgreSQL"));

TEST_P(CommandLineRun, InputToEveryOutputTypeWithLogAndEndMark) {
  std::ofstream(dir + "/in.sql") << "select 1 as id, 'x\"y' as name\nGO\nselect 'second' as s\n";
  struct Case {
    std::string out;
    std::string first;
  };
  const std::string csv = "\"id\",\"name\"\r\n\"1\",\"x\"\"y\"\r\n";
  const std::string html =
      "<!DOCTYPE HTML>\r\n<HTML>\r\n<META charset=\"utf-8\">\r\n<FONT Face=\"Verdana\" size=\"2\">\r\n"
      "<TABLE BORDER=1>\r\n<TR>\r\n<TH align=\"left\">id</TH>\r\n<TH align=\"left\">name</TH>\r\n</TR>\r\n"
      "<TR>\r\n<TD valign=\"top\">1</TD>\r\n<TD valign=\"top\">x&quot;y</TD>\r\n</TR>\r\n</TABLE>\r\n</FONT>\r\n</HTML>";
  for (const Case& c : {Case{"out.csv", csv}, Case{"out.txt", csv}, Case{"out.htm", html}, Case{"out.html", html}}) {
    SCOPED_TRACE(c.out);
    if (!frame) {
      frame = new CMainFrame();
      ASSERT_TRUE(frame->Create());
      frame->Show();
    }
    const std::string log = "run-" + c.out + ".log";
    ASSERT_TRUE(RunCommandLine({"-c", connect, "-i", dir + "/in.sql", "-o", c.out, "-g", log}));
    EXPECT_EQ(c.first, kvtest::ReadFileBytes(dir + "/" + c.out));
    const std::string text = kvtest::ReadFileBytes(dir + "/" + log);
    EXPECT_EQ(0u, text.find("[Batch Start Date and Time]\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("\r\n\r\n[Working Folder]\r\n" + dir + "\r\n\r\n[Module File Name]\r\n"
                                           "/opt/kv/KVODBC61\r\n\r\n[Command Line]\r\n-c \""))
        << text;
    EXPECT_NE(std::string::npos, text.find("[" + dir + "/in.sql]\r\nQuery batch completed\r\n\r\nSaved '" + dir +
                                           "/" + c.out + "' successfully.\r\n\r\nSaved '"))
        << text;
    EXPECT_NE(std::string::npos, text.find(" | Number of result sets saved: 2\r\n\r\n*")) << text;
    EXPECT_EQ(text.size() - 7, text.rfind("// _EOF")) << text;
    EXPECT_TRUE(boxes.empty());
  }
}

TEST_P(CommandLineRun, ExecuteFilesCloseThemselvesAndLogTheirEnds) {
  std::ofstream(dir + "/a.sql") << "select 1 as a\n";
  std::ofstream(dir + "/b.sql") << "select * from kv_no_such_table_clr\n";
  ASSERT_TRUE(RunCommandLine({"-c", connect, "-e", dir + "/a.sql|" + dir + "/b.sql", "-g", "e.log"}));
  const std::string text = kvtest::ReadFileBytes(dir + "/e.log");
  EXPECT_NE(std::string::npos, text.find("[Command Line]\r\n-c \"" + connect + "\" -e \"" + dir + "/a.sql|" +
                                         dir + "/b.sql\" -g \"" + dir + "/e.log\" \r\n\r\n"))
      << text;
  EXPECT_NE(std::string::npos, text.find("[" + dir + "/a.sql]\r\nQuery batch completed\r\n")) << text;
  EXPECT_NE(std::string::npos, text.find("[" + dir + "/b.sql]\r\nQuery batch completed with errors\r\n\r\n<eb1>"))
      << text;
  EXPECT_EQ(text.size() - 7, text.rfind("// _EOF"));
}

// Files named by relative paths with "." and ".." steps are known by their absolute, plain paths
// in the windows' titles and paths and in the run's log.
TEST_P(CommandLineRun, RelativeFilePathsShowAsAbsolutePlainPaths) {
  std::filesystem::create_directories(dir + "/sub");
  std::ofstream(dir + "/a.sql") << "select 1 as a\n";
  std::ofstream(dir + "/sub/b.sql") << "select 2 as b\n";
  ASSERT_TRUE(RunCommandLine({"-c", connect, "-e", "sub/../a.sql|./sub//b.sql", "-g", "e.log"}));
  const std::string text = kvtest::ReadFileBytes(dir + "/e.log");
  EXPECT_NE(std::string::npos, text.find("[" + dir + "/a.sql]\r\nQuery batch completed\r\n")) << text;
  EXPECT_NE(std::string::npos, text.find("[" + dir + "/sub/b.sql]\r\nQuery batch completed\r\n")) << text;
  EXPECT_EQ(std::string::npos, text.find("/./")) << text;

  // Loaded only: the windows stay, titled with the plain paths.
  IQueryWindow* w = LoadCommandLineFiles({"-c", connect, "-f", "sub/../a.sql"});
  ASSERT_NE(w, nullptr) << ::testing::PrintToString(boxes);
  EXPECT_EQ(dir + "/a.sql", w->GetDocumentPath().utf8_string());
  const std::string title = w->GetDocumentTitle().utf8_string();
  EXPECT_NE(std::string::npos, title.find("a.sql")) << title;
  EXPECT_EQ(std::string::npos, title.find("..")) << title;
}

// Files as editors on other systems save them (a UTF-8 byte-order mark, UTF-16 with its mark in
// both byte orders, Windows-1252): -e runs the SQL each holds to its end without errors, and -f
// loads each into a window whose editor holds the SQL without the mark.
TEST_P(CommandLineRun, FilesWithEachMarkAndEncodingRunAndLoadAsTheirSql) {
  const std::string sql = "select 'h\xC3\xA9llo' as c, 4 as n;\r\n";
  std::string list;
  for (const kvtest::SqlFileForm& form : kvtest::SqlFileForms()) {
    std::ofstream(dir + "/" + form.name, std::ios::binary) << form.bytes(sql);
    list += dir + "/" + form.name + "|";
  }
  ASSERT_TRUE(RunCommandLine({"-c", connect, "-e", list, "-g", "e.log"}));
  const std::string text = kvtest::ReadFileBytes(dir + "/e.log");
  for (const kvtest::SqlFileForm& form : kvtest::SqlFileForms())
    EXPECT_NE(std::string::npos, text.find("[" + dir + "/" + form.name + "]\r\nQuery batch completed\r\n")) << text;
  EXPECT_EQ(std::string::npos, text.find("with errors")) << text;
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);

  ASSERT_NE(LoadCommandLineFiles({"-c", connect, "-f", list}), nullptr) << ::testing::PrintToString(boxes);
  ASSERT_EQ(4u, frame->m_childFrames.size());
  for (IQueryWindow* w : frame->m_childFrames) {
    SCOPED_TRACE(w->GetDocumentPath().utf8_string());
    EXPECT_EQ(sql, w->GetChildFrame()->m_pQryView->GetUtf8Text());
    EXPECT_NE(std::string::npos, w->GetDocumentTitle().utf8_string().find(" - (select 'h\xC3\xA9llo'"))
        << w->GetDocumentTitle().utf8_string();
  }
}

// -f with a file whose bytes break the byte-order mark it begins with loads it into no window
// (the window made for it stays empty) and tells the user that the file is not valid in the encoding its mark names.
TEST_P(CommandLineRun, FilesThatBreakTheirMarkLoadNoWindowAndSayWhy) {
  frame->Destroy();
  frame = nullptr;
  for (const kvtest::BrokenMarkForm& form : kvtest::BrokenMarkForms()) {
    SCOPED_TRACE(form.name);
    const std::string path = dir + "/" + form.name;
    std::ofstream(path, std::ios::binary) << form.bytes("select 'h\xC3\xA9llo' as c, 4 as n;\r\n");
    boxes.clear();
    if (frame) frame->Destroy();
    EXPECT_EQ(LoadCommandLineFiles({"-c", connect, "-f", form.name}), nullptr);
    for (IQueryWindow* w : frame->m_childFrames) {
      EXPECT_EQ("", w->GetDocumentPath().utf8_string());
      EXPECT_EQ("", w->GetChildFrame()->m_pQryView->GetUtf8Text());
    }
    EXPECT_EQ((std::vector<std::string>{"'" + path + "'\nThe file begins with a " + form.declared +
                                        " byte-order mark, but its text is not valid " + form.declared + "."}),
              boxes);
  }
}
