#include "app/DriverList.h"

#include <set>

#include "connection/ConnectAttributes.h"

namespace kv {

std::vector<std::string> ListOdbcDriverNames() {
  std::vector<std::string> reported = ListDrivers();
  if (reported.size() > static_cast<std::size_t>(kMaxDriverMenuItems)) reported.resize(kMaxDriverMenuItems);
  // Ordered as the menus list them: std::string compares bytes as unsigned characters.
  std::set<std::string> names(reported.begin(), reported.end());
  names.erase(std::string());
  return {names.begin(), names.end()};
}

}  // namespace kv
