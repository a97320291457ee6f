#pragma once
// A typed store of keys and values in the manner of the Windows registry, kept in a text
// file. Keys are paths of names separated by "\" (e.g.
// "Software\Marlowen\Korvane (using ODBC) 6.1\Options\Editor"); names of keys and values
// compare without regard to ASCII case and keep the case they were created with. Values
// are texts, expandable texts, numbers (32 bits), bytes or lists of texts.
//
// Every change is a locked read-modify-write of the whole file: the store takes an
// exclusive flock on "<file>.lock", reloads the file when another process replaced it,
// applies the change and writes the file atomically (mode 0600). So two processes that
// change different values both keep their change, and no reader ever sees a half-written
// file. Reads reload the file when it changed on disk. All members are thread-safe.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kv::reg {

// The numbers are those of the registry types, which the settings file records.
enum class ValueType : uint32_t {
  String = 1,        // REG_SZ
  ExpandString = 2,  // REG_EXPAND_SZ
  Binary = 3,        // REG_BINARY
  Dword = 4,         // REG_DWORD
  MultiString = 7,   // REG_MULTI_SZ
};

struct Value {
  ValueType type = ValueType::String;
  std::string text;                  // String, ExpandString
  uint32_t dword = 0;                // Dword
  std::vector<unsigned char> bytes;  // Binary
  std::vector<std::string> strings;  // MultiString

  static Value String(std::string s);
  static Value ExpandString(std::string s);
  static Value Dword(uint32_t v);
  static Value Binary(std::vector<unsigned char> b);
  static Value MultiString(std::vector<std::string> list);

  bool operator==(const Value& o) const;
};

// Keys nest at most this deep (as in the registry): deeper paths are refused, so that no
// file, however damaged, makes the tree deeper than the stack can walk.
inline constexpr std::size_t kMaxKeyDepth = 512;

// One key of the tree: its values in the order they were first written and its subkeys
// ordered by name without regard to case. Values change through SetValue and DeleteValue,
// which keep the index by name that makes a key of many values quick to fill and read.
struct Key {
  std::string name;
  std::vector<std::pair<std::string, Value>> values;
  std::map<std::string, std::unique_ptr<Key>> subkeys;  // by folded name

  Key() = default;
  Key(const Key& o);
  Key& operator=(const Key& o);
  Key(Key&&) = default;
  Key& operator=(Key&&) = default;
  ~Key();

  Key* Find(const std::vector<std::string>& path);
  const Key* Find(const std::vector<std::string>& path) const;
  Key& Create(const std::vector<std::string>& path);
  const Value* GetValue(const std::string& name) const;
  void SetValue(const std::string& name, Value v);
  bool DeleteValue(const std::string& name);
  bool DeleteSubkey(const std::string& name);  // with everything below it

 private:
  void Reindex() const;
  mutable std::map<std::string, std::size_t> index_;  // folded value name -> position in `values`
};

// Splits a key path at "\" (empty parts are dropped, so "\A\\B\" is "A\B").
std::vector<std::string> SplitKeyPath(const std::string& path);
std::string JoinKeyPath(const std::vector<std::string>& parts);
// ASCII lower case: the form in which names are compared.
std::string FoldName(const std::string& name);

// The text form of the file. Parse never fails: lines it cannot read are skipped and
// counted in `damagedLines`.
std::string SerializeTree(const Key& root);
Key ParseTree(const std::string& text, int* damagedLines = nullptr);

class RegistryStore {
 public:
  explicit RegistryStore(std::string filePath);
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  // The two stores of the user: HKEY_CURRENT_USER ($XDG_CONFIG_HOME/Marlowen/user.reg)
  // and HKEY_CLASSES_ROOT ($XDG_DATA_HOME/Marlowen/classes.reg), placed at first use.
  static RegistryStore& CurrentUser();
  static RegistryStore& ClassesRoot();

  const std::string& FilePath() const { return path_; }

  // --- reading
  bool KeyExists(const std::string& key) const;
  std::optional<Value> GetValue(const std::string& key, const std::string& name) const;
  // Names of the key's values in index order; of its direct subkeys in name order.
  // Empty when the key does not exist.
  std::vector<std::string> ValueNames(const std::string& key) const;
  std::vector<std::string> SubkeyNames(const std::string& key) const;
  // Every subkey at every depth below `key`, as paths relative to it, sorted.
  std::vector<std::string> AllSubkeyPaths(const std::string& key) const;
  // A copy of the key and everything below it (nullopt when missing).
  std::optional<Key> Snapshot(const std::string& key) const;

  // --- changing: each is one locked, atomic rewrite of the file. On failure nothing
  // changes and `error` (when given) receives a readable text.
  bool CreateKey(const std::string& key, std::string* error = nullptr);
  bool SetValue(const std::string& key, const std::string& name, const Value& value,
                std::string* error = nullptr);
  // Deleting what does not exist succeeds.
  bool DeleteValue(const std::string& key, const std::string& name, std::string* error = nullptr);
  bool DeleteTree(const std::string& key, std::string* error = nullptr);
  // Several changes in one rewrite: `edit` gets the root of the freshly loaded tree and
  // returns false to abandon the change (nothing is written then).
  bool Edit(const std::function<bool(Key& root)>& edit, std::string* error = nullptr);

 private:
  struct FileId {
    unsigned long long dev = 0, ino = 0, size = 0;
    long long mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
    bool exists = false;
    bool operator==(const FileId&) const = default;
  };
  FileId StatFile() const;
  void RefreshLocked() const;  // reload when the file changed; mutex_ held

  std::string path_;
  mutable std::mutex mutex_;
  mutable Key root_;
  mutable FileId loaded_;
  mutable bool everLoaded_ = false;
  mutable int damagedLines_ = 0;
  mutable std::string loadError_;
};

}  // namespace kv::reg
