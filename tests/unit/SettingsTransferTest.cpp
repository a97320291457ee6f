/*
 * Settings are carried from a registry tree and a state file into one text file and back again.
 * Tests that touch settings build a Place, a temporary folder with its own store and state file,
 * fill it, export, disturb or damage something, then import and compare. An export reads both
 * sources, so the state file has to exist first. An import replaces the whole product key and the
 * state file, or on a damaged file changes neither. The remaining tests cover character reversal,
 * telling file kinds apart and the default file names.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/SettingsTransfer.h"
#include "platform/fs/AtomicFile.h"
#include "platform/registry/RegistryStore.h"
#include "support/TestEnv.h"

using kv::reg::RegistryStore;
using kv::reg::Value;
namespace st = kv::settings;

namespace {

const std::string kProduct = "Software\\Marlowen\\Korvane (using ODBC) 6.1";
// A record is section, name, data and type joined by F. The whole of it is reversed, separators
// included, and T with CR LF follows unreversed.
const std::string F = st::kFieldSeparator;
const std::string T = st::kRecordEnd;

std::string ReadFile(const std::string& path) { return kvtest::ReadFileBytes(path); }

// ASSERT_TRUE returns from this helper alone: a failed write is recorded, but the calling test
// runs on.
void WriteFile(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(kv::fs::WriteFileAtomically(path, bytes, 0600));
}

// Zero is left out because a binary value is cut at its first zero byte on export, so it could not
// come back equal. The counter is an int since an unsigned char could never reach 256.
std::vector<unsigned char> BytesWithoutZero() {
  std::vector<unsigned char> b;
  for (int i = 1; i < 256; ++i) b.push_back(static_cast<unsigned char>(i));
  return b;
}

// The members are initialised in the order they are declared: store needs dir, and place needs
// both. Because place holds the address of store, a Place is handed on by reference; a copy would
// still point at the first one's store.
struct Place {
  std::string dir = kvtest::MakeTempDir("settings");
  RegistryStore store{dir + "/user.reg"};
  st::SettingsPlace place{&store, kProduct, dir + "/ooefs.dat"};

  void Set(const std::string& section, const std::string& name, const Value& v) {
    ASSERT_TRUE(store.SetValue(kProduct + "\\" + section, name, v));
  }
  // The tree as one string, so two states compare with a single equality check. A missing product
  // key gives "(none)", which differs from a saved tree instead of dereferencing an empty
  // snapshot.
  std::string Tree() const {
    auto snap = store.Snapshot(kProduct);
    return snap ? kv::reg::SerializeTree(*snap) : std::string("(none)");
  }
};

// Every value the file restores, with the data a careless format would break.
void FillRestorable(Place& p) {
  p.Set("Options\\Editor", "Tab Size", Value::Dword(4));
  // -7 is stored as the bit pattern 0xFFFFFFF9, or 4294967289. With the next value it checks that
  // numbers above the signed 32-bit range survive being written as text and read back.
  p.Set("Options\\Editor", "Negative", Value::Dword(static_cast<uint32_t>(-7)));
  p.Set("Options\\Editor", "Largest", Value::Dword(0xFFFFFFFFu));
  p.Set("Options\\Editor\\Font", "FaceName", Value::String("DejaVu Sans Mono"));
  // Line breaks of three kinds, a blank line and a final carriage return inside one value: a
  // reader that took any line break for the end of a record would split it.
  p.Set("General", "Multi-line", Value::String("one\r\ntwo\nthree\n\nfour\r"));
  p.Set("General", "Unicode Grüße €", Value::String("日本語 and Grüße €"));
  // These bytes are not valid UTF-8, so reversing by characters has to carry stray bytes through
  // unchanged.
  p.Set("General", "Not UTF-8", Value::String("caf\xe9 \x80\xff"));
  p.Set("General", "Empty", Value::String(""));
  p.Set("General", "SQLURLs", Value::Binary(BytesWithoutZero()));
  p.Set("General", "No bytes", Value::Binary({}));
  p.Set("Recently Used Lists\\Recent \"DSN-less\" Logins", "DSNLessLogin1",
        Value::String("a | b | ...AF514835-0A18-4079-B6F9-BBB2E4FCBB57DRIVER={SQLite3};DATABASE=/tmp/x"));
  // Builds D\L0\L1 and so on to L39, a path of 41 nested keys.
  std::string deep = "D";
  for (int i = 0; i < 40; ++i) deep += "\\L" + std::to_string(i);
  p.Set(deep, "at depth", Value::String("deep"));
}

}  // namespace

// Export, change everything, import: the product key and the state file come back byte for
// byte, multi-line, non-UTF-8 and binary values included.
TEST(SettingsTransfer, ExportChangeImportRestoresEveryValueAndTheStateFile) {
  Place p;
  FillRestorable(p);
  // CR LF throughout, because the export writes the state file's lines with CR LF; a file with
  // bare line feeds would not come back byte for byte.
  const std::string state = "K1=v1\r\nfolder BA989919-4439-47B3-8C25-D133335C5804 /tmp\r\n\r\nlast line\r\n";
  WriteFile(p.place.stateFile, state);
  const std::string before = p.Tree();

  const std::string file = p.dir + "/all.kvodbc61s";
  std::string error;
  ASSERT_TRUE(st::ExportSettingsToFile(p.place, file, error)) << error;
  struct stat sb {};
  ASSERT_EQ(::stat(file.c_str(), &sb), 0);
  // Settings can hold login strings, so the file is readable by its owner alone. The mask drops
  // the file type bits that stat also reports.
  EXPECT_EQ(sb.st_mode & 0777, 0600u);
  EXPECT_EQ(st::GetSettingsFileKind(file, "Korvane (using ODBC) 6.1"), st::SettingsFileKind::Text);

  // Values are overwritten, a section is added and a subtree is deleted. An import that merely
  // wrote its records over the present tree would leave Added behind, and the comparison would
  // fail.
  p.Set("Options\\Editor", "Tab Size", Value::Dword(8));
  p.Set("General", "Multi-line", Value::String("changed"));
  p.Set("Added", "New", Value::String("x"));
  ASSERT_TRUE(p.store.DeleteTree(kProduct + "\\Options\\Editor\\Font"));
  WriteFile(p.place.stateFile, "other\r\n");

  ASSERT_TRUE(st::ImportSettingsFromFile(p.place, file, error)) << error;
  EXPECT_EQ(p.Tree(), before);
  EXPECT_EQ(ReadFile(p.place.stateFile), state);
  // Another store reading the same file sees the same values.
  RegistryStore again(p.dir + "/user.reg");
  EXPECT_EQ(kv::reg::SerializeTree(*again.Snapshot(kProduct)), before);
}

// The records are mirrored text lines; values the format cannot carry are written as it says.
// Another running instance saves its state file under the file's lock: an import that comes
// meanwhile waits for it and then replaces the file, instead of writing first and being
// overwritten by the other's save a moment later.
TEST(SettingsTransfer, ImportWaitsWhileAnotherInstanceSavesTheStateFile) {
  Place p;
  FillRestorable(p);
  const std::string state = "imported\r\n";
  WriteFile(p.place.stateFile, state);
  const std::string file = p.dir + "/all.kvodbc61s";
  std::string error;
  ASSERT_TRUE(st::ExportSettingsToFile(p.place, file, error)) << error;
  WriteFile(p.place.stateFile, "before\r\n");

  // The lock is taken before the thread starts, so the import cannot get ahead of it. The optional
  // lets the test release it at a chosen moment rather than at the end of the scope.
  std::optional<kv::fs::FileLock> otherSave(std::in_place, p.place.stateFile);
  bool imported = false;
  // The thread writes imported and error, so the test reads them only after the join.
  std::thread import([&] { imported = st::ImportSettingsFromFile(p.place, file, error); });
  // Gives the import time to reach the lock. A slow thread does not make the next check fail, as
  // the file is then untouched as well.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(ReadFile(p.place.stateFile), "before\r\n");
  WriteFile(p.place.stateFile, "other instance\r\n");
  // This has to come before the join: the import waits for the lock, and joining while still
  // holding it would block for good.
  otherSave.reset();
  import.join();
  ASSERT_TRUE(imported) << error;
  EXPECT_EQ(ReadFile(p.place.stateFile), state);
}

TEST(SettingsTransfer, RecordsAreMirroredLinesAndOnlyTextNumbersAndBytesAreRestored) {
  Place p;
  // The expected file lists the values in the order they are set here, which is not alphabetical.
  p.Set("Options\\Editor", "Tab Size", Value::Dword(4));
  p.Set("Options\\Editor", "Path", Value::ExpandString("$HOME/x"));
  p.Set("Options\\Editor", "Zero", Value::Binary({'a', 'b', 0, 'c'}));
  // Set puts a section below the product key, so this value goes through the store directly. It
  // gets no record in the file.
  ASSERT_TRUE(p.store.SetValue(kProduct, "Top", Value::String("directly in the product key")));
  WriteFile(p.place.stateFile, "s=1\n");

  const std::string file = p.dir + "/f.kvodbc61s";
  std::string error;
  ASSERT_TRUE(st::ExportSettingsToFile(p.place, file, error)) << error;
  auto mirror = [](const std::string& s) { return st::ReverseCharacters(s); };
  // The types appear as numbers: 4 for a Dword, 2 for an expandable string, 3 for binary. The
  // expandable string keeps its name but loses its data, the binary value stops at its zero byte,
  // and the state file's bare line feed becomes CR LF.
  const std::string expected = std::string(st::kHeaderMark) + T + "\r\n" +
                               mirror("Options\\Editor" + F + "Tab Size" + F + "4" + F + "4") + T + "\r\n" +
                               mirror("Options\\Editor" + F + "Path" + F + "" + F + "2") + T + "\r\n" +
                               mirror("Options\\Editor" + F + "Zero" + F + "ab" + F + "3") + T + "\r\n" +
                               st::kEndMark + T + "\r\n" + "s=1\r\n";
  EXPECT_EQ(ReadFile(file), expected);

  ASSERT_TRUE(st::ImportSettingsFromFile(p.place, file, error)) << error;
  // Both are gone after the import, since it replaces the tree: Path has a record of a type that
  // is not restored, and Top has none at all.
  EXPECT_FALSE(p.store.GetValue(kProduct + "\\Options\\Editor", "Path").has_value());
  EXPECT_FALSE(p.store.GetValue(kProduct, "Top").has_value());
  EXPECT_TRUE(*p.store.GetValue(kProduct + "\\Options\\Editor", "Zero") == Value::Binary({'a', 'b'}));
  EXPECT_TRUE(*p.store.GetValue(kProduct + "\\Options\\Editor", "Tab Size") == Value::Dword(4));
}

TEST(SettingsTransfer, ReversalKeepsMultiByteCharactersWhole) {
  // Reversing bytes would turn the three bytes of the euro sign around and leave invalid UTF-8.
  EXPECT_EQ(st::ReverseCharacters("ab€ü"), "ü€ba");
  EXPECT_EQ(st::ReverseCharacters(st::ReverseCharacters("x\xe9 \x80\xff日")), "x\xe9 \x80\xff日");
}

// Without the product key the export is still a file the import reads: it empties the key.
TEST(SettingsTransfer, ExportWithoutSettingsWritesAReadableFile) {
  Place p;
  // Empty but present, because a missing state file makes the export fail.
  WriteFile(p.place.stateFile, "");
  const std::string file = p.dir + "/empty.kvodbc61s";
  std::string error;
  ASSERT_TRUE(st::ExportSettingsToFile(p.place, file, error)) << error;
  EXPECT_EQ(ReadFile(file), std::string(st::kHeaderMark) + T + "\r\n" + st::kEndMark + T + "\r\n");
  p.Set("General", "x", Value::Dword(1));
  ASSERT_TRUE(st::ImportSettingsFromFile(p.place, file, error)) << error;
  EXPECT_TRUE(p.store.KeyExists(kProduct));
  EXPECT_TRUE(p.store.ValueNames(kProduct + "\\General").empty());
}

TEST(SettingsTransfer, MissingStateFileFailsTheExportWithItsName) {
  Place p;
  std::string error;
  const std::string file = p.dir + "/x.kvodbc61s";
  EXPECT_FALSE(st::ExportSettingsToFile(p.place, file, error));
  // rfind with position 0 tests for a prefix: the message has to begin with the quoted path.
  EXPECT_EQ(error.rfind("'" + p.place.stateFile + "'.\n", 0), 0u) << error;
  EXPECT_TRUE(ReadFile(file).empty());
}

// A damaged file is refused whole: neither the store's file nor the state file changes by a byte.
TEST(SettingsTransfer, DamagedFilesLeaveStoreAndStateFileUntouched) {
  Place p;
  FillRestorable(p);
  WriteFile(p.place.stateFile, "state\r\n");
  const std::string good = p.dir + "/good.kvodbc61s";
  std::string error;
  ASSERT_TRUE(st::ExportSettingsToFile(p.place, good, error)) << error;
  const std::string text = ReadFile(good);
  const std::string head = std::string(st::kHeaderMark) + T + "\r\n";
  const std::string end = std::string(st::kEndMark) + T + "\r\n";
  // Makes a well-formed line from a record, so that a case built with it differs from a valid file
  // just in the fault it names.
  auto line = [&](const std::string& record) { return st::ReverseCharacters(record) + T + "\r\n"; };

  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"truncated before the end line", text.substr(0, text.find(st::kEndMark) - 1)},
      {"truncated inside a record", text.substr(0, text.size() / 2)},
      {"only the header", head},
      {"record without its type", head + line("General" + F + "x" + F + "1") + end},
      {"record that lost its end mark", head + st::ReverseCharacters("General" + F + "x" + F + "1" + F + "4") + "\r\n" + end},
      {"section climbing out of the product key", head + line("..\\..\\Other" + F + "x" + F + "1" + F + "4") + end},
      {"section with an empty part", head + line("General\\\\Find" + F + "x" + F + "1" + F + "4") + end},
      {"number that is not one", head + line("General" + F + "x" + F + "four" + F + "4") + end},
      {"type that is not a number", head + line("General" + F + "x" + F + "1" + F + "text") + end},
      {"end mark without its line break", head + line("General" + F + "x" + F + "1" + F + "4") + st::kEndMark + T + "junk"},
  };
  // The bytes on disk are compared, not the values, so a rewrite that kept the values but altered
  // the layout would also be noticed.
  const std::string storeBefore = ReadFile(p.store.FilePath());
  const std::string stateBefore = ReadFile(p.place.stateFile);
  for (const Case& c : cases) {
    const std::string file = p.dir + "/bad.kvodbc61s";
    WriteFile(file, c.bytes);
    EXPECT_FALSE(st::ImportSettingsFromFile(p.place, file, error)) << c.what;
    // The same message stands for all of these faults, and it names the settings file rather than
    // the record.
    EXPECT_EQ(error, "'" + file + "'\nCorrupted settings file.") << c.what;
    EXPECT_EQ(ReadFile(p.store.FilePath()), storeBefore) << c.what;
    EXPECT_EQ(ReadFile(p.place.stateFile), stateBefore) << c.what;
  }
}

TEST(SettingsTransfer, FileKindIsTextHiveOrInvalid) {
  const std::string dir = kvtest::MakeTempDir("kind");
  const std::string product = "Korvane (using ODBC) 6.1";
  // The product name starts at byte 5006 (4 + 5000 + 2), so a search limited to the first 4096
  // bytes would miss it. The zeros come from a count because a string literal would end at the
  // first one.
  std::string hive = "regf" + std::string(5000, '\0') + "\x01\x02" + product + std::string(10, '\0');
  std::string header = st::kHeaderMark;
  struct Case {
    const char* what;
    std::string bytes;
    st::SettingsFileKind kind;
  } cases[] = {
      {"settings file", header + T + "\r\n", st::SettingsFileKind::Text},
      {"hive with the product name past the first block", hive, st::SettingsFileKind::Hive},
      {"hive of another product", "regf" + std::string(100, 'x'), st::SettingsFileKind::Invalid},
      {"another text file", "SELECT 1;\r\n", st::SettingsFileKind::Invalid},
      {"header cut short", header.substr(0, 10), st::SettingsFileKind::Invalid},
      {"empty file", "", st::SettingsFileKind::Invalid},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/f";
    WriteFile(path, c.bytes);
    EXPECT_EQ(st::GetSettingsFileKind(path, product), c.kind) << c.what;
  }
  // A file that cannot be read counts as invalid; there is no separate error.
  EXPECT_EQ(st::GetSettingsFileKind(dir + "/missing", product), st::SettingsFileKind::Invalid);
}

TEST(SettingsTransfer, BackupAndExportNames) {
  const std::string dir = kvtest::MakeTempDir("names");
  EXPECT_EQ(st::DefaultBackupFileName(dir, 2026, 1, 5), dir + "/cs-KVODBC61-2026-01-05.kvodbc61s");
  // The name depends on what is already in the folder: each file written here pushes the next
  // suggestion one number on, starting with (2).
  WriteFile(dir + "/cs-KVODBC61-2026-01-05.kvodbc61s", "x");
  EXPECT_EQ(st::DefaultBackupFileName(dir, 2026, 1, 5), dir + "/cs-KVODBC61-2026-01-05 (2).kvodbc61s");
  WriteFile(dir + "/cs-KVODBC61-2026-01-05 (2).kvodbc61s", "x");
  EXPECT_EQ(st::DefaultBackupFileName(dir, 2026, 1, 5), dir + "/cs-KVODBC61-2026-01-05 (3).kvodbc61s");

  EXPECT_EQ(st::DefaultExportFileName("db-host", "jo", 2026, 12, 7), "KVODBC61-db-host-jo-2026-12-07");
  // Dots and blanks become hyphens. In the next line an empty user name drops the host as well.
  EXPECT_EQ(st::DefaultExportFileName("host.local", "Jo Doe", 2026, 12, 7), "KVODBC61-host-local-Jo-Doe-2026-12-07");
  EXPECT_EQ(st::DefaultExportFileName("host", "", 2026, 12, 7), "KVODBC61-2026-12-07");

  // The dot in the folder name does not count as an extension, so one is added; a name that has
  // its own extension keeps it.
  EXPECT_EQ(st::WithSettingsExtension("/a.b/name"), "/a.b/name.kvodbc61s");
  EXPECT_EQ(st::WithSettingsExtension("/a/name.txt"), "/a/name.txt");
}
