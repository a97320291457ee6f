#pragma once
// The settings the query window reads and writes, by section (e.g. "Options\Editor") and
// value name under the program's key. The window talks to this interface only, so that the
// construction defaults can be tested with an in-memory store.
#include <map>
#include <memory>
#include <string>

namespace kv {

class IProfile {
 public:
  virtual ~IProfile() = default;
  virtual int GetInt(const std::string& section, const std::string& name, int def) const = 0;
  virtual std::string GetString(const std::string& section, const std::string& name,
                                const std::string& def) const = 0;
  virtual bool WriteInt(const std::string& section, const std::string& name, int value) = 0;
  virtual bool WriteString(const std::string& section, const std::string& name,
                           const std::string& value) = 0;
};

// Settings held in memory (tests).
class MemoryProfile : public IProfile {
 public:
  int GetInt(const std::string& section, const std::string& name, int def) const override;
  std::string GetString(const std::string& section, const std::string& name,
                        const std::string& def) const override;
  bool WriteInt(const std::string& section, const std::string& name, int value) override;
  bool WriteString(const std::string& section, const std::string& name,
                   const std::string& value) override;

 private:
  std::map<std::string, int> ints_;
  std::map<std::string, std::string> strings_;
};

// The program's settings: the profile in the user's settings store unless another (a memory
// store in tests) was installed.
IProfile& AppProfile();
void SetAppProfile(std::shared_ptr<IProfile> profile);

}  // namespace kv
