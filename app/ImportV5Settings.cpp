/*
 * Moves the old version's settings into the new key in two steps: remembered logins are first
 * converted inside the old key, then a fixed series of copies carries values by name and type into
 * the new sections. Called from the menu, it first gathers the values that survive, deletes the
 * new key and puts them back; at start-up it writes over what is there. The copies go through
 * typed readers that yield nothing for a missing or mistyped value, which leaves the target alone.
 * All key changes happen inside one store edit, and the state file is replaced only after that
 * edit has succeeded.
 */
#include "app/ImportV5Settings.h"

#include <dirent.h>
#include <strings.h>

#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

#include "common/ConnectString.h"
#include "common/StringHelpers.h"
#include "platform/fs/AtomicFile.h"

namespace kv::settings {

namespace {

using reg::Key;
using reg::Value;
using reg::ValueType;

// Old texts were read into a buffer of this many bytes, terminator included.
constexpr std::size_t kOldTextBuffer = 2600;

// Decides both which old values are accepted and the type they arrive in: Number stays a dword,
// Text and History become plain strings, Bytes becomes binary whatever it was before.
enum class Kind {
  Number,   // a dword
  Text,     // a text that fits the old buffer (may be empty)
  History,  // a non-empty text of a history list
  Bytes,    // any value, copied byte for byte as bytes
};

// A null key gives null back, so lookups can be passed straight to Copy and its relatives, which
// skip a null source.
Key* Sub(Key* key, const std::string& path) { return key ? key->Find(reg::SplitKeyPath(path)) : nullptr; }

// Accepts a dword and nothing else: a number stored as text counts as absent and is not parsed.
std::optional<uint32_t> ReadNumber(const Key* key, const std::string& name) {
  const Value* v = key ? key->GetValue(name) : nullptr;
  if (!v || v->type != ValueType::Dword) return std::nullopt;
  return v->dword;
}

// Takes plain and expandable strings alike; variables in the latter are not expanded here.
std::optional<std::string> ReadText(const Key* key, const std::string& name) {
  const Value* v = key ? key->GetValue(name) : nullptr;
  if (!v || (v->type != ValueType::String && v->type != ValueType::ExpandString)) return std::nullopt;
  // The terminator counts towards the buffer, so 2599 bytes pass and 2600 do not. A text that is
  // too long, or has a zero byte inside, is refused whole and not cut short.
  if (v->text.size() >= kOldTextBuffer || std::memchr(v->text.data(), '\0', v->text.size())) return std::nullopt;
  return v->text;
}

// Flattens a value of any handled type into the bytes it would have as raw registry data,
// terminators included, so that Copy can store it as binary.
std::optional<std::vector<unsigned char>> ReadBytes(const Key* key, const std::string& name) {
  const Value* v = key ? key->GetValue(name) : nullptr;
  if (!v) return std::nullopt;
  switch (v->type) {
    case ValueType::Binary: return v->bytes;
    case ValueType::Dword: {
      std::vector<unsigned char> b(4);
      // Lowest byte first, whatever the byte order of the machine: 0x12345678 becomes 78 56 34 12.
      for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v->dword >> (8 * i));
      return b;
    }
    case ValueType::String:
    case ValueType::ExpandString: {
      std::vector<unsigned char> b(v->text.begin(), v->text.end());
      // The terminator is part of the data, so "ab" gives three bytes and an empty text gives one.
      b.push_back(0);
      return b;
    }
    // Each string gets its own zero and the list one more: "a" and "b" give the five bytes a, 0,
    // b, 0, 0. An empty list gives a single zero.
    case ValueType::MultiString: {
      std::vector<unsigned char> b;
      for (const std::string& s : v->strings) {
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
      }
      b.push_back(0);
      return b;
    }
  }
  // Reached for a value type without a case above; it is then treated as missing.
  return std::nullopt;
}

// Copies one old value to its new place when it exists with the right type.
void Copy(Key* oldSub, Key& product, Kind kind, const std::string& oldName, const std::string& section,
          const std::string& newName, std::string (*filter)(const std::string&) = nullptr) {
  if (!oldSub) return;
  // Stays empty when the old value is absent or unsuitable. Nothing is written then, the section
  // is not created on its account, and a value already at the target remains.
  std::optional<Value> v;
  switch (kind) {
    case Kind::Number:
      if (auto n = ReadNumber(oldSub, oldName)) v = Value::Dword(*n);
      break;
    case Kind::Text:
    // Both kinds read the same way; they differ in that an empty text is copied for Text but
    // skipped for History. The test looks at the old text, before the filter runs.
    case Kind::History:
      if (auto t = ReadText(oldSub, oldName); t && (kind == Kind::Text || !t->empty()))
        v = Value::String(filter ? filter(*t) : *t);
      break;
    case Kind::Bytes:
      if (auto b = ReadBytes(oldSub, oldName)) v = Value::Binary(std::move(*b));
      break;
  }
  // Creates the section on demand, just before its first value is stored.
  if (v) product.Create(reg::SplitKeyPath(section)).SetValue(newName, std::move(*v));
}

// For values whose name is the same in both versions; the section may still differ.
void CopySame(Key* oldSub, Key& product, Kind kind, std::initializer_list<const char*> names,
              const std::string& section) {
  for (const char* name : names) Copy(oldSub, product, kind, name, section, name);
}

// "<stem>_0" to "<stem>_20", or "<stem>1" to "<stem>16" for the recent lists.
std::vector<std::string> Numbered(const std::string& stem, int first, int last, const char* joint = "_") {
  // Both ends are included, so 0 to 20 gives 21 names and 1 to 16 gives 16. The recent lists pass
  // an empty joint, which makes "File1" where the default would make "File_1".
  std::vector<std::string> names;
  for (int i = first; i <= last; ++i) names.push_back(stem + joint + std::to_string(i));
  return names;
}

// Each entry keeps its number, so gaps in the old list stay gaps: Find_0 and Find_2 arrive under
// those same names.
void CopyHistory(Key* oldSub, Key& product, const std::vector<std::string>& names, const std::string& section,
                 std::string (*filter)(const std::string&) = nullptr) {
  for (const std::string& name : names) Copy(oldSub, product, Kind::History, name, section, name, filter);
}

// At namespace scope the array behind an initializer_list lives as long as the list itself, so
// passing this one around by value is fine.
const std::initializer_list<const char*> kFontNumbers = {"CharSet", "Height", "Italic",
                                                          "PitchAndFamily", "Underline", "Weight"};

// The face name is a text and the rest are numbers, hence separate calls. `extra` names further
// numbers that just some fonts have, such as Bold and Size for the grid.
void CopyFont(Key* oldSub, Key& product, const std::string& section, std::initializer_list<const char*> extra = {}) {
  CopySame(oldSub, product, Kind::Number, kFontNumbers, section);
  CopySame(oldSub, product, Kind::Text, {"FaceName"}, section);
  CopySame(oldSub, product, Kind::Number, extra, section);
}

// Gives RemovePasswordEntries the exact signature that Copy takes as a filter.
std::string WithoutPasswords(const std::string& text) { return RemovePasswordEntries(text); }

// A remembered login keeps no password, in its shown part or its connection string.
std::string LoginWithoutPasswords(const std::string& entry) {
  // The two halves are cleaned separately and the separator is put back unchanged between them, so
  // later code can still split the entry. Without a separator the whole text is cleaned as one.
  std::size_t sep = entry.find(kDsnLessSeparator);
  if (sep == std::string::npos) return RemovePasswordEntries(entry);
  return RemovePasswordEntries(entry.substr(0, sep)) + kDsnLessSeparator +
         RemovePasswordEntries(entry.substr(sep + std::strlen(kDsnLessSeparator)));
}

// A data source entry other than a file DSN keeps its text from its last backslash on.
std::string DataSourceEntry(const std::string& entry) {
  // The upper-case copy serves only the search, which makes it ignore case; what is returned comes
  // from the original text.
  std::string upper = entry;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.find("FILEDSN=") != std::string::npos) return RemovePasswordEntries(entry);
  std::size_t slash = entry.rfind('\\');
  // The backslash itself is kept: "Old\Sales" becomes "\Sales". A text without one is returned
  // whole.
  return slash == std::string::npos ? entry : entry.substr(slash);
}

// The one-time conversion of the old remembered logins, inside the old key, each phase
// marked done in its Configure subkey.
void ConvertV5DsnLessLogins(Key& oldKey) {
  // The phase marks live in Configure. Without that key nothing could record that a phase was
  // done, so neither is run.
  Key* configure = Sub(&oldKey, "Configure");
  if (!configure) return;
  // A missing mark counts as 0, meaning not done yet. This phase builds the second list from the
  // first, and the next phase rewrites that second list, so their order matters.
  if (ReadNumber(configure, "Recent DSN-less LoginsP").value_or(0) == 0) {
    if (Key* first = Sub(&oldKey, "Recent DSN-less Logins")) {
      Key& second = oldKey.Create({"Recent DSN-less Logins1"});
      for (const std::string& name : Numbered("DSNLessLogin", 1, 16, "")) {
        auto text = ReadText(first, name);
        if (!text || text->empty()) continue;
        std::size_t slash = text->rfind('\\');
        std::string t = slash == std::string::npos ? *text : text->substr(slash + 1);
        // What follows the last backslash serves as both shown part and connection string:
        // "X\Sales" becomes "Sales", separator, "Sales".
        second.SetValue(name, Value::String(t + kDsnLessSeparator + t));
      }
    }
    configure->SetValue("Recent DSN-less LoginsP", Value::Dword(1));
  }
  // The mark is essential here, because the conversion swaps the first two shown parts: a second
  // run over "B | A | ..." would turn them back to "A | B | ...".
  if (ReadNumber(configure, "Recent DSN-less LoginsP1").value_or(0) == 0) {
    if (Key* second = Sub(&oldKey, "Recent DSN-less Logins1")) {
      for (const std::string& name : Numbered("DSNLessLogin", 1, 16, "")) {
        auto text = ReadText(second, name);
        if (!text) continue;
        second->SetValue(name, Value::String(ConvertV5DsnLessLoginEntry(*text)));
      }
    }
    // Set even when there was no list to convert, so a list that appears later is not converted.
    configure->SetValue("Recent DSN-less LoginsP1", Value::Dword(1));
  }
}

// A value of this version kept across an import from the menu.
struct Kept {
  std::string section, name;
  // An owned copy, since the key it was read from is deleted before it is written back.
  Value value;
};

// Takes the values directly in the section, with whatever names and types they have; subkeys are
// not followed. A missing section adds nothing.
void KeepWhole(const Key* product, const std::string& section, std::vector<Kept>& kept) {
  const Key* key = product ? product->Find(reg::SplitKeyPath(section)) : nullptr;
  if (!key) return;
  for (const auto& [name, value] : key->values) kept.push_back({section, name, value});
}

// Adds every listed number even when the product key or the value is missing or is no dword, using
// the fallback given beside the name. After a menu import these values therefore all exist.
void KeepNumbers(const Key* product, const std::string& section,
                 std::initializer_list<std::pair<const char*, uint32_t>> numbers, std::vector<Kept>& kept) {
  const Key* key = product ? product->Find(reg::SplitKeyPath(section)) : nullptr;
  for (const auto& [name, fallback] : numbers)
    kept.push_back({section, name, Value::Dword(ReadNumber(key, name).value_or(fallback))});
}

// Like KeepNumbers, with an empty text as the fallback. An expandable string also ends up as that
// fallback.
void KeepTexts(const Key* product, const std::string& section, std::initializer_list<const char*> names,
               std::vector<Kept>& kept) {
  const Key* key = product ? product->Find(reg::SplitKeyPath(section)) : nullptr;
  for (const char* name : names) {
    const Value* v = key ? key->GetValue(name) : nullptr;
    std::string text = v && v->type == ValueType::String ? v->text : std::string();
    kept.push_back({section, name, Value::String(text)});
  }
}

// Must run before the product key is deleted. A null `product` is allowed and yields the fallback
// numbers and empty texts alone. A setting that MapOldValues does not fill from the old key needs
// an entry here to outlive a menu import.
std::vector<Kept> KeptValues(const Key* product) {
  std::vector<Kept> kept;
  KeepWhole(product, "General\\Files with Connections\\Filters", kept);
  KeepNumbers(product, "General\\Files with Connections",
              {{"Show Options", 0}, {"LA FN", 1}, {"LA File Contents", 0}, {"LA Conns", 1}, {"LA CS", 0},
               {"Match Case", 0}, {"Match Whole Word Only", 0}, {"Filtered", 0}, {"Apply FS at Startup", 0}},
              kept);
  KeepNumbers(product, "Options\\Environment\\Connections", {{"Display OC in CM", 0}, {"Display Disconnect Prompt", 1}},
              kept);
  KeepNumbers(product, "Options\\Environment\\Find and Replace",
              {{"Populate Find What", 1}, {"Close Find Dialog", 0}, {"Display Info Messages", 1}}, kept);
  KeepNumbers(product, "Options\\Environment\\Other", {{"Explorer Theme", 1}}, kept);
  KeepNumbers(product, "Options\\New Connections\\Transactions", {{"Isolation Level", 0}}, kept);
  KeepNumbers(product, "Options\\Object Explorer\\Find", {{"Include Columns and Parameters", 0}}, kept);
  KeepNumbers(product, "Settings", {{"IE Save Current Settings", 1}}, kept);
  KeepTexts(product, "Settings", {"IE Settings Initial Dir", "IE Current Settings Location"}, kept);
  // The grid's find history, closed up from Find_0.
  const std::string gridFind = "Options\\Results\\Grid\\Find";
  const Key* find = product ? product->Find(reg::SplitKeyPath(gridFind)) : nullptr;
  // Counts only the entries that are kept, so Find_0, Find_3 and Find_7 come back as Find_0,
  // Find_1 and Find_2.
  int next = 0;
  for (const std::string& name : Numbered("Find", 0, 20)) {
    const Value* v = find ? find->GetValue(name) : nullptr;
    if (v && v->type == ValueType::String && !v->text.empty())
      kept.push_back({gridFind, "Find_" + std::to_string(next++), *v});
  }
  KeepNumbers(product, gridFind, {{"Match Entire Cell Contents", 0}, {"Match Case", 0}, {"Search by Rows", 1}}, kept);
  KeepNumbers(product, "Options\\Results\\Grid",
              {{"Auto Adjust Col Width", 0}, {"Check Memory Usage", 1}, {"Size Cols to Fit", 1}}, kept);
  KeepWhole(product, "General\\Folder Locations", kept);
  return kept;
}

// Expects ConvertV5DsnLessLogins to have run on `old` already. Sections missing from the old key
// are null here and their copies do nothing. Names are matched as stored, so their spelling on
// either side is part of the data format and must not be tidied.
void MapOldValues(Key& old, Key& product, bool atStartup) {
  Key* configure = Sub(&old, "Configure");
  const std::string startup = "Customize\\Application Startup";
  Copy(configure, product, Kind::Text, "Startup DSN-less String", startup, "Startup \"DSN-less\" String",
       &WithoutPasswords);
  if (configure) {
    // Written whenever Configure exists, with 0 for a missing number. Old 1 becomes 3 and old 2
    // becomes 1, while other numbers pass unchanged. The `else` ties both tests to the old number;
    // as separate tests in the reverse order, 2 would become 1 and then 3.
    uint32_t item = ReadNumber(configure, "Startup").value_or(0);
    if (item == 1) item = 3;
    else if (item == 2) item = 1;
    product.Create(reg::SplitKeyPath(startup)).SetValue("Startup Item", Value::Dword(item));
  }

  Key* fif = Sub(&old, "Find In Files");
  CopySame(fif, product, Kind::Number,
           {"File Names Only", "Look In Sub Folders", "Match Case", "Match Whole Word Only", "Skip Binary Files"},
           "Find In Files");
  // These three lists have the same path below both keys, so one string serves as source and
  // target.
  for (const char* list : {"Files Of Type", "Find In Folder", "Find What"}) {
    std::string path = std::string("Find In Files\\") + list;
    CopyHistory(Sub(&old, path), product, Numbered("Find", 0, 20), path);
  }

  Key* general = Sub(&old, "General");
  Copy(general, product, Kind::Text, "File Open Initial Dir", "General", "File Open Initial Dir");
  Copy(general, product, Kind::Number, "ResultsInTextWarning", "General", "Results In Text Warning");
  // Copied as bytes, so it arrives as binary even if it was stored as text or as a number.
  Copy(general, product, Kind::Bytes, "SQLURLs", "General", "SQLURLs");

  Key* generalFind = Sub(&old, "General\\Find");
  CopySame(generalFind, product, Kind::Number, {"Direction", "Match Case", "Match Whole Word Only"}, "General\\Find");
  CopyHistory(generalFind, product, Numbered("Find", 0, 20), "General\\Find");
  CopyHistory(generalFind, product, Numbered("Replace", 0, 20), "General\\Find");

  Copy(Sub(&old, "Grid"), product, Kind::Number, "View contents", "Grid", "Wrap contents");
  Key* exportOptions = Sub(&old, "Grid\\Export Options");
  CopySame(exportOptions, product, Kind::Number, {"ColumnNames", "ExportToExcel"}, "Grid\\Export Options");
  CopySame(exportOptions, product, Kind::Text, {"DelimiterList", "Format", "InitialDir"}, "Grid\\Export Options");

  Key* filters = Sub(&old, "Schema\\Filter Strings");
  CopyHistory(filters, product, Numbered("Name_Filter_String", 0, 20), "Object Explorer\\Filter Strings");
  CopyHistory(filters, product, Numbered("Schema_Filter_String", 0, 20), "Object Explorer\\Filter Strings");

  // The old Configure key is spread over several new sections, which is why it is looked up once
  // at the top and used again further down.
  Copy(configure, product, Kind::Number, "Default Editor", "Options\\Editor", "Default Editor");
  CopySame(Sub(&old, "Query"), product, Kind::Number, {"Max Undo Limit", "Save Tabs As Spaces", "Tab Size", "WrapWord"},
           "Options\\Editor");
  CopyFont(Sub(&old, "Query\\Font"), product, "Options\\Editor\\Font");

  Copy(configure, product, Kind::Number, "Auto Commit", "Options\\New Connections\\Transactions", "Auto Commit");
  Copy(configure, product, Kind::Text, "Batch Separator", "Options\\New Connections", "Batch Separator");
  Copy(configure, product, Kind::Number, "Display DBMS Ver", "Options\\New Connections", "Display DBMS Name Version");
  CopySame(configure, product, Kind::Number, {"Do Not Exec Continuosly", "Use QI"}, "Options\\New Connections");
  Copy(configure, product, Kind::Number, "LoginTimeOut", "Options\\New Connections", "Login Time-Out");

  CopySame(Sub(&old, "Schema"), product, Kind::Number,
           {"Expand All", "Hide", "Include Col Names in SQL", "Include Schema and TN when Copy Cols", "Show Lines",
            "Col Perm All Users", "Table Perm All Users"},
           "Options\\Object Explorer");
  Key* schemaFind = Sub(&old, "Schema\\Find");
  CopyHistory(schemaFind, product, Numbered("Find", 0, 20), "Options\\Object Explorer\\Find");
  CopySame(schemaFind, product, Kind::Number, {"Match Case", "Match Whole Word Only"}, "Options\\Object Explorer\\Find");
  CopyFont(Sub(&old, "Schema\\Font"), product, "Options\\Object Explorer\\Font");

  Copy(configure, product, Kind::Number, "Beep", "Options\\Results\\General", "Beep");
  Copy(configure, product, Kind::Number, "MsAccuracy", "Options\\Results\\General", "Ms Accuracy");
  Copy(configure, product, Kind::Number, "Trim trailing WSC", "Options\\Results\\General", "Trim Trailing WSC");

  // The old Result key feeds two new sections: the column choices go to the grid and the tab and
  // wrap settings to the text view. The grid's font comes from the old Grid key instead.
  Key* result = Sub(&old, "Result");
  Copy(result, product, Kind::Number, "Select column", "Options\\Results\\Grid", "Select Column");
  Copy(result, product, Kind::Number, "Sort column", "Options\\Results\\Grid", "Sort Column");
  CopyFont(Sub(&old, "Grid\\Font"), product, "Options\\Results\\Grid\\Font", {"Bold", "Size"});
  CopySame(result, product, Kind::Number, {"Save Tabs As Spaces", "Tab Size", "WrapWord"}, "Options\\Results\\Text");
  CopyFont(Sub(&old, "Result\\Font"), product, "Options\\Results\\Text\\Font");

  Copy(Sub(&old, "Workspace"), product, Kind::Number, "Max Items in Recnetly Used Lists", "Recently Used Lists",
       "Max Items");
  CopyHistory(Sub(&old, "Recent File List"), product, Numbered("File", 1, 16, ""),
              "Recently Used Lists\\Recent File List");
  CopyHistory(Sub(&old, "Recent Data Sources"), product, Numbered("DataSourceN", 1, 16, ""),
              "Recently Used Lists\\Recent Data Sources", &DataSourceEntry);
  // Reads the second login list, which the conversion fills. The filter is still needed here: with
  // the phases marked done on an earlier run, the entries have not passed through the conversion
  // this time.
  CopyHistory(Sub(&old, "Recent DSN-less Logins1"), product, Numbered("DSNLessLogin", 1, 16, ""),
              "Recently Used Lists\\Recent \"DSN-less\" Logins", &LoginWithoutPasswords);

  Key* settings = Sub(&old, "Settings");
  Copy(settings, product, Kind::Number, "PreviewPages", "Settings", "PreviewPages");
  if (atStartup) Copy(settings, product, Kind::Text, "WindowPos", "Settings", "WindowPos");
}

}  // namespace

// `place.store` is null by default and must be set by the caller before this or ImportV5Settings
// is called.
bool HasV5Settings(const V5ImportPlace& place) { return place.store->KeyExists(place.oldKey); }

std::string DefaultV5InstallFolder() { return "/opt/Marlowen/KVODBC50"; }

bool IsV5InstallFolder(const std::string& folder) {
  // A folder that is missing or cannot be opened counts as not being the install folder.
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  bool found = false;
  while (dirent* entry = ::readdir(dir))
    if (::strcasecmp(entry->d_name, kV5ProgramFile) == 0) found = true;
  ::closedir(dir);
  return found;
}

// For example, "Srv | Db | User" with a connection string becomes "Db | Srv | ..." followed by the
// separator and that string. The third part is dropped and literal dots take its place.
std::string ConvertV5DsnLessLoginEntry(const std::string& entry) {
  std::size_t sep = entry.find(kDsnLessSeparator);
  // Without a separator `sep` is npos, and substr then returns the whole entry.
  std::string display = entry.substr(0, sep);
  std::string connect = sep == std::string::npos ? std::string() : entry.substr(sep + std::strlen(kDsnLessSeparator));
  // An old login without a connection part of its own connects with its whole text, as the old
  // version did with it: an entry without one would open with nothing to connect to.
  if (Trim(connect).empty()) connect = display;
  // Comes after the fallback, so a connection string taken from the shown text is cleaned as well.
  connect = RemovePasswordEntries(connect);
  std::size_t first = display.find(" | ");
  // The guard matters because npos + 3 wraps round to 2, which would start a search near the
  // beginning of the text.
  std::size_t second = first == std::string::npos ? first : display.find(" | ", first + 3);
  // A shown part without both " | " is kept as it is shown.
  if (second == std::string::npos) return RemovePasswordEntries(display) + kDsnLessSeparator + connect;
  std::string a = Trim(display.substr(0, first));
  // The 3 is the length of " | ". In "Srv | Db | User" the marks are at 3 and 8, so the middle
  // part starts at 6 and is 2 long.
  std::string b = Trim(display.substr(first + 3, second - first - 3));
  return b + " | " + a + " | " + "..." + kDsnLessSeparator + connect;
}

bool ImportV5Settings(const V5ImportPlace& place, bool atStartup, const std::string& installFolder,
                      std::string& message, std::string& error) {
  message.clear();
  error.clear();
  const std::vector<std::string> oldParts = reg::SplitKeyPath(place.oldKey);
  const std::vector<std::string> newParts = reg::SplitKeyPath(place.newKey);
  bool ok = place.store->Edit(
      [&](Key& root) {
        // Null when there are no old settings; both the conversion and the mapping are then
        // skipped.
        Key* old = root.Find(oldParts);
        if (old) ConvertV5DsnLessLogins(*old);
        if (!atStartup) {
          // The values are copied out before the deletion and written back after it. None of them
          // shares a section and name with what MapOldValues writes, so the mapping below leaves
          // them as they are.
          std::vector<Kept> kept = KeptValues(root.Find(newParts));
          // Dropping the last part gives the parent that the product key is deleted from, so
          // `newParts` must not be empty.
          std::vector<std::string> maker(newParts.begin(), newParts.end() - 1);
          if (Key* parent = root.Find(maker)) parent->DeleteSubkey(newParts.back());
          Key& product = root.Create(newParts);
          for (Kept& k : kept) product.Create(reg::SplitKeyPath(k.section)).SetValue(k.name, std::move(k.value));
        }
        // Looked up afresh, since keys may have been deleted and created since the first lookup.
        old = root.Find(oldParts);
        if (old) MapOldValues(*old, root.Create(newParts), atStartup);
        return true;
      },
      &error);
  if (!ok) {
    if (error.empty()) error = "An unknown error has occurred.";
    return false;
  }
  // The old state file, when there is one, replaces this version's.
  std::string folder = installFolder;
  // back() needs a non-empty string, so an empty folder is tested first and gets no slash.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::string oldState;
  bool missing = false;
  // A missing file is normal and leaves `message` empty; a file that exists but cannot be read is
  // reported.
  if (fs::ReadWholeFile(folder + "ooefs.txt", oldState, nullptr, &missing)) {
    std::string writeError;
    // Held until the write has finished, at the end of this block.
    fs::FileLock stateLock(place.stateFile);
    if (!fs::WriteFileAtomically(place.stateFile, oldState, 0600, &writeError))
      message = writeError.empty() ? "An unknown error has occurred." : writeError;
  } else if (!missing) {
    message = "'" + folder + "ooefs.txt'\nThe file could not be read.";
  }
  // Trouble with the state file shows in `message` alone: the settings are already stored by now.
  return true;
}

}  // namespace kv::settings
