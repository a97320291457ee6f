/*
 * Resolves folders from environment variables holding absolute paths, with defaults for most, and
 * finds the program's own folder through /proc.
 */
#include "platform/paths/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace kv::paths {
namespace {

std::string AbsoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  // A relative value counts as unset: XDG_CONFIG_HOME=conf gives the default.
  if (v && v[0] == '/') return v;
  return {};
}

}  // namespace

std::string HomeFolder() {
  std::string home = AbsoluteEnv("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string ConfigHome() {
  std::string v = AbsoluteEnv("XDG_CONFIG_HOME");
  return v.empty() ? HomeFolder() + "/.config" : v;
}

std::string DataHome() {
  std::string v = AbsoluteEnv("XDG_DATA_HOME");
  return v.empty() ? HomeFolder() + "/.local/share" : v;
}

std::string RuntimeFolder() { return AbsoluteEnv("XDG_RUNTIME_DIR"); }

std::string TempFolder() {
  std::string v = AbsoluteEnv("TMPDIR");
  return v.empty() ? "/tmp" : v;
}

std::string ProgramFolder() {
  std::vector<char> buf(4096);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  // readlink writes no terminator, so the returned length bounds the text.
  std::string exe(buf.data(), static_cast<size_t>(n));
  auto slash = exe.rfind('/');
  // "/opt/app/run" gives "/opt/app"; "/run" has its slash at 0 and gives "/".
  return slash == std::string::npos || slash == 0 ? "/" : exe.substr(0, slash);
}

}  // namespace kv::paths
