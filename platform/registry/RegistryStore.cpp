/*
 * Keeps a tree of keys and values in memory as a mirror of one file. Reads take the mutex, let
 * RefreshLocked reload the tree when the file's identity differs from the one last loaded, then
 * look up the key and hand out copies. The single changes are small callbacks given to Edit, which
 * reloads under a file lock, changes a copy of the tree, writes it out and only then adopts it.
 * The mutex is not recursive, so a callback run by Edit must not call the same store.
 */
#include "platform/registry/RegistryStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/fs/AtomicFile.h"
#include "platform/paths/UserFolders.h"

namespace kv::reg {

// ---------------------------------------------------------------- values

Value Value::String(std::string s) {
  Value v;
  v.type = ValueType::String;
  v.text = std::move(s);
  return v;
}
Value Value::ExpandString(std::string s) {
  Value v;
  v.type = ValueType::ExpandString;
  v.text = std::move(s);
  return v;
}
Value Value::Dword(uint32_t n) {
  Value v;
  v.type = ValueType::Dword;
  v.dword = n;
  return v;
}
Value Value::Binary(std::vector<unsigned char> b) {
  Value v;
  v.type = ValueType::Binary;
  v.bytes = std::move(b);
  return v;
}
Value Value::MultiString(std::vector<std::string> list) {
  Value v;
  v.type = ValueType::MultiString;
  v.strings = std::move(list);
  return v;
}

// Compares just the field that belongs to the type, so leftovers in the other fields do not
// matter. The type counts too: String("a") and ExpandString("a") are unequal.
bool Value::operator==(const Value& o) const {
  if (type != o.type) return false;
  switch (type) {
    case ValueType::String:
    case ValueType::ExpandString: return text == o.text;
    case ValueType::Dword: return dword == o.dword;
    case ValueType::Binary: return bytes == o.bytes;
    case ValueType::MultiString: return strings == o.strings;
  }
  return false;
}

// ---------------------------------------------------------------- names and keys

std::string FoldName(const std::string& name) {
  std::string f = name;
  for (char& c : f)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return f;
}

std::vector<std::string> SplitKeyPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t p = 0;
  // p moves past each separator, and past the end after the last part: for "Options\Editor" (14
  // characters) it goes 0, 8, 15.
  while (p <= path.size()) {
    size_t q = path.find('\\', p);
    if (q == std::string::npos) q = path.size();
    if (q > p) parts.push_back(path.substr(p, q - p));
    p = q + 1;
  }
  return parts;
}

std::string JoinKeyPath(const std::vector<std::string>& parts) {
  std::string s;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) s += '\\';
    s += parts[i];
  }
  return s;
}

// Subkeys are owned through unique_ptr, so each is cloned recursively. The index can be copied as
// it is, because it holds positions, not pointers.
Key::Key(const Key& o) : name(o.name), values(o.values), index_(o.index_) {
  for (const auto& [f, k] : o.subkeys) subkeys.emplace(f, std::make_unique<Key>(*k));
}

Key& Key::operator=(const Key& o) {
  if (this != &o) {
    // The full copy is made before anything here is released, so `o` may be a key below this one,
    // which would otherwise be destroyed while it is being read.
    Key copy(o);
    *this = std::move(copy);
  }
  return *this;
}

Key::~Key() = default;

// If two entries fold to the same name, emplace keeps the position of the first. Const lookups may
// rebuild the index, so even concurrent reads of one Key need a lock outside it; the store's mutex
// serves for its own tree.
void Key::Reindex() const {
  index_.clear();
  for (std::size_t i = 0; i < values.size(); ++i) index_.emplace(FoldName(values[i].first), i);
}

Key* Key::Find(const std::vector<std::string>& path) {
  Key* k = this;
  for (const auto& part : path) {
    auto it = k->subkeys.find(FoldName(part));
    if (it == k->subkeys.end()) return nullptr;
    k = it->second.get();
  }
  return k;
}

const Key* Key::Find(const std::vector<std::string>& path) const {
  return const_cast<Key*>(this)->Find(path);
}

Key& Key::Create(const std::vector<std::string>& path) {
  Key* k = this;
  for (const auto& part : path) {
    // A new name gets an empty slot, filled at once below. An existing key keeps its spelling:
    // asking for "options" where "Options" exists returns the latter.
    auto& slot = k->subkeys[FoldName(part)];
    if (!slot) {
      slot = std::make_unique<Key>();
      slot->name = part;
    }
    k = slot.get();
  }
  return *k;
}

const Value* Key::GetValue(const std::string& n) const {
  if (index_.size() != values.size()) Reindex();
  auto it = index_.find(FoldName(n));
  return it == index_.end() ? nullptr : &values[it->second].second;
}

void Key::SetValue(const std::string& n, Value v) {
  if (index_.size() != values.size()) Reindex();
  // The position offered is the one a new value gets at the end. For a known name emplace changes
  // nothing, and the value is replaced in place, keeping its order and first spelling.
  auto [it, added] = index_.emplace(FoldName(n), values.size());
  if (!added) {
    values[it->second].second = std::move(v);
    return;
  }
  values.emplace_back(n, std::move(v));
}

bool Key::DeleteValue(const std::string& n) {
  if (index_.size() != values.size()) Reindex();
  auto it = index_.find(FoldName(n));
  if (it == index_.end()) return false;
  values.erase(values.begin() + static_cast<std::ptrdiff_t>(it->second));
  // Values after the erased one have moved down by one: deleting b from a, b, c takes c from
  // position 2 to 1.
  Reindex();
  return true;
}

bool Key::DeleteSubkey(const std::string& n) { return subkeys.erase(FoldName(n)) > 0; }

// ---------------------------------------------------------------- the store

namespace {

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// "<file>.damaged", or "<file>.damaged.N" with the first N free: an earlier copy of damaged
// lines is never replaced by a later one.
std::string FreeDamagedCopyName(const std::string& path) {
  std::string name = path + ".damaged";
  struct stat st;
  for (int n = 1; ::stat(name.c_str(), &st) == 0; ++n) name = path + ".damaged." + std::to_string(n);
  return name;
}

}  // namespace

RegistryStore::RegistryStore(std::string filePath) : path_(std::move(filePath)) {}

RegistryStore& RegistryStore::CurrentUser() {
  static RegistryStore store(kv::paths::ConfigHome() + "/Marlowen/user.reg");
  return store;
}

RegistryStore& RegistryStore::ClassesRoot() {
  static RegistryStore store(kv::paths::DataHome() + "/Marlowen/classes.reg");
  return store;
}

// When stat fails the id stays at its defaults, with `exists` false. Device and inode tell a
// replaced file from the old one; size and times reveal one edited in place, where ctime moves
// even if mtime was set back.
RegistryStore::FileId RegistryStore::StatFile() const {
  FileId id;
  struct stat st;
  if (stat(path_.c_str(), &st) != 0) return id;
  id.exists = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = static_cast<unsigned long long>(st.st_size);
  id.mtimeSec = st.st_mtim.tv_sec;
  id.mtimeNsec = st.st_mtim.tv_nsec;
  id.ctimeSec = st.st_ctim.tv_sec;
  id.ctimeNsec = st.st_ctim.tv_nsec;
  return id;
}

void RegistryStore::RefreshLocked() const {
  // Taken before the read: if the file is replaced in between, loaded_ holds the older identity
  // and the next call reloads.
  FileId id = StatFile();
  if (everLoaded_ && id == loaded_) return;
  std::string text;
  bool missing = false;
  std::string err;
  if (!kv::fs::ReadWholeFile(path_, text, &err, &missing)) {
    if (!missing) {
      // Unreadable: keep what we had, and let writers refuse to replace the file.
      loadError_ = err;
      return;
    }
    root_ = Key();
    damagedLines_ = 0;
  } else {
    root_ = ParseTree(text, &damagedLines_);
  }
  loadError_.clear();
  loaded_ = id;
  everLoaded_ = true;
}

bool RegistryStore::KeyExists(const std::string& key) const {
  std::lock_guard g(mutex_);
  RefreshLocked();
  return root_.Find(SplitKeyPath(key)) != nullptr;
}

std::optional<Value> RegistryStore::GetValue(const std::string& key, const std::string& name) const {
  std::lock_guard g(mutex_);
  RefreshLocked();
  const Key* k = root_.Find(SplitKeyPath(key));
  if (!k) return std::nullopt;
  const Value* v = k->GetValue(name);
  if (!v) return std::nullopt;
  return *v;
}

std::vector<std::string> RegistryStore::ValueNames(const std::string& key) const {
  std::lock_guard g(mutex_);
  RefreshLocked();
  std::vector<std::string> names;
  if (const Key* k = root_.Find(SplitKeyPath(key)))
    for (const auto& [n, v] : k->values) names.push_back(n);
  return names;
}

std::vector<std::string> RegistryStore::SubkeyNames(const std::string& key) const {
  std::lock_guard g(mutex_);
  RefreshLocked();
  std::vector<std::string> names;
  if (const Key* k = root_.Find(SplitKeyPath(key)))
    for (const auto& [f, child] : k->subkeys) names.push_back(child->name);
  return names;
}

namespace {
void CollectPaths(const Key& k, const std::string& prefix, std::vector<std::string>& out) {
  for (const auto& [f, child] : k.subkeys) {
    std::string path = prefix.empty() ? child->name : prefix + "\\" + child->name;
    out.push_back(path);
    CollectPaths(*child, path, out);
  }
}
}  // namespace

std::vector<std::string> RegistryStore::AllSubkeyPaths(const std::string& key) const {
  std::lock_guard g(mutex_);
  RefreshLocked();
  std::vector<std::string> paths;
  if (const Key* k = root_.Find(SplitKeyPath(key))) CollectPaths(*k, "", paths);
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::optional<Key> RegistryStore::Snapshot(const std::string& key) const {
  std::lock_guard g(mutex_);
  RefreshLocked();
  const Key* k = root_.Find(SplitKeyPath(key));
  if (!k) return std::nullopt;
  return *k;
}

bool RegistryStore::Edit(const std::function<bool(Key& root)>& edit, std::string* error) {
  std::lock_guard g(mutex_);
  // The lock file sits beside the store file, so the folder has to exist first.
  if (!kv::fs::MakeFolders(FolderOf(path_), 0700, error)) return false;
  kv::fs::FileLock lock(path_);
  if (!lock.ok()) {
    SetError(error, lock.error());
    return false;
  }
  // Whoever held the lock before us is done: any temporary file left is from a writer
  // that died mid-write.
  kv::fs::RemoveStaleTempFiles(path_);
  // Always start from what is on disk now, so that another process's changes are kept.
  everLoaded_ = false;
  RefreshLocked();
  if (!loadError_.empty()) {
    SetError(error, loadError_);
    return false;
  }
  // Working on a copy leaves root_ as loaded when `edit` declines or the write fails.
  Key work = root_;
  if (!edit(work)) {
    SetError(error, "");
    return false;
  }
  if (damagedLines_ > 0 && loaded_.exists) {
    // Keep the unreadable lines for the user before the rewrite drops them.
    std::string old;
    if (kv::fs::ReadWholeFile(path_, old))
      kv::fs::WriteFileAtomically(FreeDamagedCopyName(path_), old, 0600);
  }
  if (!kv::fs::WriteFileAtomically(path_, SerializeTree(work), 0600, error)) return false;
  root_ = std::move(work);
  damagedLines_ = 0;
  // Recording the identity of the file just written spares the next read a reload. The file lock
  // is still held here, so no other writer that takes it can have replaced the file.
  loaded_ = StatFile();
  return true;
}

bool RegistryStore::CreateKey(const std::string& key, std::string* error) {
  auto parts = SplitKeyPath(key);
  return Edit([&](Key& root) {
    root.Create(parts);
    return true;
  }, error);
}

bool RegistryStore::SetValue(const std::string& key, const std::string& name, const Value& value,
                             std::string* error) {
  auto parts = SplitKeyPath(key);
  return Edit([&](Key& root) {
    root.Create(parts).SetValue(name, value);
    return true;
  }, error);
}

bool RegistryStore::DeleteValue(const std::string& key, const std::string& name, std::string* error) {
  // The check below has its own block so that the mutex is released before Edit takes it again;
  // held across the call, it would block this thread on itself.
  auto parts = SplitKeyPath(key);
  {
    // Nothing to write when the value is not there.
    std::lock_guard g(mutex_);
    RefreshLocked();
    const Key* k = root_.Find(parts);
    // While the file is unreadable the shortcut is not taken, since the tree in memory may be out
    // of date; Edit then reports the error.
    if (loadError_.empty() && (!k || !k->GetValue(name))) return true;
  }
  return Edit([&](Key& root) {
    // Looked up again because Edit has reloaded the tree, and another process may have removed the
    // key since the check.
    if (Key* k = root.Find(parts)) k->DeleteValue(name);
    return true;
  }, error);
}

bool RegistryStore::DeleteTree(const std::string& key, std::string* error) {
  auto parts = SplitKeyPath(key);
  // An empty path means the root, which has no parent to be deleted from. The code further down
  // relies on at least one part for parts.end() - 1 and parts.back().
  if (parts.empty()) {
    return Edit([](Key& root) {
      root = Key();
      return true;
    }, error);
  }
  {
    std::lock_guard g(mutex_);
    RefreshLocked();
    if (loadError_.empty() && !root_.Find(parts)) return true;
  }
  return Edit([&](Key& root) {
    std::vector<std::string> parent(parts.begin(), parts.end() - 1);
    if (Key* p = root.Find(parent)) p->DeleteSubkey(parts.back());
    return true;
  }, error);
}

}  // namespace kv::reg
