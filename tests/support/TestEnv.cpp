#include "TestEnv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace kvtest {
namespace {

std::string EnvOr(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Every test process gets its own HOME and XDG folders, made before any test runs, so no
// test reads or writes the user's real settings and tests in parallel never share state.
struct PrivateHome {
  std::string home;
  PrivateHome() {
    std::string base = EnvOr("TMPDIR");
    if (base.empty()) base = "/tmp";
    std::string templ = base + "/kvtest-home-XXXXXX";
    char* made = mkdtemp(templ.data());
    if (!made) std::abort();
    home = made;
    for (const char* sub : {"config", "data", "runtime", "docs"}) fs::create_directories(home + "/" + sub);
    fs::permissions(home + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home + "/docs").c_str(), 1);
  }
  ~PrivateHome() {
    if (EnvOr("KV_KEEP_TEST_HOME").empty()) {
      std::error_code ec;
      fs::remove_all(home, ec);
    }
  }
};

PrivateHome& Home() {
  static PrivateHome h;
  return h;
}

// Made at load time, before main, so even static initialisers of the program see it.
const bool g_homeReady = (Home(), true);

}  // namespace

const std::string& TempHome() { return Home().home; }

std::string MakeTempDir(const std::string& stem) {
  static std::atomic<int> n{0};
  std::string dir = TempHome() + "/" + stem + std::to_string(++n);
  fs::create_directories(dir);
  return dir;
}

std::string PgConnectString() { return EnvOr("KV_TEST_PG"); }
std::string MariaDbConnectString() { return EnvOr("KV_TEST_MARIADB"); }
std::string PgPasswordConnectString() { return EnvOr("KV_TEST_PG_PASSWORD"); }

std::string SqliteConnectString(const std::string& path) {
  return "DRIVER=SQLite3;Database=" + path;
}

bool ServersRequired() { return EnvOr("CI") == "true" || !EnvOr("KV_REQUIRE_SERVERS").empty(); }

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace kvtest
