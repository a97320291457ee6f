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

// Opens the connection with the string (without "ODBC;"), prompting as the options ask:
// noOdbcDialog never; forceOdbcDialog shows the attribute dialog first; neither asks only
// when the string names no data source or driver. useCursorLib and openReadOnly go on to
// the connect. TRUE connected; FALSE when the user cancelled; CDBException (and the rest of
// OpenEx's) on failure.
bool OpenDatabasePrompted(CKVDatabase& db, const std::string& connect, unsigned options);

// The framework's open without a data source and with the connect text "ODBC;" (the
// data-source dialog) or "FILEDSN=" (the file data source dialog), then completion; the
// connect takes useCursorLib and openReadOnly of `options`.
bool OpenWithDataSourceDialog(CKVDatabase& db, unsigned options = 0);
bool OpenWithFileDataSourceDialog(CKVDatabase& db);
