#include "connection/ConnectPrompts.h"

#include <mutex>
#include <string_view>
#include <vector>

#include "common/AppLog.h"
#include "common/ConnectString.h"
#include "connection/ConnectAttributes.h"
#include "connection/ServerCall.h"

namespace {

std::mutex g_promptsLock;
std::shared_ptr<IConnectPrompts> g_prompts;

bool NamesSource(const std::string& connect) {
  return HasConnectStringKey(connect, "DSN") || HasConnectStringKey(connect, "FILEDSN") ||
         HasConnectStringKey(connect, "DRIVER");
}

// The options that are not about prompting go on to the connect.
constexpr unsigned kConnectOptions = CDatabase::useCursorLib | CDatabase::openReadOnly;

// The driver connects off the UI thread: a server that does not answer leaves the program
// painting, and the user may cancel the attempt.
bool Connect(CKVDatabase& db, const std::string& connect, unsigned options) {
  return OpenExWaiting(db, connect, CDatabase::noOdbcDialog | (options & kConnectOptions));
}

// The attribute dialog over the string, then the connect with what it gave.
bool EditAndConnect(CKVDatabase& db, IConnectPrompts& prompts, const std::string& connect, unsigned options,
                    ConnectTyping* typing) {
  std::optional<std::string> edited = prompts.EditConnectAttributes(connect);
  if (!edited) return false;
  if (typing) typing->typed = *edited;
  return Connect(db, StripOdbcPrefix(*edited), options);
}

// The string as it is; when that fails for want of what only the user can give, the attribute
// dialog asks for it, starting from the string without its password.
bool Complete(CKVDatabase& db, IConnectPrompts& prompts, const std::string& connect, unsigned options,
              ConnectTyping* typing) {
  try {
    return Connect(db, connect, options);
  } catch (const CDBException& e) {
    if (IsLogOpen() || !ConnectNeedsCompletion(connect, e)) throw;
  }
  return EditAndConnect(db, prompts, RemovePasswordEntries(connect), options, typing);
}

// A chosen source: a driver alone still needs its attributes; a data source is completed.
bool OpenChosen(CKVDatabase& db, const std::string& chosen, unsigned options, ConnectTyping* typing) {
  options &= kConnectOptions;
  if (IsDsnLessConnectString(chosen))
    return OpenDatabasePrompted(db, chosen, CDatabase::forceOdbcDialog | options, typing);
  return OpenDatabasePrompted(db, chosen, options, typing);
}

// The SQLSTATEs of the exception's diagnostic records ("State:28000,Native:...").
std::vector<std::string> States(const CDBException& e) {
  std::vector<std::string> states;
  const std::string& text = e.m_strStateNativeOrigin;
  for (size_t at = text.find("State:"); at != std::string::npos; at = text.find("State:", at + 6))
    states.push_back(text.substr(at + 6, 5));
  return states;
}

}  // namespace

bool IsTimeoutFailure(const CDBException& error) {
  for (const std::string& s : States(error))
    if (s.compare(0, 3, "HYT") == 0) return true;
  return error.m_strError.find("timeout expired") != std::string::npos ||
         error.m_strError.find("timed out") != std::string::npos;
}

bool ConnectNeedsCompletion(const std::string& connect, const CDBException& error) {
  const std::vector<std::string> states = States(error);
  auto anyState = [&](std::string_view prefix) {
    for (const std::string& s : states)
      if (s.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  };
  // A refused login (28000). psqlODBC reports the server's refusal of a password as a failed
  // connection (08001); the server's own words tell it apart.
  if (anyState("28")) return true;
  // A server that did not answer in time wants nothing of the user: asking would only start the
  // wait again.
  if (IsTimeoutFailure(error)) return false;
  if (anyState("08") && error.m_strError.find("password authentication failed") != std::string::npos) return true;
  if (!anyState("08")) return false;
  // A connection that could not be established and holds no password: the server may well want
  // one, or the attributes may be incomplete. Either way the user completes them.
  if (GetPasswordValue(connect)) return false;
  if (!IsDsnLessConnectString(connect))
    for (const auto& [key, value] : ReadDataSourceAttributes(GetDsnFromConnectString(true, connect)))
      if (IsPasswordKey(key) && !value.empty()) return false;
  return true;
}

void SetConnectPrompts(std::shared_ptr<IConnectPrompts> prompts) {
  std::lock_guard<std::mutex> lock(g_promptsLock);
  g_prompts = std::move(prompts);
}

std::shared_ptr<IConnectPrompts> GetConnectPrompts() {
  std::lock_guard<std::mutex> lock(g_promptsLock);
  return g_prompts;
}

bool OpenDatabasePrompted(CKVDatabase& db, const std::string& connectIn, unsigned options, ConnectTyping* typing) {
  std::string connect = StripOdbcPrefix(connectIn);
  std::shared_ptr<IConnectPrompts> prompts = GetConnectPrompts();
  if ((options & CDatabase::noOdbcDialog) || !prompts) return Connect(db, connect, options);
  if (options & CDatabase::forceOdbcDialog) return EditAndConnect(db, *prompts, connect, options, typing);
  if (!NamesSource(connect)) {
    std::optional<std::string> chosen = prompts->ChooseDataSource();
    if (!chosen) return false;
    // What the string held besides (a user name, options) goes with the chosen source.
    std::string merged = *chosen;
    for (const ConnectStringEntry& e : ParseConnectString(connect))
      if (e.hasEquals && !HasConnectStringKey(merged, e.key)) merged = SetConnectStringValue(merged, e.key, e.value);
    return OpenChosen(db, merged, options, typing);
  }
  return Complete(db, *prompts, connect, options, typing);
}

bool OpenWithDataSourceDialog(CKVDatabase& db, unsigned options, ConnectTyping* typing) {
  std::shared_ptr<IConnectPrompts> prompts = GetConnectPrompts();
  if (!prompts) return Connect(db, std::string(), options);
  std::optional<std::string> chosen = prompts->ChooseDataSource();
  if (!chosen) return false;
  return OpenChosen(db, *chosen, options, typing);
}

bool OpenWithFileDataSourceDialog(CKVDatabase& db, ConnectTyping* typing) {
  std::shared_ptr<IConnectPrompts> prompts = GetConnectPrompts();
  if (!prompts) return Connect(db, "FILEDSN=", 0);
  std::optional<std::string> chosen = prompts->ChooseFileDataSource();
  if (!chosen) return false;
  return OpenDatabasePrompted(db, *chosen, 0, typing);
}
