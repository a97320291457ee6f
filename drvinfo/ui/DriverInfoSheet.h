#pragma once
// The "ODBC Driver Information" sheet: eight pages that describe the driver and data source
// of an open connection, and its text report saved through "Save As...".
#include <sql.h>
#include <sqlext.h>

#include <functional>
#include <string>

class CKVDatabase;
class wxWindow;

struct DriverInfoSheetOptions {
  // Made current (SQL_ATTR_CURRENT_CATALOG) before the pages load; empty: none. A refusal
  // or any exception of this step is ignored.
  std::string initialCatalog;
  // The connection was opened through the ODBC cursor library: the notice and the report
  // line say so. The sheet does not open anything itself.
  bool cursorLib = false;
  // The link of "ODBC &Scalar Functions:" on the Functions page, as the caller gave it
  // (surrounding quotes are stripped; only http, https and file links are opened); empty:
  // the built-in web-search address.
  std::string scalarFunctionsLink;
  // The host's explorer pair for the list views of the Functions and Limits pages. GTK has
  // no explorer look; kept so the caller hands over what it computed.
  bool vistaOrLater = true;
  int explorerTheme = 1;
};

// Runs the modal sheet with its eight pages over an open connection and returns when the
// user has closed it (Close, Escape or the close box). `parent` null: the application's top
// window. The connection is not owned and is left open. UI thread only; needs a running wx
// application.
// Throws what building the sheet throws (CDBException, std::bad_alloc, std::exception);
// errors inside the sheet (saving the report, the Data Types page) are shown in its own
// message boxes and never leave it.
void ShowDriverInfoSheet(wxWindow* parent, CKVDatabase& database, const DriverInfoSheetOptions& options);

// Tests answer the report's save dialog in place of the user: given the default file name,
// the chosen full path, or an empty one for Cancel. An empty function restores the dialog.
using ReportPathAnswerer = std::function<std::string(const std::string& defaultName)>;
void SetReportPathAnswerer(ReportPathAnswerer answerer);
