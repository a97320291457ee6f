// The real program started with command lines it must refuse: each refusal shows its text (in
// a message box or the usage dialog, answered through the program's message transcript) and
// ends the program without a window left behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>

#include "support/TestEnv.h"

namespace {

std::string ProgramPath() {
  char buf[PATH_MAX] = {};
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string self(buf, n > 0 ? static_cast<size_t>(n) : 0);
  return self.substr(0, self.rfind('/') + 1) + "KVODBC61";
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ProgramRun {
  int exitCode = -1;
  std::string transcript;
};

ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& dir) {
  const std::string transcript = dir + "/transcript.txt";
  std::remove(transcript.c_str());
  std::string cmd = "cd " + Quote(dir) + " && KV_MESSAGE_TRANSCRIPT=" + Quote(transcript) +
                    " timeout 120 " + Quote(ProgramPath());
  for (const std::string& a : args) cmd += " " + Quote(a);
  cmd += " >/dev/null 2>&1";
  ProgramRun r;
  const int status = std::system(cmd.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.transcript = ReadAll(transcript);
  return r;
}

}  // namespace

TEST(CommandLineProgram, EveryRefusalShowsItsTextAndEndsTheProgram) {
  const std::string dir = kvtest::MakeTempDir("clp");
  const std::string o = dir + "/out.csv";
  struct Case {
    std::vector<std::string> args;
    std::string expected;  // the whole transcript entry
  };
  const std::vector<Case> cases = {
      {{"-c", "DSN=x", "-i", "in.sql", "-o", dir + "/out.xls"},
       "[message box, stop]\n-o <output file>\nInvalid parameter value.\n\n'" + dir +
           "/out.xls'\nMissing or invalid file extension. Valid file extensions are: .csv, .txt, .htm, or .html.\n[end]\n"},
      {{"-c", "DSN=x", "-i", "in.sql", "-o", o, "-k", "ab"},
       "[message box, stop]\n-k <qualifier>\nInvalid parameter value.\n\nab\nValid values are:\nDouble quote (\"); "
       "Single quote ('); Back quote (`); or an empty string.\n[end]\n"},
      {{"-c", "DSN=x", "-i", "in.sql", "-o", o, "-d"},
       "[message box, stop]\n-d <delimiter>\nInvalid parameter value.\n[end]\n"},
      {{"-c", "DSN=x", "-i", "in.sql", "-o", o, "-d", "|;"},
       "[message box, stop]\n-d <delimiter>\nInvalid parameter value.\n\n|;\nCannot contain mixed characters.\n[end]\n"},
      {{"-c", "DSN=x", "-i", "in.sql", "-o", o, "-k", "`", "-q"},
       "[message box, information]\n-k <qualifier>\nParameter value back quote (`) cannot be combined with -q "
       "<auto-publish flag> parameter.\n[end]\n"},
  };
  for (const Case& c : cases) {
    ProgramRun r = RunProgram(c.args, dir);
    EXPECT_NE(0, r.exitCode) << c.expected;
    EXPECT_EQ(c.expected, r.transcript);
  }

  // The usage refusals: the error text, then the usage, in the usage dialog.
  const std::vector<std::pair<std::vector<std::string>, std::string>> usage = {
      {{"-nf"}, ""},
      {{"-f", "a.sql"}, ""},
      {{"-c", "-f", "a.sql"}, "-c <ODBC connection string>\nMissing parameter value.\n\n"},
      {{"-c", "DSN=x", "-i", "in.sql"},
       "-o <output file>\nMissing or invalid parameter value. Required when -i <input file> is specified.\n\n"},
      {{"-c", "DSN=x", "-e"},
       "-e <file list to load and execute separated by pipe (|)>\nMissing or invalid parameter value.\n\n"},
  };
  for (const auto& [args, text] : usage) {
    ProgramRun r = RunProgram(args, dir);
    EXPECT_NE(0, r.exitCode) << text;
    EXPECT_EQ(0u, r.transcript.find("[task dialog]\n" + text + "Usage: KVODBC61\n")) << r.transcript;
    EXPECT_NE(std::string::npos, r.transcript.find("\n\nSee also <a href=\"file://")) << r.transcript;
    EXPECT_NE(std::string::npos,
              r.transcript.find("/readme.htm#CmdLineOptsUsage\">Command Line Options and Usage</a>.\n[end]\n"))
        << r.transcript;
  }
}
