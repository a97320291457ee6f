#pragma once
// The application's profile: values of the current user's store under the product key
// "Software\Marlowen\Korvane (using ODBC) 6.1", addressed by a section (a key path below
// the product key, e.g. "Options\Editor") and an entry (the value name). Numbers are
// stored as dword values, texts as string values, bytes as binary values. Reads of a
// missing value or of a value of another type give the default.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/RegistryStore.h"

namespace kv {

// The product key is "Software\" + registry key + "\" + profile name.
void SetProfileRegistryKey(const std::string& company);   // default "Marlowen"
void SetProfileName(const std::string& productName);       // default "Korvane (using ODBC) 6.1"
std::string ProfileProductKey();
// The full key path of a section ("" is the product key itself).
std::string ProfileSectionKey(const std::string& section);
// The store the profile lives in (the current user's).
reg::RegistryStore& ProfileStore();

int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& defaultValue = {});
// False (and `out` empty) when the value is missing or not binary.
bool GetProfileBinary(const std::string& section, const std::string& entry,
                      std::vector<unsigned char>& out);

// Writes create the section as needed; false with `error` when the store cannot be saved.
// A value written (or deleted) while the store cannot be saved is kept for the rest of the
// session: reads of the profile give it until a later write of that value reaches the file.
bool WriteProfileInt(const std::string& section, const std::string& entry, int value,
                     std::string* error = nullptr);
bool WriteProfileString(const std::string& section, const std::string& entry,
                        const std::string& value, std::string* error = nullptr);
bool WriteProfileBinary(const std::string& section, const std::string& entry,
                        const std::vector<unsigned char>& value, std::string* error = nullptr);
bool DeleteProfileEntry(const std::string& section, const std::string& entry,
                        std::string* error = nullptr);
// Deletes the section with every value and subsection below it.
bool DeleteProfileSection(const std::string& section, std::string* error = nullptr);

// A text value of a section as `root` (a tree of the store, as a batch's prepare step gets it)
// holds it; nothing when it is missing or of another type.
std::optional<std::string> ProfileStringIn(const reg::Key& root, const std::string& section, const std::string& entry);

// Names of the values of a section in index order, and of its direct subsections.
std::vector<std::string> ProfileEntryNames(const std::string& section);
std::vector<std::string> ProfileSubsectionNames(const std::string& section);

// Collects the failed profile writes made on this thread while it lives (the innermost one
// when they nest), so that a command that writes several values can say once that the
// settings could not be saved, and why.
class ProfileWriteFailures {
 public:
  ProfileWriteFailures();
  ~ProfileWriteFailures();
  ProfileWriteFailures(const ProfileWriteFailures&) = delete;
  ProfileWriteFailures& operator=(const ProfileWriteFailures&) = delete;

  bool empty() const { return count_ == 0; }
  int count() const { return count_; }
  // The reason of the first failure.
  const std::string& FirstError() const { return first_; }
  // Called by the profile functions.
  static void Note(const std::string& error);

 private:
  ProfileWriteFailures* outer_;
  int count_ = 0;
  std::string first_;
};

// Several profile changes made in one locked rewrite of the store: all of them reach
// the file or none does (a settings import replacing the product key, a history of 21
// values). Changes apply in the order they were added.
class ProfileBatch {
 public:
  void WriteInt(const std::string& section, const std::string& entry, int value);
  void WriteString(const std::string& section, const std::string& entry, const std::string& value);
  void WriteBinary(const std::string& section, const std::string& entry,
                   const std::vector<unsigned char>& value);
  void DeleteEntry(const std::string& section, const std::string& entry);
  // "" deletes everything below the product key.
  void DeleteSection(const std::string& section);
  bool empty() const { return changes_.empty(); }
  void Clear() { changes_.clear(); }
  // Writes the changes; false with `error` when the store cannot be saved (then none of them
  // reaches the file, and the session keeps the values written and deleted as single writes
  // do). The batch is emptied either way.
  //
  // Changes that depend on what another process wrote since are made by `prepare`: it runs under
  // the store's lock with the whole tree as the file holds it now, and may change the batch
  // (empty it, add others) before it is applied. Where the store cannot be read, `prepare` is
  // not called and the batch as it stands is what the session keeps.
  bool Commit(std::string* error = nullptr, const std::function<void(const reg::Key& root)>& prepare = {});

  // One change: a value written, an entry deleted (no value) or a whole section deleted.
  struct Change {
    std::string section;
    std::string entry;
    std::optional<reg::Value> value;
    bool wholeSection = false;
  };

 private:
  std::vector<Change> changes_;
};

}  // namespace kv
