// A query window whose server session another client has killed: every later run, by F5 into
// grids, by F5 in text mode and by Ctrl+F5 into a file, reports that the statement could not
// run and ends with errors. None of them says the command completed, and nothing is written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "exec/ExportDialogRules.h"
#include "support/ExportDialogAnswer.h"
#include "support/LiveWindowFixture.h"
#include "support/OtherSession.h"

using testing::HasSubstr;
using testing::Not;

namespace {

class LostSession : public kvtest::LiveWindowFixture {
 protected:
  void SetUp() override {
    kvtest::LiveWindowFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    table = Table("kv_lost");
    kvtest::Exec(connect, "create table " + table + " (id integer)");
    f = Connect();
    ASSERT_NE(f, nullptr);
  }

  // Kills the window's session from a session of the test's own; the window learns of it with
  // its next statement, which the server no longer receives.
  void KillWindowSession() {
    ASSERT_TRUE(Run(f, "select connection_id() as id"));
    ASSERT_NE(Grid(f, 1), nullptr);
    const std::string id = Grid(f, 1)->CellText(1, 1);
    ASSERT_FALSE(id.empty());
    kvtest::Exec(connect, "kill " + id);
    ASSERT_TRUE(Run(f, "insert into " + table + " values (2)"));
    ASSERT_EQ(Status(f), "Query batch completed with errors");
    ASSERT_THAT(Messages(f), HasSubstr("08S01"));
  }

  std::string Rows() { return kvtest::OtherValue(connect, "select count(*) from " + table); }

  std::string table;
  CChildFrame* f = nullptr;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, LostSession, testing::Values("MariaDB"));

TEST_P(LostSession, EveryRunAfterTheKillReportsTheConnectionsError) {
  ASSERT_TRUE(Run(f, "insert into " + table + " values (1)"));
  ASSERT_EQ(Status(f), "Query batch completed");
  KillWindowSession();

  // F5 into grids, once and again: the connection refuses the statement, and says why.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    ASSERT_TRUE(Run(f, "insert into " + table + " values (3)"));
    EXPECT_EQ(Status(f), "Query batch completed with errors");
    const std::string m = Messages(f);
    EXPECT_THAT(m, HasSubstr("<eb1>"));
    EXPECT_THAT(m, HasSubstr("State: 08003"));
    EXPECT_THAT(m, Not(HasSubstr("completed successfully")));
    EXPECT_EQ(f->Panes()->Caption(), "Messages");
  }

  // Results in text (Ctrl+R, F5).
  PressInEditor(f, 'R', wxMOD_CONTROL);
  ASSERT_TRUE(f->m_bResultsInText);
  ASSERT_TRUE(Run(f, "insert into " + table + " values (6)"));
  EXPECT_EQ(Status(f), "Query batch completed with errors");
  const std::string text = f->Panes()->Text()->GetText().utf8_string();
  EXPECT_THAT(text, HasSubstr("State: 08003"));
  EXPECT_THAT(text, Not(HasSubstr("completed successfully")));
  PressInEditor(f, 'R', wxMOD_CONTROL);
  ASSERT_FALSE(f->m_bResultsInText);

  // Ctrl+F5 into a file: the error, and no file.
  const std::string path = kvtest::MakeTempDir("lost") + "/out.csv";
  ExportDialogSettings settings;
  settings.exportToExcel = false;
  WriteExportDialogSettings(settings);
  {
    kvtest::AnswerSaveAs answer(path);
    Start(f, "select 7 as seven", WXK_F5, wxMOD_CONTROL);
    ASSERT_TRUE(WaitForRun(f));
  }
  EXPECT_EQ(Status(f), "Query batch completed with errors");
  const std::string saved = f->Panes()->Text()->GetText().utf8_string();
  EXPECT_THAT(saved, HasSubstr("State: 08003"));
  EXPECT_THAT(saved, Not(HasSubstr("Saved '")));
  struct stat st {};
  EXPECT_NE(::stat(path.c_str(), &st), 0);

  // None of the statements reached the server.
  EXPECT_EQ(Rows(), "1");
}
