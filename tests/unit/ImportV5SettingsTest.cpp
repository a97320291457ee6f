/*
 * Drives the import of version 5 settings on a registry file in a temporary folder. A fixture
 * seeds the old key, and in one test the new key too; then ImportV5Settings runs, and the tests
 * read back the new key, the old key and the state file. The second argument picks the mode: false
 * is the import from the menu, which treats values already in the new key differently. All seeding
 * must come before the import call. The remaining tests call the login conversion and the key and
 * folder checks directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/ImportV5Settings.h"
#include "platform/fs/AtomicFile.h"
#include "platform/registry/RegistryStore.h"
#include "support/TestEnv.h"

using kv::reg::RegistryStore;
using kv::reg::Value;
namespace st = kv::settings;

namespace {

// Kept as std::string so that + can join them to literals on either side.
const std::string kOld = st::kV5ProductKey;
const std::string kNew = st::kV6ProductKey;
const std::string kSep = st::kDsnLessSeparator;

// dir is declared first because members are initialised in declaration order and the path of store
// is built from it. place points at the fixture's own store, so a copied fixture would still work
// on the original's.
struct V5Fixture {
  std::string dir = kvtest::MakeTempDir("v5");
  RegistryStore store{dir + "/user.reg"};
  st::V5ImportPlace place;
  V5Fixture() {
    place.store = &store;
    place.stateFile = dir + "/ooefs.dat";
  }
  // The fatal assertion leaves only this helper: if a write fails, the test is marked as failed
  // but runs on.
  void Old(const std::string& sub, const std::string& name, const Value& v) {
    ASSERT_TRUE(store.SetValue(kOld + "\\" + sub, name, v));
  }
  void New(const std::string& sub, const std::string& name, const Value& v) {
    ASSERT_TRUE(store.SetValue(kNew + "\\" + sub, name, v));
  }
  std::optional<Value> Get(const std::string& sub, const std::string& name) const {
    return store.GetValue(kNew + "\\" + sub, name);
  }
  // A version 5.0 key with renamed, special and wrongly typed values.
  void FillOld() {
    // Startup is renumbered by the import, not copied: this 2 is expected as Startup Item 1.
    Old("Configure", "Startup", Value::Dword(2));
    // The braced password holds a semicolon, so cutting at the first one would leave cret} behind.
    // What must remain is DRIVER={PostgreSQL Unicode};UID=u.
    Old("Configure", "Startup DSN-less String", Value::String("DRIVER={PostgreSQL Unicode};UID=u;PWD={se;cret}"));
    Old("Configure", "LoginTimeOut", Value::Dword(33));
    Old("Configure", "Batch Separator", Value::String("go"));
    Old("Configure", "Beep", Value::String("1"));  // wrong type: skipped
    Old("Query", "Tab Size", Value::Dword(3));
    Old("Query\\Font", "FaceName", Value::String("Courier New"));
    // A negative height is stored as its unsigned 32-bit pattern, -13 as 4294967283, and must
    // arrive with the same bits.
    Old("Query\\Font", "Height", Value::Dword(static_cast<uint32_t>(-13)));
    Old("General", "ResultsInTextWarning", Value::Dword(0));
    // Text in the old key but binary in the new one: eight characters and a closing zero, nine
    // bytes in all.
    Old("General", "SQLURLs", Value::String("http://x"));
    Old("General", "File Open Initial Dir", Value::String(std::string(2600, 'x')));  // did not fit: skipped
    Old("General\\Find", "Find_0", Value::String("select"));
    Old("General\\Find", "Find_1", Value::String(""));  // empty history entry: skipped
    Old("Grid", "View contents", Value::Dword(1));
    Old("Schema\\Filter Strings", "Schema_Filter_String_2", Value::String("dbo"));
    // Only the part from the last backslash on is expected in the new list: \Sales DB.
    Old("Recent Data Sources", "DataSourceN1", Value::String("ODBC\\Machine\\Sales DB"));
    Old("Recent Data Sources", "DataSourceN2", Value::String("FILEDSN=/home/u/x.dsn;PWD=p"));
    // This entry still needs both phases of the conversion. The first test marks phase one as done
    // and expects the entry to stay behind; the menu test expects it converted.
    Old("Recent DSN-less Logins", "DSNLessLogin1", Value::String("old\\Server1 | SQL Server | sa"));
    // The spelling is part of the stored name: the import has to look it up exactly so for Max
    // Items to become 9.
    Old("Workspace", "Max Items in Recnetly Used Lists", Value::Dword(9));
    Old("Settings", "WindowPos", Value::String("0,1,-1,-1,-1,-1,10,10,500,400"));
  }
};

}  // namespace

// Old values land under their new names with their rules; wrong types, texts that did not fit
// and empty history entries stay behind; no password survives.
TEST(ImportV5Settings, OldValuesAreMappedAndPasswordsDropped) {
  V5Fixture f;
  f.FillOld();
  // A remembered login already in the intermediate form, with a password in its string.
  f.Old("Recent DSN-less Logins1", "DSNLessLogin2", Value::String("A1 | B1 | C1" + kSep + "DRIVER={x};PWD=pw;UID=u"));
  // With this mark set, the import goes straight to the intermediate list above. Its entry comes
  // out with the first two parts swapped, the third shown as ... and the PWD pair gone.
  f.Old("Configure", "Recent DSN-less LoginsP", Value::Dword(1));
  std::string message, error;
  ASSERT_TRUE(st::ImportV5Settings(f.place, true, f.dir, message, error)) << error;

  struct Case {
    const char* section;
    const char* name;
    Value value;
  } expected[] = {
      {"Customize\\Application Startup", "Startup Item", Value::Dword(1)},
      {"Customize\\Application Startup", "Startup \"DSN-less\" String", Value::String("DRIVER={PostgreSQL Unicode};UID=u")},
      {"Options\\New Connections", "Login Time-Out", Value::Dword(33)},
      {"Options\\New Connections", "Batch Separator", Value::String("go")},
      {"Options\\Editor", "Tab Size", Value::Dword(3)},
      {"Options\\Editor\\Font", "FaceName", Value::String("Courier New")},
      {"Options\\Editor\\Font", "Height", Value::Dword(static_cast<uint32_t>(-13))},
      {"General", "Results In Text Warning", Value::Dword(0)},
      {"General", "SQLURLs", Value::Binary({'h', 't', 't', 'p', ':', '/', '/', 'x', 0})},
      {"General\\Find", "Find_0", Value::String("select")},
      {"Grid", "Wrap contents", Value::Dword(1)},
      {"Object Explorer\\Filter Strings", "Schema_Filter_String_2", Value::String("dbo")},
      {"Recently Used Lists\\Recent Data Sources", "DataSourceN1", Value::String("\\Sales DB")},
      {"Recently Used Lists\\Recent Data Sources", "DataSourceN2", Value::String("FILEDSN=/home/u/x.dsn")},
      {"Recently Used Lists\\Recent \"DSN-less\" Logins", "DSNLessLogin2",
       Value::String("B1 | A1 | ..." + kSep + "DRIVER={x};UID=u")},
      {"Recently Used Lists", "Max Items", Value::Dword(9)},
      {"Settings", "WindowPos", Value::String("0,1,-1,-1,-1,-1,10,10,500,400")},
  };
  // Presence is asserted before the value is read, because dereferencing an empty optional is
  // undefined.
  for (const Case& c : expected) {
    auto v = f.Get(c.section, c.name);
    ASSERT_TRUE(v.has_value()) << c.section << " / " << c.name;
    EXPECT_TRUE(*v == c.value) << c.section << " / " << c.name << " = " << v->text;
  }
  EXPECT_FALSE(f.Get("Options\\Results\\General", "Beep").has_value());
  EXPECT_FALSE(f.Get("General", "File Open Initial Dir").has_value());
  EXPECT_FALSE(f.Get("General\\Find", "Find_1").has_value());
  // The first phase of the conversion did not run again (it was marked done), so the old
  // list's entry is not there; the second phase was marked done in the old key.
  EXPECT_FALSE(f.Get("Recently Used Lists\\Recent \"DSN-less\" Logins", "DSNLessLogin1").has_value());
  // The import writes to the old key as well: this mark was not seeded, so the 1 comes from the
  // conversion itself.
  EXPECT_TRUE(*f.store.GetValue(kOld + "\\Configure", "Recent DSN-less LoginsP1") == Value::Dword(1));

  // Nothing imported keeps a password.
  std::string all = kv::reg::SerializeTree(*f.store.Snapshot(kNew));
  EXPECT_EQ(all.find("se;cret"), std::string::npos);
  EXPECT_EQ(all.find("PWD=pw"), std::string::npos);
  EXPECT_EQ(all.find("PWD=p"), std::string::npos);
}

// From the menu this version's kept values survive, everything else of it is replaced; the
// old state file replaces this version's.
TEST(ImportV5Settings, FromTheMenuKeepsThisVersionsOwnValues) {
  V5Fixture f;
  f.FillOld();
  f.New("General\\Files with Connections\\Filters", "Filter1", Value::String("*.sql"));
  f.New("General\\Files with Connections", "LA CS", Value::Dword(1));
  f.New("Options\\Editor", "Tab Size", Value::Dword(8));
  f.New("Options\\Editor", "Only Here", Value::Dword(1));
  // The numbers have gaps on purpose: the import keeps the order but counts from zero, so Find_3
  // becomes Find_0 and Find_7 becomes Find_1.
  f.New("Options\\Results\\Grid\\Find", "Find_3", Value::String("b"));
  f.New("Options\\Results\\Grid\\Find", "Find_7", Value::String("c"));
  // Neither this text nor the old key's WindowPos may be there afterwards, whereas the first test,
  // in the other mode, expects the old one to be carried over.
  f.New("Settings", "WindowPos", Value::String("mine"));
  // An old login of a connection string alone, without the shown parts.
  f.Old("Recent DSN-less Logins", "DSNLessLogin2", Value::String("DRIVER={SQLite3};Database=/x/old.db"));
  // The old state is found as ooefs.txt in the folder passed as third argument; its bytes must end
  // up in ooefs.dat.
  ASSERT_TRUE(kv::fs::WriteFileAtomically(f.dir + "/ooefs.txt", "old state\r\n", 0600));
  ASSERT_TRUE(kv::fs::WriteFileAtomically(f.place.stateFile, "new state\r\n", 0600));

  std::string message, error;
  ASSERT_TRUE(st::ImportV5Settings(f.place, false, f.dir, message, error)) << error;
  EXPECT_EQ(message, "");
  EXPECT_TRUE(*f.Get("General\\Files with Connections\\Filters", "Filter1") == Value::String("*.sql"));
  EXPECT_TRUE(*f.Get("General\\Files with Connections", "LA CS") == Value::Dword(1));
  // Neither key was given this value, so the import itself writes the 1.
  EXPECT_TRUE(*f.Get("General\\Files with Connections", "LA FN") == Value::Dword(1));
  EXPECT_TRUE(*f.Get("Options\\Editor", "Tab Size") == Value::Dword(3));
  EXPECT_FALSE(f.Get("Options\\Editor", "Only Here").has_value());
  EXPECT_TRUE(*f.Get("Options\\Results\\Grid\\Find", "Find_0") == Value::String("b"));
  EXPECT_TRUE(*f.Get("Options\\Results\\Grid\\Find", "Find_1") == Value::String("c"));
  EXPECT_FALSE(f.Get("Options\\Results\\Grid\\Find", "Find_3").has_value());
  EXPECT_FALSE(f.Get("Settings", "WindowPos").has_value());
  // The old login was converted in the old key (both phases) and carried over.
  EXPECT_EQ(f.Get("Recently Used Lists\\Recent \"DSN-less\" Logins", "DSNLessLogin1")->text,
            "SQL Server | Server1 | ..." + kSep + "Server1 | SQL Server | sa");
  EXPECT_EQ(f.Get("Recently Used Lists\\Recent \"DSN-less\" Logins", "DSNLessLogin2")->text,
            "DRIVER={SQLite3};Database=/x/old.db" + kSep + "DRIVER={SQLite3};Database=/x/old.db");
  EXPECT_EQ(kvtest::ReadFileBytes(f.place.stateFile), "old state\r\n");
}

// Startup is translated by value: 1 becomes 3 and 2 becomes 1, while 4 and 0 stay. A missing one
// is written as 0, not left out.
TEST(ImportV5Settings, StartupItemRulesAndMissingKey) {
  struct Case {
    std::optional<uint32_t> old;
    uint32_t expected;
  } cases[] = {{1, 3}, {2, 1}, {4, 4}, {0, 0}, {std::nullopt, 0}};
  for (const Case& c : cases) {
    V5Fixture f;
    // Without a Startup value another one is written, so that the old key still exists.
    if (c.old) f.Old("Configure", "Startup", Value::Dword(*c.old));
    else f.Old("Configure", "Beep", Value::Dword(1));
    std::string message, error;
    ASSERT_TRUE(st::ImportV5Settings(f.place, true, f.dir, message, error)) << error;
    EXPECT_TRUE(*f.Get("Customize\\Application Startup", "Startup Item") == Value::Dword(c.expected));
  }
  V5Fixture none;
  EXPECT_FALSE(st::HasV5Settings(none.place));
  none.Old("General", "x", Value::Dword(1));
  EXPECT_TRUE(st::HasV5Settings(none.place));
}

// Pairs are dropped by key name, PWD as well as Password, and a braced value goes whole, so {a;b}
// does not end at its semicolon. Blanks around the parts are trimmed before they swap.
TEST(ImportV5Settings, LoginEntriesTakeTheNewFormWithoutPasswords) {
  EXPECT_EQ(st::ConvertV5DsnLessLoginEntry("A | B | C" + kSep + "DRIVER={d};PWD=x;UID=u"),
            "B | A | ..." + kSep + "DRIVER={d};UID=u");
  EXPECT_EQ(st::ConvertV5DsnLessLoginEntry(" A  |  B | C" + kSep + "DSN=s;Password={a;b}"), "B | A | ..." + kSep + "DSN=s");
}

// An old login whose shown part lacks the " | " parts keeps a connection string: its own, or
// else its whole text, so that it still connects.
TEST(ImportV5Settings, LoginEntriesWithoutPartsKeepAConnection) {
  // Two parts are too few for the swap, so the first case stays as it is. An empty connection half
  // is filled from the shown text, and a shown half that is itself a connection string loses its
  // password too.
  struct Case {
    std::string old, converted;
  } cases[] = {
      {"only one | part" + kSep + "DSN=s", "only one | part" + kSep + "DSN=s"},
      {"DRIVER={SQLite3};Database=/d.db" + kSep + "DRIVER={SQLite3};Database=/d.db",
       "DRIVER={SQLite3};Database=/d.db" + kSep + "DRIVER={SQLite3};Database=/d.db"},
      {"DRIVER={d};PWD=x;UID=u" + kSep + "DRIVER={d};PWD=x;UID=u", "DRIVER={d};UID=u" + kSep + "DRIVER={d};UID=u"},
      {"shown" + kSep, "shown" + kSep + "shown"},
      {"DSN=s;PWD=p", "DSN=s" + kSep + "DSN=s"},
  };
  for (const Case& c : cases) EXPECT_EQ(st::ConvertV5DsnLessLoginEntry(c.old), c.converted) << c.old;
}

TEST(ImportV5Settings, InstallFolderIsRecognisedByTheOldProgram) {
  const std::string dir = kvtest::MakeTempDir("v5install");
  EXPECT_FALSE(st::IsV5InstallFolder(dir));
  // The file is empty: its presence decides, not its content.
  ASSERT_TRUE(kv::fs::WriteFileAtomically(dir + "/kvodbc50.exe", "", 0644));
  EXPECT_TRUE(st::IsV5InstallFolder(dir));
  EXPECT_FALSE(st::IsV5InstallFolder(dir + "/missing"));
}
