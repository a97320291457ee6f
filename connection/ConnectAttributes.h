#pragma once
// What the program's own connection dialogs work on: the data sources and drivers the driver
// manager knows, and the attributes of a connection string as rows to edit.
#include <string>
#include <vector>

struct DataSourceEntry {
  std::string name;
  std::string description;  // the driver's name
};

// The user (system == false) or system data sources of the driver manager, in its order.
std::vector<DataSourceEntry> ListDataSources(bool system);
// The installed drivers' names.
std::vector<std::string> ListDrivers();

struct ConnectAttribute {
  std::string key;
  std::string value;
  bool password = false;  // shown masked
};

// The entries of the string as rows (without a leading "ODBC"), followed by a user and a
// password row when the string has none, so the user can fill them in.
std::vector<ConnectAttribute> AttributesForEditing(const std::string& connect);
// The string of the rows: rows without a key are dropped, and so are the added user and
// password rows left empty; values are quoted as needed.
std::string ConnectStringFromAttributes(const std::vector<ConnectAttribute>& rows);
// A title for the dialog: the data source or driver the string names.
std::string ConnectAttributesTitle(const std::string& connect);
