#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/AtomicFile.h"
#include "platform/registry/Profile.h"
#include "platform/registry/RegistryStore.h"
#include "support/TestEnv.h"

using kv::reg::Key;
using kv::reg::RegistryStore;
using kv::reg::Value;

namespace {

std::string ReadFile(const std::string& path) {
  std::string s;
  kv::fs::ReadWholeFile(path, s);
  return s;
}

std::vector<unsigned char> AllBytes() {
  std::vector<unsigned char> b;
  for (int i = 0; i < 256; ++i) b.push_back(static_cast<unsigned char>(i));
  return b;
}

struct Case {
  std::string key, name;
  Value value;
};

// Names and data that a careless text format would break: separators, quotes,
// escapes, line ends, the default value, non-ASCII and invalid UTF-8.
std::vector<Case> OddCases() {
  const std::string prod = "Software\\Marlowen\\Korvane (using ODBC) 6.1";
  return {
      {prod + "\\Options\\Editor", "Tab Size", Value::Dword(4)},
      {prod + "\\Options\\Editor", "max", Value::Dword(0xFFFFFFFFu)},
      {prod + "\\Options\\Editor", "", Value::String("the default value")},
      {prod + "\\Options\\Editor", "@", Value::String("a value named @")},
      {prod + "\\General", "a=b \"quoted\" \\ back", Value::String("x=\"y\"\\z; [s] %41")},
      {prod + "\\General", "line\nbreak\r\ttab", Value::String("one\r\ntwo\nthree\n")},
      {prod + "\\General", "empty", Value::String("")},
      {prod + "\\General", "nul", Value::String(std::string("a\0b", 3))},
      {prod + "\\General", "Grüße €", Value::String("Grüße € 日本")},
      {prod + "\\General", "cp1252", Value::String("caf\xe9 \x80\xff")},
      {prod + "\\General", "SQLURLs", Value::Binary(AllBytes())},
      {prod + "\\General", "nothing", Value::Binary({})},
      {prod + "\\General", "path", Value::ExpandString("$HOME/\"x\"")},
      {prod + "\\General", "list", Value::MultiString({"a", "", "b\",\"c", "d\ne", "\\"})},
      {prod + "\\General", "none", Value::MultiString({})},
      {"Odd [key] 100%\\with=equals\\\"quoted\"\\Ünï", "v", Value::String("]")},
  };
}

void WriteAll(RegistryStore& store, const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    std::string err;
    ASSERT_TRUE(store.SetValue(c.key, c.name, c.value, &err)) << err;
  }
}

void ExpectAll(const RegistryStore& store, const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    auto v = store.GetValue(c.key, c.name);
    ASSERT_TRUE(v.has_value()) << c.key << " / " << c.name;
    EXPECT_TRUE(*v == c.value) << c.key << " / " << c.name;
  }
}

}  // namespace

TEST(RegistryStore, EveryTypeRoundTripsThroughTheFile) {
  const std::string file = kvtest::MakeTempDir("reg") + "/sub/user.reg";
  auto cases = OddCases();
  {
    RegistryStore store(file);
    WriteAll(store, cases);
    ExpectAll(store, cases);
  }
  // A second store (as a second process would) reads back exactly the same.
  RegistryStore again(file);
  ExpectAll(again, cases);
  int damaged = -1;
  Key parsed = kv::reg::ParseTree(ReadFile(file), &damaged);
  EXPECT_EQ(damaged, 0);
  EXPECT_EQ(kv::reg::SerializeTree(parsed), ReadFile(file));

  // The file is private text: mode 0600, and no stray temporary files are left.
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos) << e.path();
}

TEST(RegistryStore, KeysAndValuesAsTheRegistryKeepsThem) {
  RegistryStore store(kvtest::MakeTempDir("reg") + "/user.reg");
  ASSERT_TRUE(store.SetValue("Root\\Zeta", "b", Value::Dword(1)));
  ASSERT_TRUE(store.SetValue("Root\\alpha\\Deep\\Er", "x", Value::Dword(2)));
  ASSERT_TRUE(store.SetValue("Root\\Beta", "z", Value::String("1")));
  ASSERT_TRUE(store.SetValue("Root\\Beta", "a", Value::String("2")));
  ASSERT_TRUE(store.SetValue("Root\\Beta", "M", Value::String("3")));

  // Names compare without case and keep their first spelling; values stay in index
  // order, a rewrite keeps the position; subkeys come sorted.
  ASSERT_TRUE(store.SetValue("root\\BETA", "Z", Value::Dword(7)));
  EXPECT_EQ(store.ValueNames("Root\\Beta"), (std::vector<std::string>{"z", "a", "M"}));
  EXPECT_TRUE(*store.GetValue("ROOT\\beta", "z") == Value::Dword(7));
  EXPECT_EQ(store.SubkeyNames("Root"), (std::vector<std::string>{"alpha", "Beta", "Zeta"}));
  EXPECT_EQ(store.AllSubkeyPaths("Root"),
            (std::vector<std::string>{"Beta", "Zeta", "alpha", "alpha\\Deep", "alpha\\Deep\\Er"}));
  // Doubled and trailing separators name the same key.
  EXPECT_TRUE(store.KeyExists("\\Root\\\\alpha\\"));

  // Deleting a tree takes everything below it; deleting what is missing succeeds.
  ASSERT_TRUE(store.DeleteTree("Root\\ALPHA"));
  EXPECT_FALSE(store.KeyExists("Root\\alpha\\Deep"));
  EXPECT_TRUE(store.KeyExists("Root\\Beta"));
  EXPECT_TRUE(store.DeleteTree("Root\\nothing"));
  ASSERT_TRUE(store.DeleteValue("Root\\Beta", "a"));
  EXPECT_TRUE(store.DeleteValue("Root\\Beta", "a"));
  EXPECT_EQ(store.ValueNames("Root\\Beta"), (std::vector<std::string>{"z", "M"}));
  // A key without values still exists after a reload.
  ASSERT_TRUE(store.CreateKey("Root\\Empty"));
  RegistryStore again(store.FilePath());
  EXPECT_TRUE(again.KeyExists("Root\\Empty"));
  EXPECT_EQ(again.SubkeyNames("Root"), (std::vector<std::string>{"Beta", "Empty", "Zeta"}));
}

TEST(RegistryStore, DamagedLinesAreSkippedAndKeptAside) {
  const std::string file = kvtest::MakeTempDir("reg") + "/user.reg";
  const std::string text =
      "[A\\B]\n\"good\"=dword:00000005\n\"bad\"=dword:5\nnot a line\n\"s\"=\"unterminated\n"
      "[A\\C]\n\"ok\"=\"yes\"\n";
  ASSERT_TRUE(kv::fs::WriteFileAtomically(file, text, 0600));
  RegistryStore store(file);
  EXPECT_TRUE(*store.GetValue("A\\B", "good") == Value::Dword(5));
  EXPECT_FALSE(store.GetValue("A\\B", "bad").has_value());
  EXPECT_TRUE(*store.GetValue("A\\C", "ok") == Value::String("yes"));
  // The first rewrite keeps the unreadable original for the user.
  ASSERT_TRUE(store.SetValue("A", "n", Value::Dword(1)));
  EXPECT_EQ(ReadFile(file + ".damaged"), text);
  EXPECT_TRUE(*RegistryStore(file).GetValue("A\\C", "ok") == Value::String("yes"));

  // A file damaged again later is kept beside the first copy, never over it.
  const std::string again = "[A]\n\"n\"=dword:00000001\nbroken again\n";
  ASSERT_TRUE(kv::fs::WriteFileAtomically(file, again, 0600));
  ASSERT_TRUE(store.SetValue("A", "m", Value::Dword(2)));
  EXPECT_EQ(ReadFile(file + ".damaged"), text);
  EXPECT_EQ(ReadFile(file + ".damaged.1"), again);
}

// Files no writer of ours makes: a key nested past the registry's 512 levels is refused as a
// damaged line, without the recursion that would end the program, and a rewrite stays about
// as large as what was read.
TEST(RegistryStore, DeeplyNestedKeysAreRefusedAndChainsStaySmall) {
  for (std::size_t depth : {std::size_t(100000), std::size_t(20000), kv::reg::kMaxKeyDepth + 1}) {
    std::string line = "[a";
    for (std::size_t i = 1; i < depth; ++i) line += "\\a";
    line += "]\n\"v\"=dword:00000001\n";
    int damaged = 0;
    Key root = kv::reg::ParseTree("[kept]\n\"k\"=\"yes\"\n" + line, &damaged);
    EXPECT_EQ(damaged, 2) << depth;  // the section and the value below it
    EXPECT_TRUE(root.Find({"a"}) == nullptr);
    EXPECT_TRUE(*root.Find({"kept"})->GetValue("k") == Value::String("yes"));
  }
  // The deepest key allowed is kept, and written back as one section, not one per level.
  std::string line = "[a";
  for (std::size_t i = 1; i < kv::reg::kMaxKeyDepth; ++i) line += "\\a";
  line += "]\n\"v\"=dword:00000001\n";
  const std::string file = kvtest::MakeTempDir("deep") + "/user.reg";
  ASSERT_TRUE(kv::fs::WriteFileAtomically(file, line, 0600));
  RegistryStore store(file);
  ASSERT_TRUE(store.SetValue("b", "w", Value::Dword(2)));
  std::vector<std::string> path(kv::reg::kMaxKeyDepth, "a");
  EXPECT_TRUE(*store.GetValue(kv::reg::JoinKeyPath(path), "v") == Value::Dword(1));
  EXPECT_LT(ReadFile(file).size(), 2 * line.size());
  Key copy = *store.Snapshot("");
  EXPECT_TRUE(copy.Find(path) != nullptr);
}

// Whatever a file holds, the tree read from it is written back in a form that reads back as
// the same tree and writes the same bytes: generated files of hostile names, escapes, deep
// paths and damaged lines.
TEST(RegistryStore, EveryTreeReadWritesBackByteStable) {
  const std::vector<std::string> pieces = {
      "[", "]", "\\", "%5c", "%5C", "%25", "%5d", "%", "%zz", "a", "B", "\xc3\xa9", "\xff", " ", "\t", "=", "\"",
      "@", "\\x41", "\\\"", "dword:", "0000000a", "hex:", "01,02", "multi:", "expand:", ",", ";", "\r", "\n", "\n[",
      "\n\"n\"=", "\n@=\"v\"", "\n[k\\", "\n\"x\"=dword:0000000A"};
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = 1 + int(next() % 40);
    for (int i = 0; i < length; ++i) text += pieces[next() % pieces.size()];
    const std::string once = kv::reg::SerializeTree(kv::reg::ParseTree(text));
    int damaged = -1;
    const Key tree = kv::reg::ParseTree(once, &damaged);
    EXPECT_EQ(damaged, 0) << once;
    ASSERT_EQ(kv::reg::SerializeTree(tree), once) << "from: " << text;
  }
  // A name holding a backslash, as "%5c" writes it, stays one name.
  const Key tree = kv::reg::ParseTree("[a%5cb]\n\"v\"=dword:00000001\n");
  ASSERT_TRUE(tree.Find({"a\\b"}) != nullptr);
  EXPECT_TRUE(kv::reg::ParseTree(kv::reg::SerializeTree(tree)).Find({"a\\b"}) != nullptr);
}

// A key of many values is filled and read value by value, as the program's start reads one.
TEST(RegistryStore, AKeyOfManyValuesKeepsItsOrderAndFindsEachByName) {
  Key key;
  for (int i = 0; i < 5000; ++i) key.SetValue("Name" + std::to_string(i), Value::Dword(std::uint32_t(i)));
  key.SetValue("NAME17", Value::Dword(99));  // names compare without regard to case
  ASSERT_EQ(key.values.size(), 5000u);
  EXPECT_EQ(key.values[17].first, "Name17");
  EXPECT_TRUE(*key.GetValue("name17") == Value::Dword(99));
  EXPECT_TRUE(key.DeleteValue("name0"));
  EXPECT_EQ(key.values.front().first, "Name1");
  EXPECT_TRUE(*key.GetValue("Name4999") == Value::Dword(4999));
  EXPECT_TRUE(key.GetValue("Name0") == nullptr);
  Key copy = key;
  EXPECT_TRUE(*copy.GetValue("NAME18") == Value::Dword(18));
}

// A writer killed while writing (here by the file-size limit, which kills a process at
// the write that crosses it) or whose write fails must leave the file as it was.
TEST(RegistryStore, AWriteThatDiesOrFailsNeverReplacesTheFile) {
  const std::string file = kvtest::MakeTempDir("reg") + "/user.reg";
  {
    RegistryStore store(file);
    WriteAll(store, OddCases());
  }
  const std::string before = ReadFile(file);
  ASSERT_FALSE(before.empty());
  const Value big = Value::String(std::string(1 << 20, 'x'));

  for (bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed" : "failed");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      rlimit core{0, 0};
      setrlimit(RLIMIT_CORE, &core);
      if (!killed) signal(SIGXFSZ, SIG_IGN);
      rlimit fsize{static_cast<rlim_t>(before.size() + 4096), static_cast<rlim_t>(before.size() + 4096)};
      setrlimit(RLIMIT_FSIZE, &fsize);
      RegistryStore store(file);
      std::string err;
      bool ok = store.SetValue("Software\\Big", "v", big, &err);
      // The failed write must leave the store's own view unchanged too.
      bool unchanged = !store.GetValue("Software\\Big", "v").has_value();
      _exit(!ok && !err.empty() && unchanged ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (killed) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_EQ(ReadFile(file), before);
  }
  // The next writer sweeps up the dead writer's temporary file and writes normally.
  RegistryStore store(file);
  ExpectAll(store, OddCases());
  ASSERT_TRUE(store.SetValue("Software\\Big", "v", big));
  EXPECT_TRUE(*RegistryStore(file).GetValue("Software\\Big", "v") == big);
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos) << e.path();
}

// Processes writing different values at once each keep their values, and the file is
// never seen half written by a reader.
TEST(RegistryStore, ConcurrentProcessesLoseNoValue) {
  const std::string file = kvtest::MakeTempDir("reg") + "/user.reg";
  const int kProcs = 4, kValues = 40;
  std::vector<pid_t> pids;
  for (int p = 0; p < kProcs; ++p) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      RegistryStore store(file);
      int bad = 0;
      for (int i = 0; i < kValues; ++i) {
        const std::string key = "Software\\P" + std::to_string(p % 2);
        if (!store.SetValue(key, "v" + std::to_string(p) + "_" + std::to_string(i),
                            Value::Dword(static_cast<uint32_t>(p * 1000 + i))))
          ++bad;
        // Reads in between see whole files only: our own values so far are all there.
        for (int j = 0; j <= i; ++j) {
          auto v = store.GetValue(key, "v" + std::to_string(p) + "_" + std::to_string(j));
          if (!v || v->dword != static_cast<uint32_t>(p * 1000 + j)) ++bad;
        }
      }
      _exit(bad == 0 ? 0 : 1);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  int damaged = -1;
  Key root = kv::reg::ParseTree(ReadFile(file), &damaged);
  EXPECT_EQ(damaged, 0);
  RegistryStore store(file);
  for (int p = 0; p < kProcs; ++p)
    for (int i = 0; i < kValues; ++i) {
      auto v = store.GetValue("Software\\P" + std::to_string(p % 2),
                              "v" + std::to_string(p) + "_" + std::to_string(i));
      ASSERT_TRUE(v.has_value()) << p << " " << i;
      EXPECT_EQ(v->dword, static_cast<uint32_t>(p * 1000 + i));
    }
}

TEST(Profile, ValuesLiveUnderTheProductKeyOfTheUsersStore) {
  EXPECT_EQ(kv::ProfileProductKey(), "Software\\Marlowen\\Korvane (using ODBC) 6.1");
  EXPECT_EQ(kv::ProfileStore().FilePath(),
            std::string(std::getenv("XDG_CONFIG_HOME")) + "/Marlowen/user.reg");
  // Tests before this one in the process may have written options of their own.
  ASSERT_TRUE(kv::DeleteProfileSection("Options"));

  ASSERT_TRUE(kv::WriteProfileInt("Options\\Editor", "Tab Size", -8));
  ASSERT_TRUE(kv::WriteProfileString("Options\\Editor", "Font", "Mono \"x\""));
  ASSERT_TRUE(kv::WriteProfileBinary("General", "SQLURLs", {'a', 0, 'b'}));
  ASSERT_TRUE(kv::WriteProfileString("Options\\Editor\\Sub", "x", "y"));
  EXPECT_EQ(kv::GetProfileInt("options\\editor", "tab size", 0), -8);
  EXPECT_EQ(kv::GetProfileString("Options\\Editor", "Font"), "Mono \"x\"");
  std::vector<unsigned char> bytes;
  EXPECT_TRUE(kv::GetProfileBinary("General", "SQLURLs", bytes));
  EXPECT_EQ(bytes, (std::vector<unsigned char>{'a', 0, 'b'}));

  // Missing values and values of another type give the default.
  EXPECT_EQ(kv::GetProfileInt("Options\\Editor", "Font", 70), 70);
  EXPECT_EQ(kv::GetProfileString("Options\\Editor", "Tab Size", "d"), "d");
  EXPECT_EQ(kv::GetProfileInt("Nowhere", "x", 3), 3);
  EXPECT_FALSE(kv::GetProfileBinary("Options\\Editor", "Font", bytes));
  EXPECT_TRUE(bytes.empty());

  EXPECT_EQ(kv::ProfileEntryNames("Options\\Editor"), (std::vector<std::string>{"Tab Size", "Font"}));
  EXPECT_EQ(kv::ProfileSubsectionNames("Options"), (std::vector<std::string>{"Editor"}));
  ASSERT_TRUE(kv::DeleteProfileEntry("Options\\Editor", "Font"));
  EXPECT_EQ(kv::GetProfileString("Options\\Editor", "Font", "gone"), "gone");
  ASSERT_TRUE(kv::DeleteProfileSection("Options"));
  EXPECT_EQ(kv::GetProfileString("Options\\Editor\\Sub", "x", "gone"), "gone");
  EXPECT_EQ(kv::GetProfileInt("General", "SQLURLs", 1), 1);
  EXPECT_TRUE(kv::ProfileStore().KeyExists(kv::ProfileSectionKey("General")));
}

TEST(Profile, ABatchReplacesASectionInOneWrite) {
  ASSERT_TRUE(kv::WriteProfileString("Batch\\Old", "gone", "x"));
  ASSERT_TRUE(kv::WriteProfileString("Batch", "Find_0", "old"));
  kv::ProfileBatch batch;
  batch.DeleteSection("Batch");
  for (int i = 0; i < 21; ++i) batch.WriteString("Batch", "Find_" + std::to_string(i), "q" + std::to_string(i));
  batch.WriteInt("Batch\\New", "n", 5);
  batch.WriteBinary("Batch\\New", "b", {1, 2});
  batch.DeleteEntry("Batch", "Find_20");
  // Nothing reaches the store before the commit.
  EXPECT_EQ(kv::GetProfileString("Batch", "Find_0"), "old");
  std::string err;
  ASSERT_TRUE(batch.Commit(&err)) << err;
  EXPECT_TRUE(batch.empty());
  kv::reg::RegistryStore fresh(kv::ProfileStore().FilePath());
  EXPECT_FALSE(fresh.KeyExists(kv::ProfileSectionKey("Batch\\Old")));
  EXPECT_EQ(fresh.ValueNames(kv::ProfileSectionKey("Batch")).size(), 20u);
  EXPECT_EQ(kv::GetProfileString("Batch", "Find_19"), "q19");
  EXPECT_EQ(kv::GetProfileInt("Batch\\New", "n", 0), 5);
  // Deleting the whole product key leaves nothing of the program.
  kv::ProfileBatch all;
  all.DeleteSection("");
  ASSERT_TRUE(all.Commit());
  EXPECT_FALSE(kv::ProfileStore().KeyExists(kv::ProfileProductKey()));
}

// Values written while the store cannot be saved (here its lock file cannot be opened) are
// kept for the session and the failures are collected with their reason; the file keeps what
// it had, and a later write that reaches it takes over from the session's value.
TEST(Profile, UnsavedWritesLastTheSessionAndAreCollected) {
  ASSERT_TRUE(kv::WriteProfileInt("Unsaved", "a", 1));
  ASSERT_TRUE(kv::WriteProfileString("Unsaved", "b", "kept"));
  const std::string file = kv::ProfileStore().FilePath();
  const std::string before = ReadFile(file);
  std::filesystem::remove(file + ".lock");
  std::filesystem::create_directory(file + ".lock");
  {
    kv::ProfileWriteFailures failures;
    std::string err;
    EXPECT_FALSE(kv::WriteProfileInt("Unsaved", "a", 2, &err));
    EXPECT_NE(err.find(file + ".lock"), std::string::npos) << err;
    EXPECT_FALSE(kv::DeleteProfileEntry("Unsaved", "b"));
    kv::ProfileBatch batch;
    batch.WriteString("Unsaved\\Sub", "c", "batch");
    EXPECT_FALSE(batch.Commit());
    EXPECT_EQ(failures.count(), 3);
    EXPECT_EQ(failures.FirstError(), err);
  }
  EXPECT_EQ(kv::GetProfileInt("unsaved", "A", 0), 2);
  EXPECT_EQ(kv::GetProfileString("Unsaved", "b", "deleted"), "deleted");
  EXPECT_EQ(kv::GetProfileString("Unsaved\\Sub", "c"), "batch");
  EXPECT_EQ(ReadFile(file), before);

  std::filesystem::remove(file + ".lock");
  ASSERT_TRUE(kv::WriteProfileInt("Unsaved", "a", 3));
  EXPECT_EQ(kv::GetProfileInt("Unsaved", "a", 0), 3);
  EXPECT_EQ(kv::reg::RegistryStore(file).GetValue(kv::ProfileSectionKey("Unsaved"), "a")->dword, 3u);
  // Deleting the section forgets what the session kept below it.
  ASSERT_TRUE(kv::DeleteProfileSection("Unsaved"));
  EXPECT_EQ(kv::GetProfileString("Unsaved\\Sub", "c", "gone"), "gone");
  EXPECT_EQ(kv::GetProfileString("Unsaved", "b", "gone"), "gone");
}
