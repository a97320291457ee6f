// The real program started with command lines it must refuse: each refusal shows its text (in
// a message box or the usage dialog, answered through the program's message transcript) and
// ends the program without a window left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/ConnectString.h"
#include "platform/registry/Profile.h"
#include "support/ProgramProcess.h"
#include "support/SmallDisk.h"
#include "support/SqlFileForms.h"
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

struct ProgramRun {
  int exitCode = -1;
  std::string transcript;
  std::string errors;  // what the program wrote on stderr
};

// Runs the program in `dir`; `environment` holds assignments ("LC_ALL=C") put before it, and
// `wrapper` a command that starts it.
ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& dir,
                      const std::string& pathPrefix = {}, const std::string& environment = {},
                      const std::string& wrapper = {}) {
  const std::string transcript = dir + "/transcript.txt";
  const std::string errors = dir + "/stderr.txt";
  std::remove(transcript.c_str());
  std::string cmd = "cd " + Quote(dir) + " && KV_MESSAGE_TRANSCRIPT=" + Quote(transcript) +
                    (pathPrefix.empty() ? std::string() : " PATH=" + Quote(pathPrefix) + ":\"$PATH\"") +
                    (environment.empty() ? std::string() : " " + environment) + " timeout 120 " +
                    (wrapper.empty() ? std::string() : wrapper + " ") + Quote(ProgramPath());
  for (const std::string& a : args) cmd += " " + Quote(a);
  cmd += " >/dev/null 2>" + Quote(errors);
  ProgramRun r;
  const int status = std::system(cmd.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.transcript = kvtest::ReadFileBytes(transcript);
  r.errors = kvtest::ReadFileBytes(errors);
  std::remove(errors.c_str());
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
    EXPECT_EQ(2, r.exitCode) << c.expected;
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
    EXPECT_EQ(2, r.exitCode) << text;
    EXPECT_EQ(0u, r.transcript.find("[task dialog]\n" + text + "Usage: KVODBC61\n")) << r.transcript;
    EXPECT_NE(std::string::npos, r.transcript.find("\n\nSee also <a href=\"file://")) << r.transcript;
    EXPECT_NE(std::string::npos,
              r.transcript.find("/readme.htm#CmdLineOptsUsage\">Command Line Options and Usage</a>.\n[end]\n"))
        << r.transcript;
  }
}

namespace {

struct DriverRun {
  std::string name;
  std::string connect;
};

std::vector<DriverRun> Drivers(const std::string& dir) {
  std::vector<DriverRun> drivers = {{"SQLite", kvtest::SqliteConnectString(dir + "/t.db")}};
  if (!kvtest::PgConnectString().empty()) drivers.push_back({"PostgreSQL", kvtest::PgConnectString()});
  return drivers;
}

}  // namespace

TEST(CommandLineProgram, InputRunWritesEveryOutputTypeAndTheLogThenEnds) {
  if (kvtest::PgConnectString().empty() && kvtest::ServersRequired()) FAIL() << "PostgreSQL is required under CI";
  for (const DriverRun& d : Drivers(kvtest::MakeTempDir("clpx"))) {
    SCOPED_TRACE(d.name);
    const std::string dir = kvtest::MakeTempDir("clpr");
    std::ofstream(dir + "/in.sql") << "select 1 as id, 'say \"hi\"' as name\nGO\nselect 'second' as s\n";
    const std::string csv = "\"id\",\"name\"\r\n\"1\",\"say \"\"hi\"\"\"\r\n";
    const std::string html =
        "<!DOCTYPE HTML>\r\n<HTML>\r\n<META charset=\"utf-8\">\r\n<FONT Face=\"Verdana\" size=\"2\">\r\n"
        "<TABLE BORDER=1>\r\n<TR>\r\n<TH align=\"left\">id</TH>\r\n<TH align=\"left\">name</TH>\r\n</TR>\r\n"
        "<TR>\r\n<TD valign=\"top\">1</TD>\r\n<TD valign=\"top\">say &quot;hi&quot;</TD>\r\n</TR>\r\n"
        "</TABLE>\r\n</FONT>\r\n</HTML>";
    for (const auto& [out, expected] : std::vector<std::pair<std::string, std::string>>{
             {"out.csv", csv}, {"out.txt", csv}, {"out.htm", html}, {"out.html", html}}) {
      SCOPED_TRACE(out);
      const std::string log = out + ".log";
      ProgramRun r = RunProgram({"-c", d.connect, "-i", "in.sql", "-o", out, "-g", log}, dir);
      EXPECT_EQ(0, r.exitCode);
      EXPECT_EQ("", r.transcript);
      EXPECT_EQ(expected, kvtest::ReadFileBytes(dir + "/" + out));
      const std::string text = kvtest::ReadFileBytes(dir + "/" + log);
      EXPECT_EQ(0u, text.find("[Batch Start Date and Time]\r\n")) << text;
      EXPECT_NE(std::string::npos, text.find("\r\n\r\n[Working Folder]\r\n" + dir + "\r\n\r\n[Module File Name]\r\n"))
          << text;
      EXPECT_NE(std::string::npos, text.find("[Command Line]\r\n-c \"")) << text;
      EXPECT_NE(std::string::npos, text.find("-i \"in.sql\" -o \"" + dir + "/" + out + "\" ")) << text;
      EXPECT_NE(std::string::npos, text.find("[" + dir + "/in.sql]\r\nQuery batch completed\r\n\r\nSaved '" + dir +
                                             "/" + out + "' successfully.\r\n\r\nSaved '" + dir + "/out_1_"))
          << text;
      EXPECT_NE(std::string::npos, text.find(" | Number of result sets saved: 2\r\n\r\n*")) << text;
      EXPECT_EQ(text.size() - 7, text.rfind("// _EOF")) << text;
    }
  }
}

TEST(CommandLineProgram, PublishedWorkbookOpensWithTheDesktopProgramAndReadsBack) {
  const std::string dir = kvtest::MakeTempDir("clpq");
  // The desktop's opener of this test records what it was asked to open.
  const std::string bin = dir + "/bin";
  ASSERT_EQ(0, std::system(("mkdir -p " + Quote(bin)).c_str()));
  std::ofstream(bin + "/xdg-open") << "#!/bin/sh\necho \"$1\" >> " + dir + "/opened.txt\n";
  ASSERT_EQ(0, std::system(("chmod +x " + Quote(bin + "/xdg-open")).c_str()));
  std::ofstream(dir + "/in.sql") << "select 1 as n, 'a;b' as t, '00123' as code\n";
  ProgramRun r = RunProgram({"-c", kvtest::SqliteConnectString(dir + "/t.db"), "-i", "in.sql", "-o", "p.csv",
                             "-d", ";", "-q", "-g", "p.log"},
                            dir, bin);
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("", r.transcript);
  EXPECT_EQ("\"n\";\"t\";\"code\"\r\n\"1\";\"a;b\";\"00123\"\r\n", kvtest::ReadFileBytes(dir + "/p.csv"));
  EXPECT_EQ("file://" + dir + "/p.csv.xlsx\n", kvtest::ReadFileBytes(dir + "/opened.txt"));
  const std::string log = kvtest::ReadFileBytes(dir + "/p.log");
  EXPECT_NE(std::string::npos, log.find("Published '" + dir + "/p.csv.xlsx' successfully.")) << log;
  const std::string cmd = "/usr/bin/python3 -c \"import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                          "open(sys.argv[2],'w').write(repr([(c.value,c.data_type) for r in ws.iter_rows() for c in r]))\" " +
                          Quote(dir + "/p.csv.xlsx") + " " + Quote(dir + "/cells.txt");
  ASSERT_EQ(0, std::system(cmd.c_str()));
  EXPECT_EQ("[('n', 's'), ('t', 's'), ('code', 's'), (1, 'n'), ('a;b', 's'), ('00123', 's')]",
            kvtest::ReadFileBytes(dir + "/cells.txt"));
}

// How an unattended run ends tells its caller: 0 only for a run without errors, 1 for errors, a
// failed connect or a failed publish; and a run that minimised its window leaves the user's
// stored window place alone.
TEST(CommandLineProgram, ExitStatusSaysHowTheRunEndedAndThePlaceStays) {
  const std::string dir = kvtest::MakeTempDir("clps");
  kv::SetProfileRegistryKey("Marlowen");
  kv::SetProfileName("Korvane (using ODBC) 6.1");
  const std::string place = "0,1,-1,-1,-1,-1,10,20,810,620";
  kv::WriteProfileString("Settings", "WindowPos", place);
  std::ofstream(dir + "/a.sql") << "select 1 as n\n";
  std::ofstream(dir + "/bad.sql") << "select * from kv_no_such_table\n";
  const std::string db = kvtest::SqliteConnectString(dir + "/t.db");
  // The desktop's opener here fails as one without a program for the file does.
  const std::string bin = dir + "/bin";
  ASSERT_EQ(0, std::system(("mkdir -p " + Quote(bin)).c_str()));
  std::ofstream(bin + "/xdg-open") << "#!/bin/sh\necho \"$1\" >> " + dir + "/opened.txt\nexit 3\n";
  ASSERT_EQ(0, std::system(("chmod +x " + Quote(bin + "/xdg-open")).c_str()));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string inLog;
  };
  const std::vector<Case> cases = {
      {{"-c", "DRIVER={KvNoSuchDriver}", "-e", "a.sql", "-g", "x.log"}, 1, "[Exception(s)]"},
      {{"-c", db, "-e", "bad.sql", "-g", "bad.log"}, 1, "Query batch completed with errors"},
      {{"-c", db, "-i", "bad.sql", "-o", "bad.csv", "-g", "bad2.log"}, 1, "Query batch completed with errors"},
      {{"-c", db, "-i", "a.sql", "-o", "p.csv", "-q", "-g", "p.log"}, 1, "xdg-open ended with status 3"},
      {{"-c", db, "-e", "a.sql", "-g", "ok.log"}, 0, "Query batch completed"},
      {{"-c", db, "-i", "a.sql", "-o", "ok.csv", "-g", "ok2.log"}, 0, "Query batch completed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[2] + " " + c.args[3]);
    ProgramRun r = RunProgram(c.args, dir, bin);
    EXPECT_EQ(c.status, r.exitCode);
    const std::string log = kvtest::ReadFileBytes(dir + "/" + c.args.back());
    EXPECT_NE(std::string::npos, log.find(c.inLog)) << log;
    EXPECT_EQ(std::string::npos, log.find("Published")) << log;
    EXPECT_EQ(place, kv::GetProfileString("Settings", "WindowPos"));
  }
  EXPECT_EQ("file://" + dir + "/p.csv.xlsx\n", kvtest::ReadFileBytes(dir + "/opened.txt"));
}

// A workbook that the desktop's opener fails to open, however long it takes to say so (6 s
// here), fails the run: its error is logged and the run ends with status 1.
TEST(CommandLineProgram, AWorkbookTheOpenerFailsSlowlyToOpenFailsTheRun) {
  const std::string dir = kvtest::MakeTempDir("clpo");
  const std::string bin = dir + "/bin";
  ASSERT_EQ(0, std::system(("mkdir -p " + Quote(bin)).c_str()));
  std::ofstream(bin + "/xdg-open") << "#!/bin/sh\necho \"$1\" >> " + dir + "/opened.txt\nsleep 6\nexit 3\n";
  ASSERT_EQ(0, std::system(("chmod +x " + Quote(bin + "/xdg-open")).c_str()));
  std::ofstream(dir + "/in.sql") << "select 1 as n\n";
  ProgramRun r = RunProgram({"-c", kvtest::SqliteConnectString(dir + "/t.db"), "-i", "in.sql", "-o", "p.csv", "-q",
                             "-g", "p.log"},
                            dir, bin);
  EXPECT_EQ(1, r.exitCode);
  EXPECT_EQ("file://" + dir + "/p.csv.xlsx\n", kvtest::ReadFileBytes(dir + "/opened.txt"));
  const std::string log = kvtest::ReadFileBytes(dir + "/p.log");
  EXPECT_NE(std::string::npos, log.find("xdg-open ended with status 3")) << log;
  EXPECT_NE(std::string::npos, log.find("Query batch completed with errors")) << log;
  EXPECT_EQ(std::string::npos, log.find("Published")) << log;
  // The workbook itself is whole.
  EXPECT_FALSE(kvtest::ReadFileBytes(dir + "/p.csv.xlsx").empty());
}

// An argument whose bytes are not valid in the locale's encoding is read one character per
// byte, as a file that is not UTF-8 is, instead of being dropped (which would leave -c without
// its value); one that is valid UTF-8 stays itself, also under the plain C locale.
TEST(CommandLineProgram, AnArgumentThatIsNotUtf8IsReadNotDropped) {
  const std::string dir = kvtest::MakeTempDir("clpu");
  std::ofstream(dir + "/in.sql") << "select 1 as n\n";
  struct Case {
    std::string environment;
    std::string dbName;  // as given on the command line
    std::string read;    // as the program reads it
  };
  const std::vector<Case> cases = {
      {"LC_ALL=C.UTF-8", "caf\xe9.db", "caf\xc3\xa9.db"},
      {"LC_ALL=C.UTF-8", "\x80uro.db", "\xe2\x82\xacuro.db"},
      {"LC_ALL=C", "na\xefve.db", "na\xc3\xafve.db"},
      {"LC_ALL=C", "\xc3\xa9t\xc3\xa9.db", "\xc3\xa9t\xc3\xa9.db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment + " " + c.read);
    ProgramRun r = RunProgram({"-c", kvtest::SqliteConnectString(dir + "/" + c.dbName), "-i", "in.sql", "-o",
                               "out.csv", "-g", "run.log"},
                              dir, {}, c.environment);
    EXPECT_EQ(0, r.exitCode) << r.transcript;
    EXPECT_EQ("", r.transcript);
    EXPECT_EQ(std::string::npos, r.errors.find("Unicode")) << r.errors;
    EXPECT_EQ("\"n\"\r\n\"1\"\r\n", kvtest::ReadFileBytes(dir + "/out.csv"));
    // The driver was given the name as read: the database file has it.
    EXPECT_EQ(0, ::access((dir + "/" + c.read).c_str(), F_OK));
    const std::string log = kvtest::ReadFileBytes(dir + "/run.log");
    EXPECT_NE(std::string::npos, log.find("[Command Line]\r\n-c \"DRIVER=SQLite3;Database=" + dir + "/" + c.read + "\" "))
        << log;
  }
}

// A file is named by the bytes it was given in. "caf\xe9.sql" (Windows-1252) and "café.sql"
// (UTF-8) lie side by side: a name whose bytes are not UTF-8 is refused, said in its readable
// form, and neither file is read or written in its place; a UTF-8 name runs its own file, also
// under the plain C locale.
TEST(CommandLineProgram, AFileNameThatIsNotUtf8IsRefusedAndNoOtherFileTakesItsPlace) {
  const std::string dir = kvtest::MakeTempDir("clpn");
  std::ofstream(dir + "/caf\xe9.sql") << "select 'latin' as a\n";
  std::ofstream(dir + "/caf\xc3\xa9.sql") << "select 'utf8' as a\n";
  std::ofstream(dir + "/in.sql") << "select 'in' as a\n";
  const std::string db = kvtest::SqliteConnectString(dir + "/t.db");
  const std::string why =
      "'\nThe name is not valid UTF-8 (its bytes that are not UTF-8 are shown as Windows-1252 characters). Files are "
      "opened and created only under names in UTF-8: give the name in UTF-8, or rename the file.\n[end]\n";
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the box, up to the readable name
    std::string shown;     // the name as the box shows it
  };
  const std::vector<Case> cases = {
      {{"-i", "caf\xe9.sql", "-o", "out.csv", "-g", "run.log"}, "-i <input file>", dir + "/caf\xc3\xa9.sql"},
      {{"-i", "in.sql", "-o", "r\xe9.csv", "-g", "run.log"}, "-o <output file>", dir + "/r\xc3\xa9.csv"},
      {{"-i", "in.sql", "-o", "out.csv", "-g", "l\xe9.log"}, "-g <log file>", dir + "/l\xc3\xa9.log"},
      {{"-e", "in.sql|caf\xe9.sql", "-g", "run.log"}, "-e <file list to load and execute separated by pipe (|)>",
       dir + "/caf\xc3\xa9.sql"},
      {{"-f", "caf\xe9.sql"}, "-f <file list to load separated by pipe (|)>", dir + "/caf\xc3\xa9.sql"},
  };
  for (const std::string locale : {"LC_ALL=C", "LC_ALL=C.UTF-8"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(locale + " " + c.message);
      std::vector<std::string> args = {"-c", db};
      args.insert(args.end(), c.args.begin(), c.args.end());
      ProgramRun r = RunProgram(args, dir, {}, locale);
      EXPECT_EQ(2, r.exitCode);
      EXPECT_EQ("[message box, stop]\n" + c.message + "\nInvalid parameter value.\n\n'" + c.shown + why, r.transcript);
      // Nothing ran and nothing was written, under either name.
      for (const std::string name : {"out.csv", "run.log", "r\xe9.csv", "r\xc3\xa9.csv", "l\xe9.log", "l\xc3\xa9.log"})
        EXPECT_NE(0, ::access((dir + "/" + name).c_str(), F_OK)) << name;
    }

    // The UTF-8 names are the files of those bytes.
    ProgramRun r = RunProgram({"-c", db, "-i", "caf\xc3\xa9.sql", "-o", "r\xc3\xa9.csv", "-g", "l\xc3\xa9.log"}, dir,
                              {}, locale);
    EXPECT_EQ(0, r.exitCode) << r.transcript;
    EXPECT_EQ("\"a\"\r\n\"utf8\"\r\n", kvtest::ReadFileBytes(dir + "/r\xc3\xa9.csv"));
    EXPECT_NE(std::string::npos, kvtest::ReadFileBytes(dir + "/l\xc3\xa9.log").find("-i \"caf\xc3\xa9.sql\" -o \"" + dir +
                                                                                     "/r\xc3\xa9.csv\" "));
    std::remove((dir + "/r\xc3\xa9.csv").c_str());
    std::remove((dir + "/l\xc3\xa9.log").c_str());
  }
}

// A file named alone, as the desktop opens one, is named by its bytes too: a name that is not
// UTF-8 is refused in a box, and the file of the same reading is not opened in its place.
TEST(CommandLineProgram, AFileToOpenNamedInOtherBytesIsRefusedNotTakenForAnother) {
  kvtest::ProgramWindows windows;
  ASSERT_TRUE(windows.ok());
  const std::string dir = kvtest::MakeTempDir("clpo");
  std::ofstream(dir + "/caf\xe9.sql") << "select 'latin' as a\n";
  std::ofstream(dir + "/caf\xc3\xa9.sql") << "select 'utf8' as a\n";
  const std::string transcript = dir + "/transcript.txt";
  const pid_t pid = kvtest::StartProgramProcess({"caf\xe9.sql"}, dir, dir + "/err.txt",
                                                {"LC_ALL=C", "KV_MESSAGE_TRANSCRIPT=" + transcript});
  ASSERT_GT(pid, 0);
  struct Stop {
    pid_t pid;
    ~Stop() {
      ::kill(pid, SIGKILL);
      kvtest::WaitForProgramEnd(pid, std::chrono::seconds(30));
    }
  } stop{pid};
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (kvtest::ReadFileBytes(transcript).empty() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ("[message box, stop]\n'" + dir +
                "/caf\xc3\xa9.sql'\nThe name is not valid UTF-8 (its bytes that are not UTF-8 are shown as "
                "Windows-1252 characters). Files are opened and created only under names in UTF-8: give the name in "
                "UTF-8, or rename the file.\n[end]\n",
            kvtest::ReadFileBytes(transcript));
  // The program goes on without either file, and ends as the user closes it.
  EXPECT_EQ("", windows.Title(pid, "caf"));
  ASSERT_TRUE(windows.Close(pid, "Korvane (using ODBC) 6.1"));
  EXPECT_EQ(0, kvtest::WaitForProgramEnd(pid, std::chrono::seconds(60)));
}

// A TAB given to -d as such is the delimiter, as "\t" is.
TEST(CommandLineProgram, TabGivenAsSuchSeparatesTheColumns) {
  const std::string dir = kvtest::MakeTempDir("clpt");
  std::ofstream(dir + "/in.sql") << "select 1 as a, 'x' as b\n";
  const std::string db = kvtest::SqliteConnectString(dir + "/t.db");
  for (const std::string& tab : {std::string("\t"), std::string("\\t")}) {
    ProgramRun r = RunProgram({"-c", db, "-i", "in.sql", "-o", "t.csv", "-d", tab, "-k", "", "-g", "t.log"}, dir);
    EXPECT_EQ(0, r.exitCode) << r.transcript;
    EXPECT_EQ("a\tb\r\n1\tx\r\n", kvtest::ReadFileBytes(dir + "/t.csv"));
  }
}

// A file gets each value's bytes as the database holds them: a CR LF inside a value stays one
// line end (a lone LF becomes CR LF), and text that is not UTF-8 is written as it is, as a
// grid's export writes it.
TEST(CommandLineProgram, ValuesKeepTheirBytesAndLineEnds) {
  const std::string dir = kvtest::MakeTempDir("clpb");
  std::ofstream(dir + "/in.sql") << "select cast(x'636166e9' as text) as bad, 'cr' || char(13, 10) || 'lf' as crlf, "
                                    "'a' || char(10) || 'b' as lf\n";
  const std::string db = kvtest::SqliteConnectString(dir + "/t.db");
  ProgramRun r = RunProgram({"-c", db, "-i", "in.sql", "-o", "v.csv", "-g", "v.log"}, dir);
  EXPECT_EQ(0, r.exitCode) << r.transcript;
  EXPECT_EQ("\"bad\",\"crlf\",\"lf\"\r\n\"caf\xe9\",\"cr\r\nlf\",\"a\r\nb\"\r\n",
            kvtest::ReadFileBytes(dir + "/v.csv"));
}

// Input files as editors on other systems save them (a UTF-8 byte-order mark, UTF-16 with its
// mark in both byte orders, Windows-1252) run as the SQL they hold on every server: the output
// file is written and the run ends with status 0.
TEST(CommandLineProgram, InputFilesWithEachMarkAndEncodingRunTheirSql) {
  const std::string dir = kvtest::MakeTempDir("clpm");
  std::vector<DriverRun> drivers = Drivers(dir);
  if (!kvtest::MariaDbConnectString().empty()) drivers.push_back({"MariaDB", kvtest::MariaDbConnectString()});
  if (drivers.size() < 3 && kvtest::ServersRequired()) FAIL() << "PostgreSQL and MariaDB are required under CI";
  for (const kvtest::SqlFileForm& form : kvtest::SqlFileForms())
    std::ofstream(dir + "/" + form.name, std::ios::binary) << form.bytes("select 'h\xC3\xA9llo' as c, 4 as n;\r\n");
  for (const DriverRun& d : drivers) {
    for (const kvtest::SqlFileForm& form : kvtest::SqlFileForms()) {
      SCOPED_TRACE(d.name + " " + form.name);
      const std::string out = d.name + "-" + form.name + ".csv";
      ProgramRun r = RunProgram({"-c", d.connect, "-i", form.name, "-o", out, "-g", out + ".log"}, dir);
      EXPECT_EQ(0, r.exitCode) << kvtest::ReadFileBytes(dir + "/" + out + ".log");
      EXPECT_EQ("", r.transcript);
      EXPECT_EQ("\"c\",\"n\"\r\n\"h\xC3\xA9llo\",\"4\"\r\n", kvtest::ReadFileBytes(dir + "/" + out));
    }
  }
}

// An input file whose bytes break the byte-order mark it begins with runs nothing: -i and -e
// end with status 1, the log says that the file is not valid in the encoding its mark names,
// and no output file is written.
TEST(CommandLineProgram, InputFilesWhoseBytesBreakTheirMarkEndTheRunWithStatus1) {
  const std::string dir = kvtest::MakeTempDir("clpk");
  const std::string db = kvtest::SqliteConnectString(dir + "/t.db");
  for (const kvtest::BrokenMarkForm& form : kvtest::BrokenMarkForms()) {
    std::ofstream(dir + "/" + form.name, std::ios::binary) << form.bytes("select 'h\xC3\xA9llo' as c, 4 as n;\r\n");
    const std::string said = "[Exception(s)]\n'" + dir + "/" + form.name + "'\nThe file begins with a " +
                             form.declared + " byte-order mark, but its text is not valid " + form.declared + ".\n";
    for (const std::string option : {"-i", "-e"}) {
      SCOPED_TRACE(option + " " + form.name);
      const std::string out = form.name + option + ".csv", log = form.name + option + ".log";
      std::vector<std::string> args = {"-c", db, option, form.name, "-g", log};
      if (option == "-i") args.insert(args.begin() + 4, {"-o", out});
      ProgramRun r = RunProgram(args, dir);
      EXPECT_EQ(1, r.exitCode);
      EXPECT_EQ("", r.transcript);
      std::string text = kvtest::ReadFileBytes(dir + "/" + log);
      text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
      EXPECT_NE(std::string::npos, text.find(said)) << text;
      EXPECT_EQ(std::string::npos, text.find("Query batch completed")) << text;
      EXPECT_NE(0, ::access((dir + "/" + out).c_str(), F_OK));
    }
  }
}

// A batch of two statements that fails on MariaDB (the connection takes one statement at a time)
// ends the unattended run with its error in the log, instead of freezing the program.
TEST(CommandLineProgram, AFailedBatchOfTwoStatementsOnMariaDbEndsTheRun) {
  const std::string connect = kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(connect, "MariaDB");
  const std::string dir = kvtest::MakeTempDir("clpm");
  std::ofstream(dir + "/two.sql") << "select 1;\nselect 2;\n";
  ProgramRun r = RunProgram({"-c", connect, "-e", "two.sql", "-g", "m.log"}, dir);
  EXPECT_EQ(1, r.exitCode);
  const std::string log = kvtest::ReadFileBytes(dir + "/m.log");
  EXPECT_NE(std::string::npos, log.find("Query batch completed with errors")) << log;
  EXPECT_NE(std::string::npos, log.find("1064")) << log;
  EXPECT_EQ(log.size() - 7, log.rfind("// _EOF")) << log;
}

// An unattended run whose connection lacks its password (in the string, or in the data source
// it names) asks for nothing: the refusal goes to the log and the run ends with status 1.
TEST(CommandLineProgram, AConnectionWithoutItsPasswordEndsTheRunWithoutAsking) {
  const std::string connect = kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(connect, "MariaDB");
  const std::string dir = kvtest::MakeTempDir("clpw");
  std::ofstream(dir + "/a.sql") << "select 1\n";
  const std::string noPassword = RemovePasswordEntries(connect);
  // A user data source of this test, found through ODBCINI by the program it starts.
  const std::string ini = dir + "/odbc.ini";
  std::ofstream out(ini);
  out << "[KvCmdNoPassword]\n";
  for (const ConnectStringEntry& e : ParseConnectString(noPassword))
    if (e.hasEquals) out << e.key << "=" << e.value << "\n";
  out.close();
  setenv("ODBCINI", ini.c_str(), 1);
  for (const std::string& c : {noPassword, std::string("DSN=KvCmdNoPassword")}) {
    SCOPED_TRACE(c);
    ProgramRun r = RunProgram({"-c", c, "-e", "a.sql", "-g", "w.log"}, dir);
    EXPECT_EQ(1, r.exitCode);
    EXPECT_EQ("", r.transcript);
    const std::string log = kvtest::ReadFileBytes(dir + "/w.log");
    EXPECT_NE(std::string::npos, log.find("[Exception(s)]\r\nAccess denied")) << log;
    EXPECT_NE(std::string::npos, log.find("State: 28000")) << log;
    EXPECT_EQ(log.size() - 7, log.rfind("// _EOF")) << log;
  }
  unsetenv("ODBCINI");
}

namespace {

// A result of `rows` rows (n, "row n") from SQLite, and the delimited text a run saves of it.
std::string SeriesSql(int rows) {
  return "with recursive s(n) as (select 1 union all select n + 1 from s where n < " + std::to_string(rows) +
         ") select n, 'row ' || n as t from s\n";
}
std::string SeriesCsv(int rows) {
  std::string csv = "\"n\",\"t\"\r\n";
  for (int n = 1; n <= rows; ++n) csv += "\"" + std::to_string(n) + "\",\"row " + std::to_string(n) + "\"\r\n";
  return csv;
}

// An opener of the desktop that only records what it was asked to open; the folder to put
// first on PATH.
std::string RecordingOpener(const std::string& dir) {
  const std::string bin = dir + "/bin";
  std::filesystem::create_directories(bin);
  std::ofstream(bin + "/xdg-open") << "#!/bin/sh\necho \"$1\" >> " + dir + "/opened.txt\n";
  std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
  return bin;
}

}  // namespace

// A disk too small for a run's output: the run fails with the cause in its log, and the file the
// output would have replaced is still there byte for byte, with nothing beside it.
TEST(CommandLineProgram, AFullDiskKeepsTheOutputFileThatWasThere) {
  kvtest::SmallDisk disk(1024 * 1024, "full");
  KV_REQUIRE_SMALL_DISK(disk);
  const std::string dir = kvtest::MakeTempDir("clpd");
  std::ofstream(dir + "/big.sql") << SeriesSql(100000);
  std::string old;
  while (old.size() < 17000) old += "\"kept\",\"from the run before\"\r\n";
  for (const std::string name : {"out.csv", "out.htm"}) {
    SCOPED_TRACE(name);
    const std::string out = disk.path() + "/" + name;
    std::ofstream(out, std::ios::binary) << old;
    ProgramRun r = RunProgram({"-c", kvtest::SqliteConnectString(dir + "/big.db"), "-i", "big.sql", "-o", out, "-g",
                               "run.log"},
                              dir);
    EXPECT_EQ(1, r.exitCode);
    EXPECT_EQ("", r.transcript);
    EXPECT_EQ(old, kvtest::ReadFileBytes(out));
    EXPECT_EQ(std::vector<std::string>{name}, disk.Names());
    const std::string log = kvtest::ReadFileBytes(dir + "/run.log");
    EXPECT_NE(std::string::npos, log.find("'" + out + "'\r\nThe disk is full.")) << log;
    EXPECT_EQ(std::string::npos, log.find("Saved '")) << log;
    std::remove(out.c_str());
  }
}

// Publishing where the delimited file fits but its workbook does not: the file is saved, the
// workbook that was there stays as it was, and the log says the disk is full.
TEST(CommandLineProgram, AWorkbookTheDiskHasNoRoomForKeepsTheOneThatWasThere) {
  kvtest::SmallDisk disk(4 * 1024 * 1024, "full");
  KV_REQUIRE_SMALL_DISK(disk);
  const std::string dir = kvtest::MakeTempDir("clpx");
  const std::string bin = RecordingOpener(dir);
  std::ofstream(dir + "/in.sql") << SeriesSql(20000);
  const std::string csv = SeriesCsv(20000);
  const std::string out = disk.path() + "/out.csv";
  std::ofstream(out, std::ios::binary) << std::string(17000, 'c');
  std::ofstream(out + ".xlsx", std::ios::binary) << std::string(17000, 'w');
  ASSERT_TRUE(disk.FillLeaving(csv.size() + 32 * 1024));
  ProgramRun r = RunProgram({"-c", kvtest::SqliteConnectString(dir + "/t.db"), "-i", "in.sql", "-o", out, "-q", "-g",
                             "run.log"},
                            dir, bin);
  EXPECT_EQ(1, r.exitCode);
  EXPECT_EQ("", r.transcript);
  EXPECT_EQ(csv, kvtest::ReadFileBytes(out));
  EXPECT_EQ(std::string(17000, 'w'), kvtest::ReadFileBytes(out + ".xlsx"));
  EXPECT_EQ((std::vector<std::string>{"out.csv", "out.csv.xlsx"}), disk.Names());
  EXPECT_EQ("", kvtest::ReadFileBytes(dir + "/opened.txt"));
  const std::string log = kvtest::ReadFileBytes(dir + "/run.log");
  EXPECT_NE(std::string::npos, log.find("'" + out + ".xlsx'\r\nThe disk is full.")) << log;
  EXPECT_EQ(std::string::npos, log.find("ZIP")) << log;
  EXPECT_EQ(std::string::npos, log.find("Published")) << log;
}

// An output file the user may write, in a folder that takes no new file: the file is replaced
// through a new one beside it, so the save fails, saying which folder and why, and the file
// stays as it was; a log there is refused the same way. (Run without the rights that pass over
// a folder's permissions, which the tests' root has.)
TEST(CommandLineProgram, ASaveIntoAFolderThatTakesNoNewFileSaysWhichFolderAndWhy) {
  std::string wrapper;
  if (::geteuid() == 0) {
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "running as root without setpriv to drop its rights";
    wrapper = "/usr/bin/setpriv --bounding-set -dac_override,-dac_read_search";
  }
  const std::string dir = kvtest::MakeTempDir("clpro");
  const std::string ro = dir + "/ro";
  std::filesystem::create_directory(ro);
  std::ofstream(dir + "/in.sql") << "select 1 as n\n";
  const std::string out = ro + "/out.csv", log = ro + "/run.log";
  std::ofstream(out, std::ios::binary) << "old\r\n";
  std::ofstream(log, std::ios::binary) << "old log\r\n";
  ASSERT_EQ(0, ::chmod(ro.c_str(), 0555));
  struct Restore {
    std::string folder;
    ~Restore() { ::chmod(folder.c_str(), 0755); }
  } restore{ro};
  const std::string why = "Cannot create a temporary file in \"" + ro + "\": " + std::strerror(EACCES);
  const std::string db = kvtest::SqliteConnectString(dir + "/t.db");

  ProgramRun r = RunProgram({"-c", db, "-i", "in.sql", "-o", out, "-g", "run.log"}, dir, {}, {}, wrapper);
  EXPECT_EQ(1, r.exitCode);
  EXPECT_EQ("", r.transcript);
  EXPECT_EQ("old\r\n", kvtest::ReadFileBytes(out));
  const std::string text = kvtest::ReadFileBytes(dir + "/run.log");
  EXPECT_NE(std::string::npos, text.find("'" + out + "'\r\n" + why + "<")) << text;

  r = RunProgram({"-c", db, "-i", "in.sql", "-o", "out.csv", "-g", log}, dir, {}, {}, wrapper);
  EXPECT_EQ(2, r.exitCode);
  EXPECT_EQ("[message box, stop]\n'" + log + "'\n" + why + "\n[end]\n", r.transcript);
  EXPECT_EQ("old log\r\n", kvtest::ReadFileBytes(log));
  EXPECT_EQ((std::vector<std::string>{"out.csv", "run.log"}), [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(ro)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }());
}

// An output file (-o) or a log (-g) that cannot be written, each said by its cause: a folder on
// a file system that takes no change, for a file that is there as for a new name, names the
// folder and why; a name longer than the file system takes is named; a folder given for the
// file is said to be one. A file that was there stays as it was, and the run ends with status
// 1 (a failed save, written to the log) or 2 (a refused log, in a box).
TEST(CommandLineProgram, AnOutputOrLogThatCannotBeWrittenSaysWhy) {
  kvtest::SmallDisk disk(256 * 1024, "clpro");
  KV_REQUIRE_SMALL_DISK(disk);
  const std::string dir = kvtest::MakeTempDir("clpw");
  std::ofstream(dir + "/in.sql") << "select 1 as n\n";
  const std::string ro = disk.path();
  std::ofstream(ro + "/out.csv", std::ios::binary) << "old\r\n";
  std::ofstream(ro + "/run.log", std::ios::binary) << "old log\r\n";
  ASSERT_TRUE(disk.SetReadOnly(true));
  std::filesystem::create_directory(dir + "/folder.csv");
  std::filesystem::create_directory(dir + "/folder.log");
  const std::string readOnly = "Cannot create a temporary file in \"" + ro + "\": " + std::strerror(EROFS);
  const std::string folder = "This is a folder, not a file: give the name of a file.";
  const std::string longName(252, 'x');
  struct Case {
    std::string name, out, log, why;
  };
  const std::vector<Case> cases = {
      {"a file in a folder that takes no change", ro + "/out.csv", ro + "/run.log", readOnly},
      {"a new name there", ro + "/new.csv", ro + "/new.log", readOnly},
      {"a name too long", dir + "/" + longName + ".csv", dir + "/" + longName + ".log",
       "The name of the file is too long: 256 bytes, where the file system takes at most 255."},
      {"a folder", dir + "/folder.csv", dir + "/folder.log", folder},
  };
  const std::string db = kvtest::SqliteConnectString(dir + "/t.db");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The output file: the save fails, the log says why.
    std::remove((dir + "/good.log").c_str());
    ProgramRun r = RunProgram({"-c", db, "-i", "in.sql", "-o", c.out, "-g", "good.log"}, dir);
    EXPECT_EQ(1, r.exitCode);
    EXPECT_EQ("", r.transcript);
    const std::string log = kvtest::ReadFileBytes(dir + "/good.log");
    EXPECT_NE(std::string::npos, log.find("'" + c.out + "'\r\n" + c.why)) << log;
    // The log: refused before anything runs.
    r = RunProgram({"-c", db, "-i", "in.sql", "-o", "good.csv", "-g", c.log}, dir);
    EXPECT_EQ(2, r.exitCode);
    EXPECT_EQ("[message box, stop]\n'" + c.log + "'\n" + c.why + "\n[end]\n", r.transcript);
  }
  EXPECT_EQ("old\r\n", kvtest::ReadFileBytes(ro + "/out.csv"));
  EXPECT_EQ("old log\r\n", kvtest::ReadFileBytes(ro + "/run.log"));
  EXPECT_EQ((std::vector<std::string>{"out.csv", "run.log"}), disk.Names());
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/folder.csv"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/good.csv"));
}

// A log that cannot be written fails the run, which says why on stderr; the log file that was
// there stays as it was.
TEST(CommandLineProgram, ALogThatCannotBeWrittenFailsTheRunAndSaysWhy) {
  kvtest::SmallDisk disk(256 * 1024, "full");
  KV_REQUIRE_SMALL_DISK(disk);
  const std::string dir = kvtest::MakeTempDir("clpl");
  std::ofstream(dir + "/in.sql") << "select 1 as n\n";
  const std::string log = disk.path() + "/run.log";
  std::ofstream(log, std::ios::binary) << "[the log of the run before]\r\n";
  ASSERT_TRUE(disk.FillLeaving(0));
  ProgramRun r = RunProgram({"-c", kvtest::SqliteConnectString(dir + "/t.db"), "-i", "in.sql", "-o", "out.csv", "-g",
                             log},
                            dir);
  EXPECT_EQ(1, r.exitCode);
  EXPECT_EQ("", r.transcript);
  EXPECT_NE(std::string::npos, r.errors.find("'" + log + "'\nThe log could not be written. The disk is full.\n"))
      << r.errors;
  EXPECT_EQ("[the log of the run before]\r\n", kvtest::ReadFileBytes(log));
  EXPECT_EQ(std::vector<std::string>{"run.log"}, disk.Names());
  // The run itself did its work.
  EXPECT_EQ("\"n\"\r\n\"1\"\r\n", kvtest::ReadFileBytes(dir + "/out.csv"));
}
