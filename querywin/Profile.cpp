/*
 * Two settings stores stand behind one interface: one forwards to the platform's profile
 * functions, the other keeps integers and strings in two separate maps. Callers get the current
 * store from AppProfile, which creates the forwarding one on first use unless SetAppProfile
 * installed another. A mutex guards that shared pointer, not the reads and writes made through it.
 */
#include "querywin/Profile.h"

#include <mutex>

#include "platform/registry/Profile.h"

namespace kv {
namespace {

// Folds ASCII capitals only, so "Options\Editor" with "Font" gives "options\editor\font" and
// lookups ignore ASCII case.
std::string MakeKey(const std::string& section, const std::string& name) {
  std::string k;
  for (char c : section + "\\" + name) k += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return k;
}

// The program's profile in the current user's settings store.
class StoreProfile : public IProfile {
 public:
  int GetInt(const std::string& section, const std::string& name, int def) const override {
    return GetProfileInt(section, name, def);
  }
  std::string GetString(const std::string& section, const std::string& name,
                        const std::string& def) const override {
    return GetProfileString(section, name, def);
  }
  bool WriteInt(const std::string& section, const std::string& name, int value) override {
    return WriteProfileInt(section, name, value);
  }
  bool WriteString(const std::string& section, const std::string& name,
                   const std::string& value) override {
    return WriteProfileString(section, name, value);
  }
};

std::mutex g_mutex;
std::shared_ptr<IProfile> g_profile;

}  // namespace

int MemoryProfile::GetInt(const std::string& section, const std::string& name, int def) const {
  const auto it = ints_.find(MakeKey(section, name));
  return it == ints_.end() ? def : it->second;
}

std::string MemoryProfile::GetString(const std::string& section, const std::string& name,
                                     const std::string& def) const {
  const auto it = strings_.find(MakeKey(section, name));
  return it == strings_.end() ? def : it->second;
}

bool MemoryProfile::WriteInt(const std::string& section, const std::string& name, int value) {
  // Leaves a string stored under the same key as it was, since the maps are separate.
  ints_[MakeKey(section, name)] = value;
  return true;
}

bool MemoryProfile::WriteString(const std::string& section, const std::string& name,
                                const std::string& value) {
  strings_[MakeKey(section, name)] = value;
  return true;
}

// The reference does not share ownership, so it must not be used after SetAppProfile has released
// the store.
IProfile& AppProfile() {
  std::lock_guard lock(g_mutex);
  if (!g_profile) g_profile = std::make_shared<StoreProfile>();
  return *g_profile;
}

// Passing null makes the next AppProfile call create the default store again.
void SetAppProfile(std::shared_ptr<IProfile> profile) {
  std::lock_guard lock(g_mutex);
  g_profile = std::move(profile);
}

}  // namespace kv
