// Export settings taken into a run, when saved files are published, and the end-of-run summary
// of an unattended run.
#include <gtest/gtest.h>

#include "exec/QueryRunData.h"
#include "exec/SaveRunSteps.h"
#include "support/ExecTestHost.h"

// Three functions are checked: one copies export choices into a run, one decides from the run's
// state and three flags whether saved files are published, and one joins the text of the run
// summary. The first test is a single sequence on one QueryRunData, so its order matters.
// SetExportOptions clears strLastTextFile, which is why publishing is refused until the test fills
// that field by hand; each later refusal then changes one condition.
TEST(SaveRunSteps, ExportSettingsAndPublishing) {
  auto data = std::make_shared<QueryRunData>(std::make_shared<kvtest::ExecTestHost>());
  // Leftovers of an earlier run, a count of 3 and a file name, let the checks below tell a reset
  // from a field that was never set.
  data->m_nResultSetsSaved = 3;
  data->m_exportOptions.strLastTextFile = "/old.csv";
  ExportOptions choices;
  choices.nFormat = 1;
  choices.strPath = "/d/out.csv";
  choices.strQualifier = "'";
  choices.strDelimiter = ";";
  choices.bColumnNames = false;
  choices.bPublishExcel = true;
  EXPECT_TRUE(SetExportOptions(*data, choices));
  EXPECT_FALSE(SetExportOptions(*data, choices));  // text mode already on
  const ExportOptions& o = data->m_exportOptions;
  EXPECT_EQ(0, data->m_nResultSetsSaved);
  EXPECT_TRUE(data->m_bExecuteAndSave.load());
  EXPECT_TRUE(data->m_bResultsInText.load());
  EXPECT_EQ("/d/out.csv", o.strPath);
  EXPECT_EQ("'", o.strQualifier);
  EXPECT_EQ(";", o.strDelimiter);
  EXPECT_FALSE(o.bColumnNames);
  EXPECT_EQ("", o.strLastTextFile);
  EXPECT_EQ(-1, o.nColumns);
  EXPECT_EQ(data.get(), o.pFrame);

  EXPECT_FALSE(ShouldPublishSavedFiles(*data, false, false, false));  // nothing saved
  data->m_exportOptions.strLastTextFile = "/d/out.csv";
  EXPECT_TRUE(ShouldPublishSavedFiles(*data, false, false, false));
  EXPECT_FALSE(ShouldPublishSavedFiles(*data, true, false, false));
  EXPECT_FALSE(ShouldPublishSavedFiles(*data, false, true, false));
  EXPECT_FALSE(ShouldPublishSavedFiles(*data, false, false, true));
  data->m_bCanceled = true;
  EXPECT_FALSE(ShouldPublishSavedFiles(*data, false, false, false));
}

TEST(SaveRunSteps, RunSummaryEntries) {
  // The carriage return inside the message comes out as a line feed.
  EXPECT_EQ("[/w/in.sql]\nQuery batch completed\n\nSaved '/w/o.csv' successfully.\nx\n\n"
            "Query batch completed | Autocommit* | Exec time: 00:00:01 | Number of result sets saved: 1\n\n"
            "*SQLite3 | main\n\n",
            FormatRunSummary("/w/in.sql", "Query batch completed", "Saved '/w/o.csv' successfully.\rx",
                             "Autocommit", "Exec time: 00:00:01", "Number of result sets saved: 1",
                             "SQLite3 | main"));
}
