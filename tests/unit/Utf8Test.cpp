// The shared UTF-8 codec on text from outside: valid text passes as it is, and each byte that
// starts no valid sequence becomes one U+FFFD while the bytes around it stay.
#include <gtest/gtest.h>

#include "platform/text/Utf8.h"

TEST(Utf8, EachUndecodableByteBecomesOneReplacementAndNothingElseChanges) {
  const std::string r = "\xef\xbf\xbd";
  struct Case {
    const char* what;
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"ASCII", "plain text\r\n", "plain text\r\n"},
      {"valid multi-byte", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x98\x80", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"a Latin-1 byte amid ASCII", "caf\xe9 ok", "caf" + r + " ok"},
      {"a lead byte cut short at the end", "x\xe2\x82", "x" + r + r},
      {"a lead byte followed by ASCII", "\xc3" "a", r + "a"},
      {"a lone continuation byte", "a\x80z", "a" + r + "z"},
      {"an overlong form", "\xc0\xaf", r + r},
      {"a surrogate", "\xed\xa0\x80", r + r + r},
      {"above U+10FFFF", "\xf4\x90\x80\x80", r + r + r + r},
      {"bytes that are never UTF-8", "\xfe\xff", r + r},
      {"NUL stays", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.out, kv::ToValidUtf8(c.in)) << c.what;
    EXPECT_EQ(c.in == c.out, kv::IsValidUtf8(c.in)) << c.what;
    EXPECT_TRUE(kv::IsValidUtf8(kv::ToValidUtf8(c.in))) << c.what;
  }
}
