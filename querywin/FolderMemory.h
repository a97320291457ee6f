#pragma once
// The folder last used per connection, from which the file dialogs start. Entries are
// "key" + separator + folder, newest first; the key is the connection's full caption with
// every byte other than an ASCII letter or digit replaced by "_".
#include <list>
#include <string>

#include "querywin/Profile.h"

namespace kv {

class FolderMemory {
 public:
  // Works on the program's list (kept in its state file).
  explicit FolderMemory(std::list<std::string>& entries) : entries_(entries) {}

  static constexpr const char* kSeparator = "BA989919-4439-47B3-8C25-D133335C5804";

  static std::string KeyFromCaption(const std::string& caption);
  static std::string FolderOfPath(const std::string& path);

  // Forgets the folder of the file under the key; returns that folder.
  std::string Remove(const std::string& path, const std::string& key);
  // Puts the file's folder for the key at the front and records it as the general last folder.
  void Remember(const std::string& key, const std::string& path, IProfile& profile);
  // The folder for the key, or by the caption's part from its first "{"; entries whose
  // folder is gone are dropped.
  std::string Lookup(const std::string& key, const std::string& caption);
  // The folder to propose: the document's own folder (when given), the connection's, the
  // general last folder, else the default folder.
  std::string InitialFolder(const std::string& documentPath, const std::string& key,
                            const std::string& caption, const IProfile& profile,
                            const std::string& defaultFolder);

  const std::list<std::string>& Entries() const { return entries_; }

 private:
  std::list<std::string>& entries_;
};

}  // namespace kv
