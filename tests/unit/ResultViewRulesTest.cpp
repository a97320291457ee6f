// The result view's rules: found lines, header marks, the not-found text and the tab size.
#include <gtest/gtest.h>

#include "platform/registry/Profile.h"
#include "results/ResultViewRules.h"

TEST(ResultViewRules, FoundLinesMarksTextsAndTabSize) {
  auto exists = [](const std::string& p) { return p == "/src/my file.sql"; };
  std::string path;
  int line = 0;
  ParseFoundLine("/src/my file.sql (12): select (1): x", false, path, line, exists);
  EXPECT_EQ("/src/my file.sql", path);
  EXPECT_EQ(12, line);
  ParseFoundLine("/gone.sql (3): x", false, path, line, exists);
  EXPECT_EQ("", path);
  EXPECT_EQ(3, line);
  ParseFoundLine("/src/my file.sql", true, path, line, exists);
  EXPECT_EQ("/src/my file.sql", path);
  EXPECT_EQ(1, line);
  ParseFoundLine("no marker here", false, path, line, exists);
  EXPECT_EQ("", path);

  EXPECT_EQ("name", ColumnNameWithoutMark("name >"));
  EXPECT_EQ("name", ColumnNameWithoutMark("name <"));
  EXPECT_EQ("a >b", ColumnNameWithoutMark("a >b"));
  EXPECT_EQ("Finished searching for: 'x'", TextNotFoundMessage("x", false));
  EXPECT_EQ("Finished searching for: \n'x'", TextNotFoundMessage("x", true));

  EXPECT_EQ(4, ReadResultTextTabSize());
  kv::WriteProfileInt("Options\\Results\\Text", "Tab Size", 8);
  EXPECT_EQ(8, ReadResultTextTabSize());
  kv::WriteProfileInt("Options\\Results\\Text", "Tab Size", 65);
  EXPECT_EQ(4, ReadResultTextTabSize());
  EXPECT_EQ(4, kv::GetProfileInt("Options\\Results\\Text", "Tab Size", 0));
}
