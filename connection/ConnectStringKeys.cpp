/*
 * Scans the connection string once from left to right, one semicolon-separated segment at a time,
 * and returns the first segment whose key matches, so a later duplicate is never reached.
 */
#include "connection/ConnectStringKeys.h"

#include <strings.h>

namespace kvconn {

std::string FindKeyPair(const std::string& connect, const std::string& key) {
  size_t i = 0;
  const size_t n = connect.size();
  while (i < n) {
    size_t start = i;
    size_t eq = std::string::npos;
    // The key runs to '=' or ';'; a value in braces runs to its closing brace ("}}" is a brace).
    while (i < n && connect[i] != ';' && connect[i] != '=') ++i;
    if (i < n && connect[i] == '=') {
      eq = i++;
      // Braces shield semicolons: in "PWD={a;b}};c};UID=x" the pair ends after "c}", since "}}"
      // does not close the value. Without a closing brace the value takes the rest of the string.
      if (i < n && connect[i] == '{') {
        ++i;
        while (i < n) {
          if (connect[i] == '}') {
            if (i + 1 < n && connect[i + 1] == '}') {
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          ++i;
        }
      }
      while (i < n && connect[i] != ';') ++i;
    }
    // A segment without '=' is passed over. Blanks around the key matter only to the comparison;
    // the returned text keeps them.
    if (eq != std::string::npos) {
      std::string k = connect.substr(start, eq - start);
      size_t a = k.find_first_not_of(' '), b = k.find_last_not_of(' ');
      k = a == std::string::npos ? std::string() : k.substr(a, b - a + 1);
      if (strcasecmp(k.c_str(), key.c_str()) == 0) return connect.substr(start, i - start);
    }
    if (i < n) ++i;  // the ';'
  }
  return std::string();
}

}  // namespace kvconn
