#include "platform/registry/Profile.h"

#include <mutex>

namespace kv {
namespace {

struct ProductNames {
  std::mutex mutex;
  std::string company = "Marlowen";
  std::string product = "Korvane (using ODBC) 6.1";
};

ProductNames& Names() {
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
  if (!section.empty()) key += "\\" + section;
  return key;
}

reg::RegistryStore& ProfileStore() { return reg::RegistryStore::CurrentUser(); }

int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) {
  auto v = ProfileStore().GetValue(ProfileSectionKey(section), entry);
  if (!v || v->type != reg::ValueType::Dword) return defaultValue;
  return static_cast<int>(v->dword);
}

std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& defaultValue) {
  auto v = ProfileStore().GetValue(ProfileSectionKey(section), entry);
  if (!v || (v->type != reg::ValueType::String && v->type != reg::ValueType::ExpandString))
    return defaultValue;
  return v->text;
}

bool GetProfileBinary(const std::string& section, const std::string& entry,
                      std::vector<unsigned char>& out) {
  out.clear();
  auto v = ProfileStore().GetValue(ProfileSectionKey(section), entry);
  if (!v || v->type != reg::ValueType::Binary) return false;
  out = std::move(v->bytes);
  return true;
}

bool WriteProfileInt(const std::string& section, const std::string& entry, int value,
                     std::string* error) {
  return ProfileStore().SetValue(ProfileSectionKey(section), entry,
                                 reg::Value::Dword(static_cast<uint32_t>(value)), error);
}

bool WriteProfileString(const std::string& section, const std::string& entry,
                        const std::string& value, std::string* error) {
  return ProfileStore().SetValue(ProfileSectionKey(section), entry, reg::Value::String(value), error);
}

bool WriteProfileBinary(const std::string& section, const std::string& entry,
                        const std::vector<unsigned char>& value, std::string* error) {
  return ProfileStore().SetValue(ProfileSectionKey(section), entry, reg::Value::Binary(value), error);
}

bool DeleteProfileEntry(const std::string& section, const std::string& entry, std::string* error) {
  return ProfileStore().DeleteValue(ProfileSectionKey(section), entry, error);
}

bool DeleteProfileSection(const std::string& section, std::string* error) {
  return ProfileStore().DeleteTree(ProfileSectionKey(section), error);
}

std::vector<std::string> ProfileEntryNames(const std::string& section) {
  return ProfileStore().ValueNames(ProfileSectionKey(section));
}

std::vector<std::string> ProfileSubsectionNames(const std::string& section) {
  return ProfileStore().SubkeyNames(ProfileSectionKey(section));
}

namespace {

void SetIn(reg::Key& root, const std::string& section, const std::string& entry, reg::Value v) {
  root.Create(reg::SplitKeyPath(ProfileSectionKey(section))).SetValue(entry, std::move(v));
}

}  // namespace

void ProfileBatch::WriteInt(const std::string& section, const std::string& entry, int value) {
  steps_.push_back([=](reg::Key& root) {
    SetIn(root, section, entry, reg::Value::Dword(static_cast<uint32_t>(value)));
  });
}

void ProfileBatch::WriteString(const std::string& section, const std::string& entry,
                               const std::string& value) {
  steps_.push_back([=](reg::Key& root) { SetIn(root, section, entry, reg::Value::String(value)); });
}

void ProfileBatch::WriteBinary(const std::string& section, const std::string& entry,
                               const std::vector<unsigned char>& value) {
  steps_.push_back([=](reg::Key& root) { SetIn(root, section, entry, reg::Value::Binary(value)); });
}

void ProfileBatch::DeleteEntry(const std::string& section, const std::string& entry) {
  steps_.push_back([=](reg::Key& root) {
    if (reg::Key* k = root.Find(reg::SplitKeyPath(ProfileSectionKey(section)))) k->DeleteValue(entry);
  });
}

void ProfileBatch::DeleteSection(const std::string& section) {
  steps_.push_back([=](reg::Key& root) {
    auto parts = reg::SplitKeyPath(ProfileSectionKey(section));
    std::vector<std::string> parent(parts.begin(), parts.end() - 1);
    if (reg::Key* p = root.Find(parent)) p->DeleteSubkey(parts.back());
  });
}

bool ProfileBatch::Commit(std::string* error) {
  auto steps = std::move(steps_);
  steps_.clear();
  if (steps.empty()) return true;
  return ProfileStore().Edit(
      [&](reg::Key& root) {
        for (auto& step : steps) step(root);
        return true;
      },
      error);
}

}  // namespace kv
