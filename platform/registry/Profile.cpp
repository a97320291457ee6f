/*
 * Stores settings by section and entry below one product key of the current user's registry store,
 * with an in-memory layer above it. A write goes to the store first; what the store refuses stays
 * in the session map, which reads consult before the store, so the program keeps seeing its latest
 * setting. Single writes and entry deletes end in Settle, while ProfileBatch collects changes and
 * applies them in one Edit. Product names and session values have a mutex each, and failures are
 * noted per thread.
 */
#include "platform/registry/Profile.h"

#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace kv {
namespace {

struct ProductNames {
  std::mutex mutex;
  std::string company = "Marlowen";
  std::string product = "Korvane (using ODBC) 6.1";
};

ProductNames& Names() {
  // Built on first use, so these functions also work during the static initialisation of other
  // files.
  static ProductNames n;
  return n;
}

}  // namespace

void SetProfileRegistryKey(const std::string& company) {
  std::lock_guard g(Names().mutex);
  Names().company = company;
}

void SetProfileName(const std::string& productName) {
  std::lock_guard g(Names().mutex);
  Names().product = productName;
}

std::string ProfileProductKey() {
  std::lock_guard g(Names().mutex);
  return "Software\\" + Names().company + "\\" + Names().product;
}

std::string ProfileSectionKey(const std::string& section) {
  std::string key = ProfileProductKey();
  // An empty section means the product key itself; "View" gives that key followed by "\View".
  if (!section.empty()) key += "\\" + section;
  return key;
}

reg::RegistryStore& ProfileStore() { return reg::RegistryStore::CurrentUser(); }

namespace {

// Values the store could not save, kept for the session by the folded section key and entry
// name; an empty value stands for an entry deleted.
struct SessionValues {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, std::optional<reg::Value>> values;
};

SessionValues& Session() {
  static SessionValues s;
  return s;
}

std::pair<std::string, std::string> SessionKey(const std::string& section, const std::string& entry) {
  // Splitting, joining and folding bring different spellings of a key to one form, so that they
  // share one session entry.
  return {reg::FoldName(reg::JoinKeyPath(reg::SplitKeyPath(ProfileSectionKey(section)))), reg::FoldName(entry)};
}

// The value the profile holds: the session's when it keeps one, else the store's.
std::optional<reg::Value> ProfileValue(const std::string& section, const std::string& entry) {
  {
    SessionValues& s = Session();
    std::lock_guard g(s.mutex);
    // A hit is returned even when it holds no value: that marks a deleted entry and hides what the
    // store still has. SessionKey takes the names mutex while the session mutex is held, so code
    // holding the names mutex must not ask for the session's.
    if (auto it = s.values.find(SessionKey(section, entry)); it != s.values.end()) return it->second;
  }
  return ProfileStore().GetValue(ProfileSectionKey(section), entry);
}

// The innermost failure collector of this thread, or null when nobody collects.
thread_local ProfileWriteFailures* t_failures = nullptr;

// After a write or delete of one value: the session keeps what the store could not take, and
// forgets what it could.
void KeepForSession(bool saved, const std::string& section, const std::string& entry,
                    std::optional<reg::Value> value) {
  SessionValues& s = Session();
  std::lock_guard g(s.mutex);
  // After a successful write the older session value has to go, or it would hide the new one in
  // the store.
  if (saved)
    s.values.erase(SessionKey(section, entry));
  else
    s.values[SessionKey(section, entry)] = std::move(value);
}

// After a section reached the file deleted: nothing the session kept below it stays.
void ForgetSessionSection(const std::string& section) {
  SessionValues& s = Session();
  std::lock_guard g(s.mutex);
  const std::string key = reg::FoldName(reg::JoinKeyPath(reg::SplitKeyPath(ProfileSectionKey(section))));
  // The backslash in the prefix limits the match to real subkeys: forgetting "Print" leaves
  // "Printer" alone.
  for (auto it = s.values.begin(); it != s.values.end();)
    it = it->first.first == key || it->first.first.rfind(key + "\\", 0) == 0 ? s.values.erase(it) : std::next(it);
}

bool Settle(bool saved, const std::string& section, const std::string& entry, std::optional<reg::Value> value,
            const std::string& error, std::string* errorOut) {
  KeepForSession(saved, section, entry, std::move(value));
  if (!saved) ProfileWriteFailures::Note(error);
  // Assigned on success too, so a text left over from an earlier call is replaced.
  if (errorOut) *errorOut = error;
  return saved;
}

bool WriteValue(const std::string& section, const std::string& entry, reg::Value value, std::string* error) {
  std::string reason;
  // The store is given the value before it is moved into Settle, which needs it for the session if
  // the save failed.
  const bool saved = ProfileStore().SetValue(ProfileSectionKey(section), entry, value, &reason);
  return Settle(saved, section, entry, std::move(value), reason, error);
}

}  // namespace

// Collectors form a stack through outer_, so they must end in reverse order on the thread that
// created them.
ProfileWriteFailures::ProfileWriteFailures() : outer_(t_failures) { t_failures = this; }

ProfileWriteFailures::~ProfileWriteFailures() { t_failures = outer_; }

void ProfileWriteFailures::Note(const std::string& error) {
  ProfileWriteFailures* f = t_failures;
  if (f == nullptr) return;
  // Failures count for the innermost collector alone, and the text of the first one is kept.
  if (f->count_++ == 0) f->first_ = error;
}

int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) {
  auto v = ProfileValue(section, entry);
  // Nothing is converted: an entry stored as the text "5" yields the default.
  if (!v || v->type != reg::ValueType::Dword) return defaultValue;
  return static_cast<int>(v->dword);
}

std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& defaultValue) {
  auto v = ProfileValue(section, entry);
  if (!v || (v->type != reg::ValueType::String && v->type != reg::ValueType::ExpandString))
    return defaultValue;
  return v->text;
}

bool GetProfileBinary(const std::string& section, const std::string& entry,
                      std::vector<unsigned char>& out) {
  // Cleared first, so that a missing entry or one of another type leaves no old bytes behind.
  out.clear();
  auto v = ProfileValue(section, entry);
  if (!v || v->type != reg::ValueType::Binary) return false;
  out = std::move(v->bytes);
  return true;
}

bool WriteProfileInt(const std::string& section, const std::string& entry, int value,
                     std::string* error) {
  // The cast keeps the bits: -1 is stored as 0xFFFFFFFF and GetProfileInt turns it back into -1.
  return WriteValue(section, entry, reg::Value::Dword(static_cast<uint32_t>(value)), error);
}

bool WriteProfileString(const std::string& section, const std::string& entry,
                        const std::string& value, std::string* error) {
  return WriteValue(section, entry, reg::Value::String(value), error);
}

bool WriteProfileBinary(const std::string& section, const std::string& entry,
                        const std::vector<unsigned char>& value, std::string* error) {
  return WriteValue(section, entry, reg::Value::Binary(value), error);
}

bool DeleteProfileEntry(const std::string& section, const std::string& entry, std::string* error) {
  std::string reason;
  const bool saved = ProfileStore().DeleteValue(ProfileSectionKey(section), entry, &reason);
  // The missing value makes a failed delete hide the entry for the rest of the session.
  return Settle(saved, section, entry, std::nullopt, reason, error);
}

bool DeleteProfileSection(const std::string& section, std::string* error) {
  std::string reason;
  const bool saved = ProfileStore().DeleteTree(ProfileSectionKey(section), &reason);
  // When the store keeps the section, the session's values for it stay readable as well.
  if (saved)
    ForgetSessionSection(section);
  else
    ProfileWriteFailures::Note(reason);
  if (error) *error = reason;
  return saved;
}

std::vector<std::string> ProfileEntryNames(const std::string& section) {
  return ProfileStore().ValueNames(ProfileSectionKey(section));
}

std::vector<std::string> ProfileSubsectionNames(const std::string& section) {
  return ProfileStore().SubkeyNames(ProfileSectionKey(section));
}

void ProfileBatch::WriteInt(const std::string& section, const std::string& entry, int value) {
  // Merely queued: reads do not see the change before Commit.
  changes_.push_back({section, entry, reg::Value::Dword(static_cast<uint32_t>(value)), false});
}

void ProfileBatch::WriteString(const std::string& section, const std::string& entry,
                               const std::string& value) {
  changes_.push_back({section, entry, reg::Value::String(value), false});
}

void ProfileBatch::WriteBinary(const std::string& section, const std::string& entry,
                               const std::vector<unsigned char>& value) {
  changes_.push_back({section, entry, reg::Value::Binary(value), false});
}

void ProfileBatch::DeleteEntry(const std::string& section, const std::string& entry) {
  changes_.push_back({section, entry, std::nullopt, false});
}

void ProfileBatch::DeleteSection(const std::string& section) {
  // The last flag marks a whole section; with it false, a missing value means that one entry is
  // deleted.
  changes_.push_back({section, {}, std::nullopt, true});
}

bool ProfileBatch::Commit(std::string* error, const std::function<void(const reg::Key& root)>& prepare) {
  if (changes_.empty() && !prepare) return true;
  std::vector<Change> changes;
  bool taken = false, nothing = false;
  std::string reason;
  bool saved = ProfileStore().Edit(
      [&](reg::Key& root) {
        // Runs before the queue is taken, so changes it adds to this batch are committed along
        // with the others. That is also why an empty batch with a prepare function does not return
        // early.
        if (prepare) prepare(root);
        changes = std::move(changes_);
        changes_.clear();
        taken = true;
        if (changes.empty()) {
          // Tells the code after Edit that this false means nothing to write, which counts as
          // success.
          nothing = true;
          return false;
        }
        // Applied in the order queued: deleting a section and then writing into it leaves just the
        // new values.
        for (const Change& c : changes) {
          const std::vector<std::string> parts = reg::SplitKeyPath(ProfileSectionKey(c.section));
          if (c.wholeSection) {
            // Even an empty section gives the product key's path, so there is a last part to
            // remove from its parent.
            const std::vector<std::string> parent(parts.begin(), parts.end() - 1);
            if (reg::Key* p = root.Find(parent)) p->DeleteSubkey(parts.back());
          } else if (c.value) {
            // Missing keys are created for a write, whereas a delete below just looks the key up.
            // The value is not moved out, as the session may need it afterwards.
            root.Create(parts).SetValue(c.entry, *c.value);
          } else if (reg::Key* k = root.Find(parts)) {
            k->DeleteValue(c.entry);
          }
        }
        return true;
      },
      &reason);
  if (nothing) {
    saved = true;
    reason.clear();
  }
  // If Edit ended without running the function, the changes are still queued; they are fetched
  // here so that the session can keep them.
  if (!taken) changes = std::move(changes_);
  // The batch is empty after success and failure alike, so a second Commit does not repeat the
  // changes.
  changes_.clear();
  for (Change& c : changes) {
    if (c.wholeSection) {
      // A section the file could not lose keeps its values for the session.
      if (saved) ForgetSessionSection(c.section);
    } else {
      KeepForSession(saved, c.section, c.entry, std::move(c.value));
    }
  }
  // A failed batch counts as one failure, however many changes it held.
  if (!saved) ProfileWriteFailures::Note(reason);
  if (error) *error = reason;
  return saved;
}

std::optional<std::string> ProfileStringIn(const reg::Key& root, const std::string& section, const std::string& entry) {
  // Looks in the given tree alone, such as the root passed to a prepare function, and ignores
  // session values. A missing key, a missing entry and a value that is not text give the same
  // empty result.
  const reg::Key* key = root.Find(reg::SplitKeyPath(ProfileSectionKey(section)));
  const reg::Value* v = key ? key->GetValue(entry) : nullptr;
  if (!v || (v->type != reg::ValueType::String && v->type != reg::ValueType::ExpandString)) return std::nullopt;
  return v->text;
}

}  // namespace kv
