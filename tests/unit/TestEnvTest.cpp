#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TestEnv.h"

// No test may touch the real user's settings: HOME and the XDG folders point into a
// private folder that exists before the first test.
TEST(TestEnv, HomeAndXdgFoldersArePrivate) {
  const std::string home = kvtest::TempHome();
  ASSERT_FALSE(home.empty());
  EXPECT_EQ(std::string(std::getenv("HOME")), home);
  for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
    const char* v = std::getenv(var);
    ASSERT_NE(v, nullptr) << var;
    EXPECT_EQ(std::string(v).rfind(home, 0), 0u) << var;
    EXPECT_TRUE(std::filesystem::is_directory(v)) << var;
  }
}
