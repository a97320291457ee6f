#pragma once
// Helpers shared by the test programs.
#include <string>

namespace kvtest {

// The private temporary HOME of this test process (its XDG folders lie below it).
const std::string& TempHome();

// A fresh empty folder below TempHome().
std::string MakeTempDir(const std::string& stem = "t");

// Connection strings of the live servers, from the environment that scripts/test sets
// (KV_TEST_PG, KV_TEST_MARIADB). Empty when the server is not there.
std::string PgConnectString();
std::string MariaDbConnectString();
// PostgreSQL as an account that must give its password (KV_TEST_PG_PASSWORD, the password in it).
std::string PgPasswordConnectString();

// A connection string for a SQLite database file (created by the driver when missing).
std::string SqliteConnectString(const std::string& path);

// True when a missing server must fail the test instead of skipping it.
bool ServersRequired();

// The bytes of a file (empty when it cannot be read).
std::string ReadFileBytes(const std::string& path);

}  // namespace kvtest

// Skips the test (or fails it under CI) when the server's connection string is empty.
#define KV_REQUIRE_SERVER(connect, what)                                          \
  do {                                                                            \
    if ((connect).empty()) {                                                      \
      if (kvtest::ServersRequired()) FAIL() << what << " is required under CI";   \
      GTEST_SKIP() << what << " is not running";                                  \
    }                                                                             \
  } while (0)
