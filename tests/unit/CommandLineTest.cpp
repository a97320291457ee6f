// The command line: what each token becomes, every refusal with its exact text, the run a
// command line describes, and the log header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/CommandLine.h"
#include "common/AppLog.h"
#include "support/TestEnv.h"

namespace {

CKVCommandLineInfo Parse(const std::vector<std::string>& args) {
  CKVCommandLineInfo info;
  info.ParseArguments(args);
  return info;
}

BatchStartTime FixedTime() {
  BatchStartTime t;
  t.local.tm_year = 124; t.local.tm_mon = 0; t.local.tm_mday = 2; t.local.tm_wday = 2;
  t.local.tm_hour = 3; t.local.tm_min = 4; t.local.tm_sec = 5;
  t.milliseconds = 7;
  t.valid = true;
  return t;
}

struct Checked {
  bool ok;
  CommandLinePlan plan;
  CommandLineRefusal refusal;
};

Checked Check(const std::vector<std::string>& args, const std::string& cwd, CommandLineLog& log) {
  CommandLineEnvironment env;
  env.currentFolder = cwd + "/";
  env.moduleFolder = "/opt/kv";
  env.clock = FixedTime;
  Checked c;
  c.ok = CheckCommandLine(Parse(args), env, c.plan, c.refusal, log);
  return c;
}

}  // namespace

TEST(CommandLine, TokensOptionsAndShellCommand) {
  CKVCommandLineInfo a = Parse({"-c", "DSN=x", "-nf", "-q", "/tmp/a.sql", "-k", ""});
  EXPECT_EQ("DSN=x", a.Value("c"));
  EXPECT_EQ(kNoValueMarker, a.Value("nf"));
  EXPECT_EQ("/tmp/a.sql", a.Value("q"));  // a flag takes the next plain token as its value
  EXPECT_FALSE(a.IsFlagSet("q"));
  EXPECT_EQ("", a.Value("k"));             // an empty token is a value
  EXPECT_TRUE(HasBatchOptions(a));

  CKVCommandLineInfo b = Parse({"/home/u/q.sql"});  // "/" never starts an option
  EXPECT_FALSE(HasBatchOptions(b));
  EXPECT_EQ(ShellCommand::FileOpen, b.m_nShellCommand);
  EXPECT_EQ("/home/u/q.sql", b.m_strFileName);

  EXPECT_FALSE(HasBatchOptions(Parse({"-nf"})));
  EXPECT_EQ(ShellCommand::FileNew, Parse({"-nf"}).m_nShellCommand);
  EXPECT_EQ(ShellCommand::Other, Parse({"-p", "x.sql"}).m_nShellCommand);
  EXPECT_EQ(ShellCommand::FileDDE, Parse({"-dde"}).m_nShellCommand);
  EXPECT_TRUE(Parse({"-q", "1"}).IsFlagSet("q"));
  EXPECT_FALSE(Parse({"-q", "0"}).IsFlagSet("q"));
  EXPECT_TRUE(Parse({"-q"}).IsFlagSet("q"));
  EXPECT_EQ("-", Parse({"-d", "-"}).Value("d"));
  EXPECT_EQ("2", Parse({"-c", "1", "-c", "2"}).Value("c"));

  std::vector<std::string> files;
  SplitFileList(files, " a.sql | |b.sql|" + std::string(kNoValueMarker) + "|tail");
  EXPECT_EQ((std::vector<std::string>{"a.sql", "b.sql"}), files);
  SplitFileList(files, "||");
  EXPECT_TRUE(files.empty());
}

// Arguments read in the locale's encoding, else one character per byte; locales this machine
// lacks are named by their codesets.
TEST(CommandLine, ArgumentsAreReadInTheLocalesEncodingElseByteForByte) {
  const struct {
    const char* codeset;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"UTF-8", "caf\xc3\xa9", "caf\xc3\xa9"},
      {"UTF-8", "caf\xe9", "caf\xc3\xa9"},
      {"UTF-8", "A\xff\xfe" "B", "A\xc3\xbf\xc3\xbe" "B"},
      {"UTF-8", "\xe2\x82", "\xc3\xa2\xe2\x80\x9a"},  // a sequence cut short
      {"ANSI_X3.4-1968", "caf\xc3\xa9", "caf\xc3\xa9"},  // the C locale: UTF-8 stays
      {"ANSI_X3.4-1968", "caf\xe9", "caf\xc3\xa9"},
      {"ISO-8859-15", "\xa4uro", "\xe2\x82\xacuro"},
      {"ISO-8859-15", "caf\xc3\xa9", "caf\xc3\x83\xc2\xa9"},  // every byte is a character there
      {"EUC-JP", "\xa4\xa2", "\xe3\x81\x82"},
      {"EUC-JP", "\xa4", "\xc2\xa4"},  // cut short: byte for byte
      {"KV-NO-SUCH-CODESET", "caf\xe9", "caf\xc3\xa9"},
      {"UTF-8", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, DecodeProgramArgument(c.bytes, c.codeset)) << c.codeset << " " << c.bytes;
}

// File names are the bytes each argument was given in, found again for the arguments the toolkit
// passes on (it takes out its own); text read in another locale never names a file.
TEST(CommandLine, FileNamesAreTheBytesTheyWereGivenIn) {
  // Two arguments that read as the same text keep their own bytes, in order.
  const std::vector<std::string> raw = {"-c", "DSN=x", "--display", ":1", "-f", "caf\xe9.sql", "-g",
                                        "caf\xc3\xa9.log", "x"};
  const std::vector<std::string> tokens = {"-c", "DSN=x", "-f", "caf\xc3\xa9.sql", "-g", "caf\xc3\xa9.log", "y"};
  EXPECT_EQ((std::vector<std::string>{"-c", "DSN=x", "-f", "caf\xe9.sql", "-g", "caf\xc3\xa9.log", "y"}),
            ArgumentBytes(tokens, raw, "UTF-8"));
  EXPECT_EQ("caf\xc3\xa9 \xe2\x82\xac \xc3\xa9", ReadableFileName("caf\xe9 \x80 \xc3\xa9"));

  const std::string dir = kvtest::MakeTempDir("clbytes");
  auto check = [&](const std::vector<std::string>& bytes, const std::string& codeset, CommandLinePlan& plan,
                   CommandLineRefusal& refusal) {
    std::vector<std::string> text;
    for (const std::string& b : bytes) text.push_back(DecodeProgramArgument(b, codeset));
    CKVCommandLineInfo info;
    info.ParseArguments(text, bytes);
    CommandLineEnvironment env;
    env.currentFolder = dir + "/";
    env.clock = FixedTime;
    CommandLineLog log;
    return CheckCommandLine(info, env, plan, refusal, log);
  };
  // In a Latin-9 locale "caf\xc3\xa9" reads "cafÃ©", and "caf\xe9" reads "café": the first is
  // the UTF-8 name it is, the second no name the program can open.
  CommandLinePlan plan;
  CommandLineRefusal refusal;
  ASSERT_TRUE(check({"-c", "DSN=x", "-i", "caf\xc3\xa9.sql", "-o", "r\xc3\xa9.csv"}, "ISO-8859-15", plan, refusal))
      << refusal.text;
  EXPECT_EQ(std::vector<std::string>{dir + "/caf\xc3\xa9.sql"}, plan.files);
  EXPECT_EQ(dir + "/r\xc3\xa9.csv", plan.strPath);
  EXPECT_FALSE(check({"-c", "DSN=x", "-i", "caf\xe9.sql", "-o", "r.csv"}, "ISO-8859-15", plan, refusal));
  EXPECT_EQ("-i <input file>\nInvalid parameter value.\n\n'" + dir + "/caf\xc3\xa9.sql'\nThe name is not valid UTF-8",
            refusal.text.substr(0, refusal.text.find(" (")));
  // A folder given in other bytes makes the whole path no UTF-8.
  EXPECT_FALSE(check({"-c", "DSN=x", "-f", "a.sql|d\xe9/b.sql"}, "UTF-8", plan, refusal));
  EXPECT_EQ(0u, refusal.text.find("-f <file list to load separated by pipe (|)>\nInvalid parameter value.\n\n'" + dir +
                                  "/d\xc3\xa9/b.sql'\nThe name is not valid UTF-8"))
      << refusal.text;
}

TEST(CommandLine, EveryRefusalGivesItsText) {
  const std::string dir = kvtest::MakeTempDir("cl");
  struct Case {
    std::vector<std::string> args;
    bool usage, information;
    std::string text;
  };
  const std::string o = dir + "/out.csv";
  const std::vector<Case> cases = {
      {{"-f", "a.sql"}, true, false, ""},
      {{"-c", "-f", "a.sql"}, true, false, "-c <ODBC connection string>\nMissing parameter value.\n\n"},
      {{"-c", "  "}, true, false, "-c <ODBC connection string>\nMissing parameter value.\n\n"},
      {{"-c", "DSN=x", "-f"}, true, false,
       "-f <file list to load separated by pipe (|)>\nMissing or invalid parameter value.\n\n"},
      {{"-c", "DSN=x", "-E", " "}, true, false,
       "-e <file list to load and execute separated by pipe (|)>\nMissing or invalid parameter value.\n\n"},
      {{"-c", "DSN=x", "-i"}, true, false, "-i <input file>\nMissing or invalid parameter value.\n\n"},
      {{"-c", "DSN=x", "-i", "in.sql"}, true, false,
       "-o <output file>\nMissing or invalid parameter value. Required when -i <input file> is specified.\n\n"},
      {{"-c", "DSN=x", "-i", "in.sql", "-o", dir + "/out.xls"}, false, false,
       "-o <output file>\nInvalid parameter value.\n\n'" + dir +
           "/out.xls'\nMissing or invalid file extension. Valid file extensions are: .csv, .txt, .htm, or .html."},
      {{"-c", "DSN=x", "-i", "in.sql", "-o", dir + "/out"}, false, false,
       "-o <output file>\nInvalid parameter value.\n\n'" + dir +
           "/out.'\nMissing or invalid file extension. Valid file extensions are: .csv, .txt, .htm, or .html."},
      {{"-c", "DSN=x", "-i", "in.sql", "-o", dir + "/a|b.csv"}, false, false,
       "-o <output file>\nInvalid parameter value.\n\n'" + dir + "/a|b.csv'\n\n'a|b.csv'\n" +
           "A file name cannot contain any of the following characters:\n\t\\/:*?\"<>|"},
      {{"-c", "DSN=x", "-i", "in.sql", "-o", o, "-k", "ab"}, false, false,
       "-k <qualifier>\nInvalid parameter value.\n\nab\nValid values are:\nDouble quote (\"); Single quote ('); Back quote (`); or an empty string."},
      {{"-c", "DSN=x", "-i", "in.sql", "-o", o, "-k"}, false, false,
       "-k <qualifier>\nInvalid parameter value.\n\nValid values are:\nDouble quote (\"); Single quote ('); Back quote (`); or an empty string."},
      {{"-c", "DSN=x", "-i", "in.sql", "-o", o, "-d"}, false, false, "-d <delimiter>\nInvalid parameter value."},
      {{"-c", "DSN=x", "-i", "in.sql", "-o", o, "-d", "|;"}, false, false,
       "-d <delimiter>\nInvalid parameter value.\n\n|;\nCannot contain mixed characters."},
      {{"-c", "DSN=x", "-i", "in.sql", "-o", o, "-k", "`", "-q"}, false, true,
       "-k <qualifier>\nParameter value back quote (`) cannot be combined with -q <auto-publish flag> parameter."},
      {{"-c", "DSN=x", "-e", "a.sql", "-g", dir + "/x?.log"}, false, false,
       "-g <log file>\nInvalid parameter value.\n\n'" + dir + "/x?.log'\n\n'x?.log'\n" +
           "A file name cannot contain any of the following characters:\n\t\\/:*?\"<>|"},
  };
  for (const Case& c : cases) {
    CommandLineLog log;
    Checked r = Check(c.args, dir, log);
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_FALSE(r.ok) << joined;
    EXPECT_EQ(c.usage, r.refusal.usage) << joined;
    EXPECT_EQ(c.information, r.refusal.information) << joined;
    EXPECT_EQ(c.text, r.refusal.text) << joined;
    EXPECT_FALSE(log.IsOpen()) << joined;
  }
  // A log that cannot be created.
  CommandLineLog log;
  const std::string blocked = dir + "/blocked";
  std::ofstream(blocked) << "a file where a folder should be";
  Checked r = Check({"-c", "DSN=x", "-e", "a.sql", "-g", blocked + "/sub/run.log"}, dir, log);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(0u, r.refusal.text.rfind("-g <log file>\nInvalid parameter value.\n\n'" + blocked, 0))
      << r.refusal.text;
}

TEST(CommandLine, PlansOfAcceptedCommandLines) {
  const std::string dir = kvtest::MakeTempDir("cl");
  CommandLineLog log;
  // Defaults without -k and -d; the output folder is created.
  Checked r = Check({"-c", "DSN=x", "-i", "in.sql", "-o", dir + "/new/out.CSV"}, dir, log);
  ASSERT_TRUE(r.ok) << r.refusal.text;
  EXPECT_EQ(1, r.plan.nFormat);
  EXPECT_EQ(dir + "/new/out.CSV", r.plan.strPath);
  EXPECT_EQ("\"", r.plan.strQualifier);
  EXPECT_EQ(",", r.plan.strDelimiter);
  EXPECT_TRUE(r.plan.bColumnNames);
  EXPECT_TRUE(r.plan.execute);
  EXPECT_EQ(std::vector<std::string>{dir + "/in.sql"}, r.plan.files);
  EXPECT_TRUE(kvtest::MakeTempDir("x").size() > 0);
  // Given empty, they stay empty; "\t" is a tab; -nf; no folder means the current folder.
  r = Check({"-c", "DSN=x", "-i", "in.sql", "-o", "out.txt", "-k", "", "-d", "\\T", "-nf", "-q", "1"}, dir, log);
  ASSERT_TRUE(r.ok) << r.refusal.text;
  EXPECT_EQ(dir + "/out.txt", r.plan.strPath);
  EXPECT_EQ("", r.plan.strQualifier);
  EXPECT_EQ("\t", r.plan.strDelimiter);
  EXPECT_FALSE(r.plan.bColumnNames);
  EXPECT_TRUE(r.plan.bPublishExcel);
  r = Check({"-c", "DSN=x", "-i", "in.sql", "-o", "out.txt", "-k", "", "-d", ""}, dir, log);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ("", r.plan.strDelimiter);
  // A TAB given as such (and with spaces around it) stays the delimiter; spaces alone go.
  for (const auto& [given, kept] : std::vector<std::pair<std::string, std::string>>{
           {"\t", "\t"}, {" \t ", "\t"}, {"\t\t", "\t\t"}, {" ; ", ";"}, {"   ", ""}}) {
    r = Check({"-c", "DSN=x", "-i", "in.sql", "-o", "out.txt", "-d", given}, dir, log);
    ASSERT_TRUE(r.ok) << r.refusal.text;
    EXPECT_EQ(kept, r.plan.strDelimiter) << "given [" << given << "]";
  }
  // HTML: -q publishes to the browser; -k and -d are not looked at.
  r = Check({"-c", "DSN=x", "-i", "in.sql", "-o", "r.html", "-k", "zz", "-q"}, dir, log);
  ASSERT_TRUE(r.ok) << r.refusal.text;
  EXPECT_EQ(2, r.plan.nFormat);
  EXPECT_TRUE(r.plan.bPublishHtml);
  // -f wins over -e; -g is ignored without an execute mode; no log is opened.
  r = Check({"-c", "DSN=x", "-f", "a.sql|b.sql|", "-e", "c.sql", "-g", dir + "/f.log"}, dir, log);
  ASSERT_TRUE(r.ok);
  EXPECT_FALSE(r.plan.execute);
  EXPECT_EQ((std::vector<std::string>{dir + "/a.sql", dir + "/b.sql"}), r.plan.files);
  EXPECT_FALSE(log.IsOpen());
  // -c alone: one window, nothing else.
  r = Check({"-c", "DSN=x"}, dir, log);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.plan.files.empty());
}

// The files of -f, -e and -i are known by absolute paths without "." and ".." steps, naming the
// file the path given names (also past a link to a folder, where dropping "link/.." would not).
TEST(CommandLine, FilesAreKeptByTheirAbsoluteNormalisedPaths) {
  const std::string dir = kvtest::MakeTempDir("clnorm");
  std::filesystem::create_directories(dir + "/sub");
  std::filesystem::create_directories(dir + "/deep/inner");
  std::filesystem::create_directory_symlink(dir + "/deep/inner", dir + "/link");
  for (const char* f : {"/e2.sql", "/sub/b.sql", "/deep/e2.sql"}) std::ofstream(dir + f) << "select 1\n";
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> files;
  };
  const std::vector<Case> cases = {
      {{"-c", "DSN=x", "-f", "sub/../e2.sql"}, {dir + "/e2.sql"}},
      {{"-c", "DSN=x", "-e", "./e2.sql|sub//./b.sql"}, {dir + "/e2.sql", dir + "/sub/b.sql"}},
      {{"-c", "DSN=x", "-e", dir + "/sub/../sub/b.sql"}, {dir + "/sub/b.sql"}},
      {{"-c", "DSN=x", "-i", "sub/../e2.sql", "-o", "o.csv"}, {dir + "/e2.sql"}},
      {{"-c", "DSN=x", "-f", "sub/../missing.sql"}, {dir + "/missing.sql"}},
      {{"-c", "DSN=x", "-f", "link/../e2.sql"}, {dir + "/deep/e2.sql"}},
  };
  for (const Case& c : cases) {
    CommandLineLog log;
    Checked r = Check(c.args, dir, log);
    ASSERT_TRUE(r.ok) << r.refusal.text;
    EXPECT_EQ(c.files, r.plan.files) << c.args[3];
  }
}

TEST(CommandLine, LogHeaderWithoutPasswordAndEof) {
  const std::string dir = kvtest::MakeTempDir("cl");
  {
    CommandLineLog log;
    Checked r = Check({"-c", "DRIVER={SQLite3};Database=/d.db;PWD={a;b}", "-i", "in.sql", "-o",
                       dir + "/o.csv", "-d", "\\t", "-q", "-g", "logs/run.log", "-t"},
                      dir, log);
    ASSERT_TRUE(r.ok) << r.refusal.text;
    EXPECT_EQ(dir + "/logs/run_2024-01-02-03-04-05-007.log", r.plan.logPath);
    EXPECT_TRUE(r.plan.appendStartTime);
    log.Install();
    EXPECT_TRUE(IsLogOpen());
    WriteLog("[Entry]\nline\n\n");
    log.Close();
    EXPECT_FALSE(IsLogOpen());
  }
  EXPECT_EQ("[Batch Start Date and Time]\r\nTuesday, January 02, 2024 03:04:05.007\r\n\r\n"
            "[Working Folder]\r\n" + dir + "\r\n\r\n"
            "[Module File Name]\r\n/opt/kv/KVODBC61\r\n\r\n"
            "[Command Line]\r\n-c \"DRIVER={SQLite3};Database=/d.db\" -i \"in.sql\" -o \"" + dir +
                "/o.csv\" -k \"\"\"\" -d \"\\t\" -q -g \"" + dir + "/logs/run.log\" -t\r\n\r\n"
            "[Entry]\r\nline\r\n\r\n// _EOF",
            kvtest::ReadFileBytes(dir + "/logs/run_2024-01-02-03-04-05-007.log"));
  // A second run in the same millisecond gets a unique name after the time stamp.
  CommandLineLog log;
  Checked r = Check({"-c", "DSN=x", "-e", "a.sql", "-g", "logs/run.log", "-t"}, dir, log);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(std::regex_match(r.plan.logPath,
                               std::regex(".*/logs/run_2024-01-02-03-04-05-007_[0-9a-f]{32}\\.log")))
      << r.plan.logPath;
}

TEST(CommandLine, UsageTextHasNoTabs) {
  const std::string usage = GetUsageText();
  EXPECT_EQ(std::string::npos, usage.find('\t'));
  EXPECT_EQ(0u, usage.find("Usage: KVODBC61\n            [-c <ODBC connection string>]"));
}
