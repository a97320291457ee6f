// Splitting a run at separator lines, with every kind of line end, and tagging errors.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "exec/BatchSplitter.h"
#include "exec/ErrorTags.h"
#include "exec/QueryRunData.h"
#include "support/ExecTestHost.h"

namespace {

using Batches = std::deque<std::string>;

}  // namespace

TEST(BatchSplitter, SeparatorLinesWithEveryLineEnd) {
  struct Case {
    const char* text;
    Batches batches;
  } cases[] = {
      // CR (a selection), CRLF (the whole text) and LF (what the editor holds on Linux).
      {"select 1\rGO\rselect 2", {"select 1\r", "\rselect 2\r"}},
      {"select 1\r\nGO\r\nselect 2", {"select 1\r\n", "\r\nselect 2\r"}},
      {"select 1\nGO\nselect 2", {"select 1\n", "\nselect 2\r"}},
      {"a\r\ngo\nb\rGo\r\nc", {"a\r\n", "\nb\r", "\r\nc\r"}},
      // No separator anywhere: the text as it stands, nothing appended.
      {"select 1\nselect 2", {"select 1\nselect 2"}},
      // Only inside a word: one batch, closed by the appended separator line.
      {"select * from CATEGORY", {"select * from CATEGORY\r"}},
      // Blanks and tabs around the separator still make a separator line.
      {"a\n  \tgO \t\nb", {"a\n  \t", " \t\nb\r"}},
      // Anything else on the line keeps it from being one.
      {"a\nGO 2\nb", {"a\nGO 2\nb\r"}},
      {"a\nselect 1 GO\nb", {"a\nselect 1 GO\nb\r"}},
      {"a\nGOTO x\nb", {"a\nGOTO x\nb\r"}},
      // A text ending in a separator line, and one made of the separator alone.
      {"select 1\rGO", {"select 1\r", "\r"}},
      {"GO", {"", "\r"}},
      {"GO\nGO\n", {"", "\n", "\n\r"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitIntoBatches(c.text, "GO"), c.batches) << testing::PrintToString(c.text);
  }
  // A longer separator, and one given in lower case.
  EXPECT_EQ(SplitIntoBatches("x\n;;END;;\ny", ";;end;;"), (Batches{"x\n", "\ny\r"}));
}

TEST(BatchSplitter, CancelStopsTheSplitting) {
  int calls = 0;
  Batches b = SplitIntoBatches("a\nGO\nb\nGO\nc", "GO", [&] { return ++calls > 1; });
  EXPECT_EQ(b, (Batches{"a\n"}));
}

TEST(ErrorTags, TagsNumberLinesAndRecordBatches) {
  auto host = std::make_shared<kvtest::ExecTestHost>();
  auto data = std::make_shared<QueryRunData>(host);
  QueryRunData::Guard guard(data->m_lock);

  std::string t = "  first\nsecond \n";
  EXPECT_EQ(TagErrorText(t, data.get(), 17), "<eb1>first\rsecond</eb1>");
  EXPECT_EQ(t, "first\nsecond");  // the caller's text is trimmed in place

  t = "one\r\n\r\ntwo";
  EXPECT_EQ(TagErrorText(t, data.get(), 40), "<eb2>one\r\rtwo</eb2>");
  t = "one\n\ntwo";  // a single blank line between two lines disappears
  EXPECT_EQ(TagErrorText(t, data.get(), 40), "<eb3>one\rtwo</eb3>");
  t = " \t\n";
  EXPECT_EQ(TagErrorText(t, data.get(), 0), "<eb4>An unknown error has occurred.</eb4>");
  EXPECT_EQ(t, "An unknown error has occurred.");

  ASSERT_EQ(data->m_errorBatches.size(), 4u);
  EXPECT_EQ(data->m_errorBatches.front(), std::make_pair(std::string("<eb1>first\rsecond</eb1>"), 17));
  EXPECT_EQ(data->m_nErrorTagCount, 4);

  t = "x";
  EXPECT_EQ(TagErrorText(t, nullptr, 0), "An unknown error has occurred.");
}

TEST(BatchSplitterThread, QueuesTheRestAndSendsTheFirst) {
  auto host = std::make_shared<kvtest::ExecTestHost>();
  auto data = std::make_shared<QueryRunData>(host);
  data->m_strRunText = "select 1\nGO\nselect 2\nGO\nselect 3";
  std::string sent;
  host->onNextBatch = [&](const std::string& b) {
    sent = b;
    return 0L;
  };
  bool done = false;
  host->onBatchSplitDone = [&](int) { done = true; };
  ASSERT_TRUE(StartBatchSplitter(*data));
  ASSERT_TRUE(host->RunUntil([&] { return done; }));
  ASSERT_TRUE(data->WaitForThreads(std::chrono::seconds(10)));

  EXPECT_EQ(sent, "select 1\n");
  EXPECT_EQ(data->m_batchQueue, (Batches{"\nselect 2\n", "\nselect 3\r"}));
  EXPECT_EQ(host->Names(), (std::vector<std::string>{"ClearAllResultGrids", "WM_NEXTBATCH",
                                                      "WM_BATCHSPLITDONE(0)"}));
}

TEST(BatchSplitterThread, CanceledRunSendsNothing) {
  auto host = std::make_shared<kvtest::ExecTestHost>();
  auto data = std::make_shared<QueryRunData>(host);
  data->m_strRunText = "select 1\nGO\nselect 2";
  data->m_bCancelPending = true;
  data->SetCanceled();
  bool done = false;
  host->onBatchSplitDone = [&](int) { done = true; };
  ASSERT_TRUE(StartBatchSplitter(*data));
  ASSERT_TRUE(host->RunUntil([&] { return done; }));
  ASSERT_TRUE(data->WaitForThreads(std::chrono::seconds(10)));
  EXPECT_EQ(host->Names(),
            (std::vector<std::string>{"ClearAllResultGrids", "WM_BATCHSPLITDONE(0)"}));
}
