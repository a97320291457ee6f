// Driver messages lose their bracketed vendor, driver and data-source parts.
#include <gtest/gtest.h>

#include "connection/KVDBException.h"

TEST(InfoMessages, VendorPrefixesAreStripped) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"[unixODBC][MariaDB][server]Changed database context", "Changed database context"},
      {"[vendor] [driver] text", "text"},  // one blank after each part goes with it
      {"[a]  two blanks", " two blanks"},
      {"plain text [x]", "plain text [x]"},
      {"[no closing bracket", "[no closing bracket"},
      {"[only][parts]", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StripVendorPrefixes(c.in), c.out) << c.in;
}
