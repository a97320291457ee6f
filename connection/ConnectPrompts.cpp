#include "connection/ConnectPrompts.h"

#include <mutex>

#include "common/ConnectString.h"

namespace {

std::mutex g_promptsLock;
std::shared_ptr<IConnectPrompts> g_prompts;

bool NamesSource(const std::string& connect) {
  return HasConnectStringKey(connect, "DSN") || HasConnectStringKey(connect, "FILEDSN") ||
         HasConnectStringKey(connect, "DRIVER");
}

// The options that are not about prompting go on to the connect.
constexpr unsigned kConnectOptions = CDatabase::useCursorLib | CDatabase::openReadOnly;

bool Connect(CKVDatabase& db, const std::string& connect, unsigned options) {
  return db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog | (options & kConnectOptions));
}

// A chosen source: a driver alone still needs its attributes; a data source is completed.
bool OpenChosen(CKVDatabase& db, const std::string& chosen, unsigned options) {
  options &= kConnectOptions;
  if (IsDsnLessConnectString(chosen)) return OpenDatabasePrompted(db, chosen, CDatabase::forceOdbcDialog | options);
  return OpenDatabasePrompted(db, chosen, options);
}

}  // namespace

void SetConnectPrompts(std::shared_ptr<IConnectPrompts> prompts) {
  std::lock_guard<std::mutex> lock(g_promptsLock);
  g_prompts = std::move(prompts);
}

std::shared_ptr<IConnectPrompts> GetConnectPrompts() {
  std::lock_guard<std::mutex> lock(g_promptsLock);
  return g_prompts;
}

bool OpenDatabasePrompted(CKVDatabase& db, const std::string& connectIn, unsigned options) {
  std::string connect = StripOdbcPrefix(connectIn);
  std::shared_ptr<IConnectPrompts> prompts = GetConnectPrompts();
  if ((options & CDatabase::noOdbcDialog) || !prompts) return Connect(db, connect, options);
  if (options & CDatabase::forceOdbcDialog) {
    std::optional<std::string> edited = prompts->EditConnectAttributes(connect);
    if (!edited) return false;
    return Connect(db, StripOdbcPrefix(*edited), options);
  }
  if (!NamesSource(connect)) {
    std::optional<std::string> chosen = prompts->ChooseDataSource();
    if (!chosen) return false;
    // What the string held besides (a user name, options) goes with the chosen source.
    std::string merged = *chosen;
    for (const ConnectStringEntry& e : ParseConnectString(connect))
      if (e.hasEquals && !HasConnectStringKey(merged, e.key)) merged = SetConnectStringValue(merged, e.key, e.value);
    return OpenChosen(db, merged, options);
  }
  return Connect(db, connect, options);
}

bool OpenWithDataSourceDialog(CKVDatabase& db, unsigned options) {
  std::shared_ptr<IConnectPrompts> prompts = GetConnectPrompts();
  if (!prompts) return Connect(db, std::string(), options);
  std::optional<std::string> chosen = prompts->ChooseDataSource();
  if (!chosen) return false;
  return OpenChosen(db, *chosen, options);
}

bool OpenWithFileDataSourceDialog(CKVDatabase& db) {
  std::shared_ptr<IConnectPrompts> prompts = GetConnectPrompts();
  if (!prompts) return Connect(db, "FILEDSN=", 0);
  std::optional<std::string> chosen = prompts->ChooseFileDataSource();
  if (!chosen) return false;
  return OpenDatabasePrompted(db, *chosen, 0);
}
