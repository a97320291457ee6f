// The component runtime: GUIDs, BSTRs, per-thread error information and registration
// scripts on the classes store of the test's private home.
#include <gtest/gtest.h>

#include <thread>

#include "platform/com/ComPtr.h"
#include "platform/com/Registrar.h"
#include "platform/registry/RegistryStore.h"

using namespace kv::com;

// Exercises the component runtime through its public functions, comparing results with literal
// values. The GUID and string tests work on local values only, while the error test uses the
// calling thread's error slot and the registrar test writes to the classes store. In those two the
// order of statements matters: reading the error empties the slot, and unregistration is checked
// against the keys that the earlier registration and the seeded values left behind.
TEST(ComRuntime, GuidsAreReadInEitherCaseAndWrittenInUpperCase) {
  GUID g;
  ASSERT_TRUE(ParseGuid("{20d2d77f-d898-4203-a136-0f9bb2b428b4}", g));
  EXPECT_EQ(StringFromGUID(g), "{20D2D77F-D898-4203-A136-0F9BB2B428B4}");
  EXPECT_EQ(g, MakeGuid("{20D2D77F-D898-4203-A136-0F9BB2B428B4}"));
  EXPECT_EQ(g.Data1, 0x20D2D77Fu);
  EXPECT_EQ(g.Data4[7], 0xB4);
  EXPECT_EQ(StringFromGUID(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");

  // Each entry breaks one rule: empty text, no braces, a digit short, a blank before the closing
  // brace, "+" for a hyphen, a non-hex "G", and a hyphen moved one place while the total length
  // stays right.
  for (const char* bad : {"", "20D2D77F-D898-4203-A136-0F9BB2B428B4", "{20D2D77F-D898-4203-A136-0F9BB2B428B}",
                          "{20D2D77F-D898-4203-A136-0F9BB2B428B4 }", "{20D2D77F+D898-4203-A136-0F9BB2B428B4}",
                          "{20D2D77G-D898-4203-A136-0F9BB2B428B4}", "{20D2D77F-D898-4203-A1360-F9BB2B428B4}"}) {
    // Starting from a non-null GUID makes a partial write or a reset to zero visible after the
    // failed parse.
    GUID out = IID_IDispatch;
    EXPECT_FALSE(ParseGuid(bad, out)) << bad;
    EXPECT_EQ(out, IID_IDispatch) << "left untouched: " << bad;
    CLSID clsid;
    EXPECT_EQ(CLSIDFromString(bad, &clsid), CO_E_CLASSSTRING) << bad;
  }
}

TEST(ComRuntime, BstrsCarryUtf16WithTheirLength) {
  Bstr s("Größe \xF0\x9F\x98\x80;");  // a character outside the basic plane takes two units
  ASSERT_NE(s.Get(), nullptr);
  // Six units for "Größe " (indexes 0 to 5), two for the surrogate pair (6 and 7) and one for ";"
  // (8) make 9, so the terminator sits at index 9, outside the length.
  EXPECT_EQ(SysStringLen(s.Get()), 9u);
  EXPECT_EQ(s.Get()[6], 0xD83D);
  EXPECT_EQ(s.Get()[9], u'\0');
  EXPECT_EQ(s.Utf8(), "Größe \xF0\x9F\x98\x80;");

  // An empty string is a string; null is the empty string too.
  Bstr empty("");
  ASSERT_NE(empty.Get(), nullptr);
  EXPECT_EQ(SysStringLen(empty.Get()), 0u);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(Utf8FromBstr(nullptr), "");
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  SysFreeString(nullptr);

  // The length counts what was given, an embedded NUL included.
  const char16_t withNul[] = {u'a', u'\0', u'b'};
  BSTR b = SysAllocStringLen(withNul, 3);
  EXPECT_EQ(SysStringLen(b), 3u);
  EXPECT_EQ(b[2], u'b');
  SysFreeString(b);

  // Broken UTF-8 and lone surrogates read as the replacement character.
  EXPECT_EQ(Utf16FromUtf8("a\xFF" "b\xC3"), u"a\uFFFDb\uFFFD");
  // These three bytes would encode the surrogate U+D800, which UTF-8 forbids; each byte is
  // replaced separately, giving three replacement characters rather than one.
  EXPECT_EQ(Utf16FromUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(Utf8FromUtf16(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

TEST(ComRuntime, ErrorInformationBelongsToItsThreadAndIsTakenOnce) {
  ASSERT_EQ(SetErrorInfoText("Drvinfo.Source", "It failed: \xC3\xA9"), S_OK);

  std::thread other([] {
    IErrorInfo* info = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
    EXPECT_EQ(info, nullptr);
  });
  // Joining first ensures the other thread's look has finished, so the read below also shows that
  // it did not consume this thread's error.
  other.join();

  ComPtr<IErrorInfo> info;
  ASSERT_EQ(GetErrorInfo(0, info.Out()), S_OK);
  Bstr source;
  Bstr description;
  // Seeded with a non-null value so that the later comparison with GUID_NULL proves GetGUID wrote
  // to it.
  GUID guid = IID_IDispatch;
  EXPECT_EQ(info->GetSource(source.Out()), S_OK);
  EXPECT_EQ(info->GetDescription(description.Out()), S_OK);
  EXPECT_EQ(info->GetGUID(&guid), S_OK);
  EXPECT_EQ(source.Utf8(), "Drvinfo.Source");
  EXPECT_EQ(description.Utf8(), "It failed: \xC3\xA9");
  EXPECT_EQ(guid, GUID_NULL);
  ComPtr<ICreateErrorInfo> create;
  EXPECT_EQ(info.As(IID_ICreateErrorInfo, create), S_OK);
  EXPECT_EQ(info.As(IID_IDispatch, create), E_NOINTERFACE);

  IErrorInfo* again = nullptr;
  EXPECT_EQ(GetErrorInfo(0, &again), S_FALSE);

  // A new one replaces the old; null clears.
  SetErrorInfoText("a", "first");
  SetErrorInfoText("b", "second");
  ASSERT_EQ(GetErrorInfo(0, info.Out()), S_OK);
  EXPECT_EQ(info->GetSource(source.Out()), S_OK);
  EXPECT_EQ(source.Utf8(), "b");
  // The slot was emptied by the read above, so it is filled again to give the null call something
  // to clear.
  SetErrorInfoText("c", "third");
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(GetErrorInfo(0, info.Out()), S_FALSE);
}

namespace {

std::string Default(const std::string& key) {
  auto v = kv::reg::RegistryStore::ClassesRoot().GetValue(key, "");
  return v ? v->text : "<none>";
}

}  // namespace

TEST(ComRegistrar, RegistrationAndUnregistrationFollowTheKeyFlags) {
  auto& store = kv::reg::RegistryStore::ClassesRoot();
  // Left by an older registration, and another component's key below a shared one.
  ASSERT_TRUE(store.SetValue("Test.Root\\Forced\\Stale", "", kv::reg::Value::String("old")));
  ASSERT_TRUE(store.SetValue("Test.Root\\Shared\\Other", "", kv::reg::Value::String("theirs")));

  // Parents come before their subkeys. A nullopt default gives the key no default value of its
  // own, and the flags decide what happens to existing content and on removal.
  const RegScript script{
      {"Test.Root", RegKeyFlag::NoRemove, std::nullopt, {}},
      {"Test.Root\\%NAME%", RegKeyFlag::Plain, "Class of %NAME%", {{"Where", "%MODULE%"}}},
      {"Test.Root\\%NAME%\\Sub", RegKeyFlag::Plain, "%UNKNOWN%", {}},
      {"Test.Root\\Forced", RegKeyFlag::ForceRemove, "fresh", {}},
      {"Test.Root\\Shared", RegKeyFlag::Plain, std::nullopt, {{"Mine", "1"}}},
  };
  const RegReplacements replacements{{"NAME", "Widget"}, {"MODULE", "/opt/p/w.so"}};

  ASSERT_EQ(RegistrarRun(script, true, replacements), S_OK);
  EXPECT_EQ(Default("Test.Root\\Widget"), "Class of Widget");
  EXPECT_EQ(store.GetValue("Test.Root\\Widget", "Where")->text, "/opt/p/w.so");
  // A placeholder with no entry in the replacements is written literally, and registration still
  // succeeds.
  EXPECT_EQ(Default("Test.Root\\Widget\\Sub"), "%UNKNOWN%");
  EXPECT_EQ(Default("Test.Root\\Forced"), "fresh");
  // ForceRemove clears the existing subtree before writing, so the seeded subkey is gone while
  // "fresh" is present.
  EXPECT_FALSE(store.KeyExists("Test.Root\\Forced\\Stale"));
  EXPECT_EQ(store.GetValue("Test.Root\\Shared", "Mine")->text, "1");
  EXPECT_EQ(Default("Test.Root\\Shared\\Other"), "theirs");

  // Registering twice leaves the same keys.
  const auto once = store.AllSubkeyPaths("Test.Root");
  ASSERT_EQ(RegistrarRun(script, true, replacements), S_OK);
  EXPECT_EQ(store.AllSubkeyPaths("Test.Root"), once);

  // The same script and replacements are passed again, since %NAME% must expand to "Widget" for
  // the right key to be removed.
  ASSERT_EQ(RegistrarRun(script, false, replacements), S_OK);
  EXPECT_TRUE(store.KeyExists("Test.Root"));
  EXPECT_FALSE(store.KeyExists("Test.Root\\Widget"));
  EXPECT_FALSE(store.KeyExists("Test.Root\\Forced"));
  // The shared key keeps the other component's subkey and loses only this script's value.
  EXPECT_EQ(Default("Test.Root\\Shared\\Other"), "theirs");
  EXPECT_FALSE(store.GetValue("Test.Root\\Shared", "Mine").has_value());
  // Paths are relative to the key asked about, so the complete list also proves that Widget's
  // subkey was removed with it.
  EXPECT_EQ(store.AllSubkeyPaths("Test.Root"), (std::vector<std::string>{"Shared", "Shared\\Other"}));
}
