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

bool Connect(CKVDatabase& db, const std::string& connect) {
  return db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog);
}

// A chosen source: a driver alone still needs its attributes; a data source is completed.
bool OpenChosen(CKVDatabase& db, const std::string& chosen) {
  if (IsDsnLessConnectString(chosen)) return OpenDatabasePrompted(db, chosen, CDatabase::forceOdbcDialog);
  return OpenDatabasePrompted(db, chosen, 0);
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
  if ((options & CDatabase::noOdbcDialog) || !prompts) return Connect(db, connect);
  if (options & CDatabase::forceOdbcDialog) {
    std::optional<std::string> edited = prompts->EditConnectAttributes(connect);
    if (!edited) return false;
    return Connect(db, StripOdbcPrefix(*edited));
  }
  if (!NamesSource(connect)) {
    std::optional<std::string> chosen = prompts->ChooseDataSource();
    if (!chosen) return false;
    // What the string held besides (a user name, options) goes with the chosen source.
    std::string merged = *chosen;
    for (const ConnectStringEntry& e : ParseConnectString(connect))
      if (e.hasEquals && !HasConnectStringKey(merged, e.key)) merged = SetConnectStringValue(merged, e.key, e.value);
    return OpenChosen(db, merged);
  }
  return Connect(db, connect);
}

bool OpenWithDataSourceDialog(CKVDatabase& db) {
  std::shared_ptr<IConnectPrompts> prompts = GetConnectPrompts();
  if (!prompts) return Connect(db, std::string());
  std::optional<std::string> chosen = prompts->ChooseDataSource();
  if (!chosen) return false;
  return OpenChosen(db, *chosen);
}

bool OpenWithFileDataSourceDialog(CKVDatabase& db) {
  std::shared_ptr<IConnectPrompts> prompts = GetConnectPrompts();
  if (!prompts) return Connect(db, "FILEDSN=");
  std::optional<std::string> chosen = prompts->ChooseFileDataSource();
  if (!chosen) return false;
  return OpenDatabasePrompted(db, *chosen, 0);
}
