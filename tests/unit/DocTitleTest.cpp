// Document titles: "caption - name[*] - (snippet)" and the names cut out of them.
#include <gtest/gtest.h>

#include "querywin/DocTitle.h"

using namespace kv::doctitle;

TEST(DocTitle, SnippetForms) {
  // Surrounding white space is dropped first, and each inner CR or LF becomes one space, so "\r\n"
  // gives two. The cut then comes after 15 characters, which is why "select  * from " keeps its
  // final space before the dots.
  struct Case { const char* sql; const char* snippet; } cases[] = {
      {"", "New Query"},
      {"   \r\n  ", "New Query"},
      {"select 1", "select 1"},
      {"123456789012345", "123456789012345"},       // exactly 15: no "..."
      {"1234567890123456", "123456789012345..."},
      {"select\r\n*\nfrom t where", "select  * from ..."},
      {"  \xC3\xA9t\xC3\xA9 caf\xC3\xA9s", "\xC3\xA9t\xC3\xA9 caf\xC3\xA9s"},  // characters, not bytes
  };
  for (const auto& c : cases) EXPECT_EQ(MakeSnippet(c.sql), c.snippet) << c.sql;
}

TEST(DocTitle, ComposeAndReduce) {
  const std::string title = Compose("SRV - one (sa)", "Untitled_1", "New Query");
  // The dash inside the caption is doubled so that " - " remains a reliable separator when the
  // name is cut out again.
  EXPECT_EQ(title, "SRV -- one (sa) - Untitled_1 - (New Query)");
  EXPECT_EQ(NameFromTitle(title), "Untitled_1");
  EXPECT_EQ(MarkedName(title), "Untitled_1*");
  const std::string marked = Compose("SRV - one", "Untitled_1*", MakeSnippet("select 1"));
  EXPECT_EQ(marked, "SRV -- one - Untitled_1* - (select 1)");
  EXPECT_EQ(ReduceToName(marked, true), "Untitled_1");
  EXPECT_EQ(ReduceToName(marked, false), "Untitled_1*");
  EXPECT_EQ(ReduceToName("plain", false), "plain");
  EXPECT_EQ(NameBeforeFirstDash(NewQueryText(3)), "Untitled_3");
  EXPECT_TRUE(IsNewQueryText(NewQueryText(3)));
  EXPECT_FALSE(IsNewQueryText("a.sql"));
  // Line breaks in a name become spaces, one for each character.
  EXPECT_EQ(Compose("[Disconnected]", "a\r\nb.sql", "x"), "[Disconnected] - a  b.sql - (x)");
}

TEST(DocTitle, ProposedFileNameIsCutAtForbiddenCharacters) {
  EXPECT_EQ(ProposedFileName("Untitled_2"), "Untitled_2.sql");
  // Everything from the first forbidden character on is dropped before ".sql" is added.
  EXPECT_EQ(ProposedFileName("a:b"), "a.sql");
  EXPECT_EQ(ProposedFileName("why?not"), "why.sql");
  EXPECT_EQ(ProposedFileName("x/y"), "x.sql");
}
