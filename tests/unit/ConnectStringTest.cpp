#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/ConnectString.h"

TEST(ConnectStringTokenizer, BracedValuesKeepSemicolonsAndDoubledBraces) {
  const auto e = ParseConnectString("ODBC;DRIVER={SQL}} Server};PWD={a;b}}c};UID=u; APP = x ");
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0].key, "ODBC");
  EXPECT_FALSE(e[0].hasEquals);
  EXPECT_EQ(e[1].key, "DRIVER");
  EXPECT_EQ(e[1].value, "SQL} Server");
  EXPECT_TRUE(e[1].braced);
  EXPECT_EQ(e[2].value, "a;b}c");
  EXPECT_EQ(e[3].value, "u");
  EXPECT_EQ(e[4].key, "APP");
  EXPECT_EQ(e[4].value, " x ");
}

TEST(ConnectStringTokenizer, UnclosedBraceRunsToTheEnd) {
  const auto e = ParseConnectString("UID=u;PWD={x;DSN=y");
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[1].value, "x;DSN=y");
  EXPECT_FALSE(GetConnectStringValue("UID=u;PWD={x;DSN=y", "DSN").has_value());
}

TEST(ConnectStringTokenizer, KeysInsideLongerKeysAreNotTaken) {
  const std::string s = "FILEDSN=/tmp/f.dsn;GUID=g;NEWPWD=n;DSN=real;UID=me";
  EXPECT_EQ(GetDsnFromConnectString(true, s), "real");
  EXPECT_EQ(GetDsnFromConnectString(false, s), "/tmp/f.dsn");
  EXPECT_EQ(*GetConnectStringValue(s, "uid"), "me");
  EXPECT_EQ(GetDsnFromConnectString(true, "FILEDSN=/tmp/f.dsn;UID=me"), "");
  EXPECT_FALSE(GetConnectStringValue("GUID=g", "UID").has_value());
  // A value that looks like an entry is only a value.
  EXPECT_EQ(GetDsnFromConnectString(true, "DRIVER={x;DSN=evil};SERVER=s"), "");
  std::string name = "stale";
  GetDsnFromConnectString(true, name, "DRIVER=x");
  EXPECT_EQ(name, "");
}

TEST(ConnectStringPasswords, EveryPasswordKeyIsRemoved) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"DSN=a;UID=u;PWD=secret;APP=q", "DSN=a;UID=u;APP=q"},
      {"DSN=a;UID=u;PWD=secret", "DSN=a;UID=u"},
      {"PWD=secret;DSN=a", "DSN=a"},
      {"DSN=a;pwd={se;cr}}et};APP=q", "DSN=a;APP=q"},
      {"DSN=a;Password=secret;PWD=other", "DSN=a"},
      {"DRIVER=x;SSLPassword=s1;ProxyPWD=s2;PWD1=s3;PASSWORD2=s4;UID=u", "DRIVER=x;UID=u"},
      {"DSN=a; PWD = secret ;UID=u", "DSN=a;UID=u"},
      {"DSN=a;GUID=g;UID=u", "DSN=a;GUID=g;UID=u"},
      {"DSN=a;UID=u;PWD={unclosed;APP=q", "DSN=a;UID=u"},
  };
  for (const auto& c : cases) {
    std::string out;
    RemovePasswordEntry(out, c.in);
    EXPECT_EQ(out, c.out) << c.in;
    EXPECT_EQ(out.find("sec"), std::string::npos) << c.in;
  }
}

TEST(ConnectStringPasswords, SplitGivesValuelessStringStrippedStringAndPassword) {
  std::string a, b, p = "unchanged";
  SplitPasswordFromConnectString("DSN=a;UID=u;PWD=pw;APP=q", a, b, p);
  EXPECT_EQ(a, "DSN=a;UID=u;PWD=;APP=q");
  EXPECT_EQ(b, "DSN=a;UID=u;APP=q");
  EXPECT_EQ(p, "pw");

  SplitPasswordFromConnectString("ODBC;DSN=a;UID=u;PWD=pw", a, b, p);
  EXPECT_EQ(a, "ODBC;DSN=a;UID=u;PWD=");
  EXPECT_EQ(b, "ODBC;DSN=a;UID=u");

  // First entry and other spellings are found too; the decoded value comes back.
  p = "unchanged";
  SplitPasswordFromConnectString("pwd={p;w}}};DSN=a", a, b, p);
  EXPECT_EQ(a, "pwd=;DSN=a");
  EXPECT_EQ(b, "DSN=a");
  EXPECT_EQ(p, "p;w}");

  p = "unchanged";
  SplitPasswordFromConnectString("DSN=a;UID=u", a, b, p);
  EXPECT_EQ(a, "DSN=a;UID=u");
  EXPECT_EQ(b, "DSN=a;UID=u");
  EXPECT_EQ(p, "unchanged");
}

TEST(ConnectStringDsnLess, DriverWithoutDataSource) {
  EXPECT_TRUE(IsDsnLessConnectString("DRIVER={PostgreSQL};SERVER=h"));
  EXPECT_FALSE(IsDsnLessConnectString("DSN=x;DRIVER={PostgreSQL}"));
  EXPECT_TRUE(IsDsnLessConnectString("DSN=x;DRIVER={IBM DB2 ODBC DRIVER}"));
  EXPECT_FALSE(IsDsnLessConnectString("FILEDSN=/f.dsn;DRIVER={IBM DB2 ODBC DRIVER}"));
  EXPECT_FALSE(IsDsnLessConnectString("FILEDSN=/f.dsn;DRIVER=x"));
  EXPECT_FALSE(IsDsnLessConnectString("SERVER=h"));
  // An empty DSN names no data source (SQLite's completed string carries one).
  EXPECT_TRUE(IsDsnLessConnectString("DSN=;Database=/tmp/a.db;DRIVER=SQLite3"));
  // DRIVER inside a braced value or a longer key does not count.
  EXPECT_FALSE(IsDsnLessConnectString("APP={DRIVER=x};SERVER=h"));
  EXPECT_FALSE(IsDsnLessConnectString("MYDRIVER=x;SERVER=h"));
  EXPECT_FALSE(IsDsnLessConnectString(static_cast<const char*>(nullptr)));
}

TEST(ConnectStringBuilding, ValuesAreQuotedWhenTheyMustBe) {
  EXPECT_EQ(MakeDriverConnectString("My } Driver"), "DRIVER={My }} Driver}");
  EXPECT_EQ(*GetConnectStringValue(MakeDriverConnectString("a}b;c"), "DRIVER"), "a}b;c");
  // A text that names its driver already is used as it stands; a bare name is always wrapped.
  EXPECT_EQ(MakeDriverConnectString("driver={SQLite3};Database=/d.db"), "driver={SQLite3};Database=/d.db");
  EXPECT_EQ(MakeDriverConnectString("Server=h;Driver=PostgreSQL"), "Server=h;Driver=PostgreSQL");
  EXPECT_EQ(DriverNameConnectString("DRIVER=odd"), "DRIVER={DRIVER=odd}");
  EXPECT_EQ(QuoteConnectStringValue("plain"), "plain");
  EXPECT_EQ(QuoteConnectStringValue("a;b"), "{a;b}");
  EXPECT_EQ(QuoteConnectStringValue(" x"), "{ x}");

  // Setting a value replaces the entry's value only, or appends the entry.
  EXPECT_EQ(SetConnectStringValue("DSN=a;DATABASE={old;x};UID=u", "database", "new;db"),
            "DSN=a;DATABASE={new;db};UID=u");
  EXPECT_EQ(SetConnectStringValue("DSN=a;", "DATABASE", "d"), "DSN=a;DATABASE=d");
  EXPECT_EQ(SetConnectStringValue("DSN=a", "DATABASE", "d"), "DSN=a;DATABASE=d");
  // A name that holds ";" can never add an entry.
  const std::string s = SetConnectStringValue("DSN=a", "DATABASE", "x;PWD=y");
  EXPECT_FALSE(GetConnectStringValue(s, "PWD").has_value());
  EXPECT_EQ(*GetConnectStringValue(s, "DATABASE"), "x;PWD=y");

  EXPECT_EQ(RemoveConnectStringKey("FILEDSN=f;DSN=d;DRIVER=x", "DSN"), "FILEDSN=f;DRIVER=x");
}

TEST(ConnectStringPrefix, OdbcPrefixIsStrippedInAnyCase) {
  EXPECT_EQ(StripOdbcPrefix("ODBC;DSN=a"), "DSN=a");
  EXPECT_EQ(StripOdbcPrefix("odbc;DSN=a"), "DSN=a");
  EXPECT_EQ(StripOdbcPrefix("DSN=a;ODBC;"), "DSN=a;ODBC;");
  EXPECT_EQ(StripOdbcPrefix("ODBC"), "ODBC");
}

// Strings built from random entries (values holding ";", braces, "=" and blanks, quoted the way
// the builders quote them) read back entry for entry, and lose exactly their password entries.
TEST(ConnectStringTokenizer, RandomStringsRoundTripAndLoseOnlyTheirPasswords) {
  const char* keys[] = {"PWD", "Password", "SSLPassword", "DSN", "FILEDSN", "UID", "GUID",
                        "DRIVER", "APP", "Database", "pwd2"};
  const std::string alphabet = "ab;{}= x}";
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::pair<std::string, std::string>> entries;
    const int n = 1 + static_cast<int>(next() % 6);
    std::string s;
    for (int i = 0; i < n; ++i) {
      std::string key = keys[next() % std::size(keys)];
      std::string value;
      const int len = static_cast<int>(next() % 7);
      for (int k = 0; k < len; ++k) value += alphabet[next() % alphabet.size()];
      if (!s.empty()) s += ';';
      s += key + "=" + ConnectStringValueFor(key, value);
      entries.emplace_back(key, value);
    }
    const auto parsed = ParseConnectString(s);
    ASSERT_EQ(parsed.size(), entries.size()) << s;
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(parsed[i].key, entries[i].first) << s;
      EXPECT_EQ(parsed[i].value, entries[i].second) << s;
    }
    const std::string stripped = RemovePasswordEntries(s);
    std::vector<std::pair<std::string, std::string>> kept;
    for (const auto& e : entries) {
      if (!IsPasswordKey(e.first)) kept.push_back(e);
    }
    const auto left = ParseConnectString(stripped);
    ASSERT_EQ(left.size(), kept.size()) << s << " -> " << stripped;
    for (size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(left[i].key, kept[i].first) << s;
      EXPECT_EQ(left[i].value, kept[i].second) << s;
    }
    // Setting a value reads back exactly and touches no other entry.
    const std::string set = SetConnectStringValue(s, "Database", "x;PWD={y}");
    EXPECT_EQ(*GetConnectStringValue(set, "database"), "x;PWD={y}") << set;
    EXPECT_EQ(ParseConnectString(set).size(), entries.size() + (HasConnectStringKey(s, "DATABASE") ? 0 : 1));
  }
}

// A data source name goes to the driver manager unbraced, which it and every driver read as it
// stands; a name that cannot be written so is refused, never braced into another data source.
TEST(ConnectStringDataSourceNames, UnbracedWhereTheDriversReadItElseRefused) {
  struct Case {
    const char* name;
    const char* written;  // null: refused
  } cases[] = {
      {"plain", "DSN=plain"},        {"g3 é}x", "DSN=g3 é}x"}, {"a}}b", "DSN=a}}b"}, {"x}", "DSN=x}"},
      {"a{b", "DSN=a{b"},            {"a=b", "DSN=a=b"},       {"a b", "DSN=a b"},   {"", "DSN="},
      {"a;b", nullptr},              {"{ab}", nullptr},        {"{y", nullptr},      {" lead", nullptr},
      {"trail ", nullptr},           {"tab\t", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string built = DataSourceConnectString(c.name);
    EXPECT_EQ(IsWritableDataSourceName(c.name), c.written != nullptr);
    // Our own tokenizer reads back the name the string was built from.
    EXPECT_EQ(GetDsnFromConnectString(true, built), c.name);
    if (c.written) {
      EXPECT_EQ(built, c.written);
      EXPECT_EQ(UnbraceDataSourceNames(built), built);
      // A braced form, as a user types it or a driver completes it, is written unbraced.
      EXPECT_EQ(UnbraceDataSourceNames("DSN=" + BraceConnectStringValue(c.name) + ";UID=u"),
                std::string(c.written) + ";UID=u");
      EXPECT_EQ(SetConnectStringValue("UID=u;DSN=old", "DSN", c.name), std::string("UID=u;") + c.written);
    } else {
      EXPECT_EQ(built, "DSN=" + BraceConnectStringValue(c.name));
      try {
        UnbraceDataSourceNames("UID=u;" + built);
        ADD_FAILURE() << "not refused";
      } catch (const std::invalid_argument& e) {
        EXPECT_EQ(e.what(), DataSourceNameRefusal(c.name));
      }
    }
  }
  EXPECT_EQ(DataSourceNameRefusal("a;b"),
            "The data source \"a;b\" cannot be connected to: a data source name that holds \";\", begins with \"{\" "
            "or begins or ends with a blank cannot be passed to the ODBC driver manager and its driver as it "
            "stands. Give the data source another name.");
  // Only DSN entries are touched: a file data source, a driver and a braced value that holds a
  // "DSN=" stay as they are.
  for (const char* kept : {"FILEDSN={/x/a;b.dsn}", "DRIVER={SQLite3};Database=/d.db", "APP={DSN={x}};DSN=y"})
    EXPECT_EQ(UnbraceDataSourceNames(kept), kept);
  EXPECT_EQ(UnbraceDataSourceNames("dsn = {a b} ;X=1"), "dsn =a b;X=1");
}
