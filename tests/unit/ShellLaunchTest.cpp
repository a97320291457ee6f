/*
 * Documents and links are opened, and programs started, through real child processes. For opening,
 * the tests write a script named xdg-open into a temporary folder and put that folder first in
 * PATH, so they decide what the opener records, how long it runs and how it ends. PATH belongs to
 * the whole process, so these tests save it first and put it back as their last step. URL encoding
 * and the link filter are checked without any child process.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/shell/ShellLaunch.h"
#include "support/TestEnv.h"

namespace sh = kv::shell;

TEST(ShellLaunch, FileUrlsAreFullyEncoded) {
  EXPECT_EQ(sh::FileUrl("/opt/kv/readme.htm"), "file:///opt/kv/readme.htm");
  EXPECT_EQ(sh::FileUrl("/a b/c#d?e%f;g&h'i\"j"), "file:///a%20b/c%23d%3Fe%25f%3Bg%26h%27i%22j");
  // Encoding works on UTF-8 bytes, so ü becomes two escapes, %C3%BC. Slash, tilde, underscore,
  // hyphen and dot stay as they are.
  EXPECT_EQ(sh::FileUrl("/Grüße/x~y_z-1.txt"), "file:///Gr%C3%BC%C3%9Fe/x~y_z-1.txt");
  EXPECT_EQ(sh::FileUrl("/new\nline"), "file:///new%0Aline");
}

TEST(ShellLaunch, OnlyWebAndFileLinksAreAllowed) {
  for (const char* ok : {"http://x.org/a", "HTTPS://x.org", "file:///tmp/a", "File:/tmp/a"})
    EXPECT_TRUE(sh::IsAllowedLink(ok)) << ok;
  // A scheme has to match whole, as httpx shows, and a bare path is not a link.
  for (const char* bad : {"javascript:alert(1)", "ftp://x", "mailto:a@b", "smb://h/s", "/tmp/a",
                          "httpx://a", ""})
    EXPECT_FALSE(sh::IsAllowedLink(bad)) << bad;
  std::string err;
  // The :// near the end would satisfy a test that looks for it anywhere in the text; what decides
  // is the scheme in front.
  EXPECT_FALSE(sh::OpenWithDefaultProgram("javascript:alert(1)//x://", &err));
  EXPECT_FALSE(err.empty());
}

// A stand-in xdg-open on PATH records the arguments it gets: they must arrive as the
// argument vector, with nothing a shell would have interpreted.
TEST(ShellLaunch, DocumentsOpenThroughAnArgumentVector) {
  const std::string bin = kvtest::MakeTempDir("bin");
  const std::string log = bin + "/args.log";
  {
    // The inner block closes the script before it is run. Its text could otherwise still sit in
    // the buffer, and Linux refuses to execute a file that is open for writing.
    std::ofstream s(bin + "/xdg-open");
    // Arguments go to a .part file that is renamed at the end, so the log appears under its own
    // name only when complete.
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log << ".part'; done\n"
      << "mv '" << log << ".part' '" << log << "'\n";
  }
  chmod((bin + "/xdg-open").c_str(), 0755);
  // Copied into a string because setenv may invalidate the pointer getenv returned.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The old folders stay in the path behind the new one, since the script itself needs mv.
  setenv("PATH", (bin + ":" + oldPath).c_str(), 1);

  const std::string docs = kvtest::MakeTempDir("docs");
  const std::string evil = docs + "/a b;touch pwned$(touch pwned2)'x\".sql";
  std::ofstream(evil) << "select 1";
  std::string err;
  ASSERT_TRUE(sh::OpenWithDefaultProgram(evil, &err)) << err;
  // The opener has ended when the open returns.
  std::string got;
  {
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    got = ss.str();
  }
  // One line means one argument: the document arrives as a single encoded URL.
  EXPECT_EQ(got, sh::FileUrl(evil) + "\n");
  EXPECT_FALSE(std::ifstream(docs + "/pwned").good());
  EXPECT_FALSE(std::ifstream("pwned2").good());

  // A missing document, a missing program or folder is a readable error.
  EXPECT_FALSE(sh::OpenWithDefaultProgram(docs + "/missing.sql", &err));
  EXPECT_NE(err.find("not found"), std::string::npos) << err;
  EXPECT_FALSE(sh::StartProgram({"kv-no-such-program-here"}, {}, &err));
  EXPECT_NE(err.find("kv-no-such-program-here"), std::string::npos) << err;
  // The program exists here, so the failure can come only from the missing folder.
  EXPECT_FALSE(sh::StartProgram({"true"}, docs + "/nofolder", &err));
  setenv("PATH", oldPath.c_str(), 1);
}

TEST(ShellLaunch, ProgramsStartInTheirOwnFolder) {
  const std::string dir = kvtest::MakeTempDir("work");
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  std::string err;
  ASSERT_TRUE(sh::StartProgram({"/bin/sh", "-c", "pwd > out.txt.part && mv out.txt.part out.txt"}, dir, &err)) << err;
  std::string got;
  // StartProgram does not wait for the program, so the result is polled for, up to 1000 times 10
  // ms. The shell's rename keeps a half-written file from being read.
  for (int i = 0; i < 1000 && got.empty(); ++i) {
    std::ifstream in(dir + "/out.txt");
    std::getline(in, got);
    if (got.empty()) usleep(10000);
  }
  EXPECT_EQ(got, dir);
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);  // the program's own folder never changes
}

// An opener that fails (no program for the file, as xdg-open says with status 3) is an error
// that names its status, however long it took to fail.
TEST(ShellLaunch, AFailingOpenerIsAnError) {
  const std::string bin = kvtest::MakeTempDir("fbin");
  const std::string doc = bin + "/doc.htm";
  std::ofstream(doc) << "x";
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  std::string err;
  // The late failure, the death by signal and the plain statuses all count as errors. The order
  // matters at the end: the last script stays in place, and the checks after the loop expect its
  // status 3.
  for (const auto& [script, opens] : std::vector<std::pair<std::string, bool>>{
           {"sleep 6; exit 3", false}, {"exit 0", true}, {"kill -9 $$", false}, {"exit 4", false}, {"exit 3", false}}) {
    SCOPED_TRACE(script);
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\n" << script << "\n";
    chmod((bin + "/xdg-open").c_str(), 0755);
    // Cleared so that the message of an earlier case cannot satisfy the check below.
    err.clear();
    EXPECT_EQ(opens, sh::OpenWithDefaultProgram(doc, &err)) << err;
    if (!opens) {
      EXPECT_NE(err.find("could not open"), std::string::npos) << err;
    }
  }
  EXPECT_FALSE(sh::OpenWithDefaultProgram("https://example.org/", &err));
  EXPECT_NE(err.find("status 3"), std::string::npos) << err;
  EXPECT_FALSE(sh::ShowInFileManager(doc, &err));
  setenv("PATH", oldPath.c_str(), 1);
}

// Started without waiting, the opener is looked at without waiting: it has not ended while it
// still runs (it waits for the test's word here), and once it has, it tells its status.
TEST(ShellLaunch, AStartedOpenerTellsItsEndWhenItHasCome) {
  const std::string bin = kvtest::MakeTempDir("sbin");
  const std::string doc = bin + "/doc.htm";
  std::ofstream(doc) << "x";
  const std::string go = bin + "/go";
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  for (const auto& [status, opens] : std::vector<std::pair<int, bool>>{{3, false}, {0, true}}) {
    SCOPED_TRACE(status);
    // Left over from the first round, this file would let the second script end at once, before
    // the check that it is still running.
    std::remove(go.c_str());
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nwhile [ ! -e '" << go << "' ]; do sleep 0.02; done\nexit "
                                     << status << "\n";
    chmod((bin + "/xdg-open").c_str(), 0755);
    std::string err;
    // The two cases also divide the two start functions between them, so both are shown to run the
    // same opener.
    std::unique_ptr<sh::StartedOpener> opener =
        status ? sh::StartOpening(doc, &err) : sh::StartShowingInFileManager(doc, &err);
    ASSERT_NE(nullptr, opener) << err;
    std::string report;
    EXPECT_FALSE(opener->HasEnded(report));
    std::ofstream(go) << "";
    // A limit, so that an opener that hangs fails the test instead of blocking it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!opener->HasEnded(report) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Asked again after the loop has already seen the end: the answer has to stay true. An empty
    // report means success.
    ASSERT_TRUE(opener->HasEnded(report));
    EXPECT_EQ(opens, report.empty()) << report;
    if (!opens) {
      EXPECT_NE(report.find("status 3"), std::string::npos) << report;
    }
  }
  // What cannot start is said at once.
  std::string err;
  EXPECT_EQ(nullptr, sh::StartOpening(bin + "/missing.htm", &err));
  EXPECT_NE(err.find("not found"), std::string::npos) << err;
  EXPECT_EQ(nullptr, sh::StartOpening("javascript:alert(1)//x://", &err));
  setenv("PATH", oldPath.c_str(), 1);
}
