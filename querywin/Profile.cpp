#include "querywin/Profile.h"

#include <mutex>

namespace kv {
namespace {

std::string MakeKey(const std::string& section, const std::string& name) {
  std::string k;
  for (char c : section + "\\" + name) k += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return k;
}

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
  ints_[MakeKey(section, name)] = value;
  return true;
}

bool MemoryProfile::WriteString(const std::string& section, const std::string& name,
                                const std::string& value) {
  strings_[MakeKey(section, name)] = value;
  return true;
}

IProfile& AppProfile() {
  std::lock_guard lock(g_mutex);
  if (!g_profile) g_profile = std::make_shared<MemoryProfile>();
  return *g_profile;
}

void SetAppProfile(std::shared_ptr<IProfile> profile) {
  std::lock_guard lock(g_mutex);
  g_profile = std::move(profile);
}

}  // namespace kv
