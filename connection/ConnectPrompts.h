#pragma once
// The dialogs that stand where a driver manager would prompt: the driver manager here never
// shows one, so the program asks through this interface and connects without prompting.
// The application installs its dialogs; tests install a scripted provider. Without a
// provider nothing is asked: a connect that would prompt tries the string as it is.
#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <optional>
#include <string>

#include "connection/KVDatabase.h"

class IConnectPrompts {
 public:
  virtual ~IConnectPrompts() = default;
  // The data-source dialog: the connection string of the chosen source ("DSN=name",
  // "FILEDSN=path" or "DRIVER={name}"); nothing when the user cancelled.
  virtual std::optional<std::string> ChooseDataSource() = 0;
  // The file data source dialog: "FILEDSN=path"; nothing when the user cancelled.
  virtual std::optional<std::string> ChooseFileDataSource() = 0;
  // The driver's dialog: the attributes of the string for the user to complete or change,
  // the password masked; the resulting string, or nothing when the user cancelled.
  virtual std::optional<std::string> EditConnectAttributes(const std::string& connect) = 0;
};

void SetConnectPrompts(std::shared_ptr<IConnectPrompts> prompts);
std::shared_ptr<IConnectPrompts> GetConnectPrompts();

// What the user typed into the attribute dialog while one connect ran (the string it made, the
// password with it), so that its Retry shows the dialog again with what was typed. It lives in
// memory only, as long as that connect.
struct ConnectTyping {
  std::optional<std::string> typed;
};

// Opens the connection with the string (without "ODBC;"), prompting as the options ask:
// noOdbcDialog never; forceOdbcDialog shows the attribute dialog first; neither completes: a
// string that names no data source or driver asks for one, and a connect that fails for want of
// what only the user can give (ConnectNeedsCompletion) asks for it in the attribute dialog, with
// the connection's attributes and the password empty, and connects with the answer. Nothing is
// asked while the command-line log is open. useCursorLib and openReadOnly go on to the connect.
// TRUE connected; FALSE when the user cancelled; CDBException (and the rest of OpenEx's) on
// failure. What the attribute dialog gave is left in `typing` when one is passed.
bool OpenDatabasePrompted(CKVDatabase& db, const std::string& connect, unsigned options,
                          ConnectTyping* typing = nullptr);

// The framework's open without a data source and with the connect text "ODBC;" (the
// data-source dialog) or "FILEDSN=" (the file data source dialog), then completion; the
// connect takes useCursorLib and openReadOnly of `options`.
bool OpenWithDataSourceDialog(CKVDatabase& db, unsigned options = 0, ConnectTyping* typing = nullptr);
bool OpenWithFileDataSourceDialog(CKVDatabase& db, ConnectTyping* typing = nullptr);

// True when the driver says that the server did not answer in time.
bool IsTimeoutFailure(const CDBException& error);

// True when a connect with this string failed this way for want of what the user must give:
// the server refused the login, or the connection could not be established and neither the
// string nor the data source it names holds a password.
bool ConnectNeedsCompletion(const std::string& connect, const CDBException& error);
