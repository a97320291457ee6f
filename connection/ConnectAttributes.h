#pragma once
// What the program's own connection dialogs work on: the data sources and drivers the driver
// manager knows, and the attributes of a connection string as rows to edit.
#include <optional>
#include <string>
#include <utility>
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
  // The value the data source itself holds for the key: a row that still has it is left to
  // the data source and stays out of the string.
  std::optional<std::string> stored;
};

// The attributes of a data source as the driver manager reads them (a user data source before a
// system one of the same name), in their order; empty when there is no such data source.
using DataSourceAttributes = std::vector<std::pair<std::string, std::string>>;
DataSourceAttributes ReadDataSourceAttributes(const std::string& dsn);

// The entries of the string as rows (without a leading "ODBC"), followed by a user and a
// password row when the string has none, so the user can fill them in. With the attributes of
// the data source the string names, those come after its DSN row, each taken over by the
// string's entry for the same key; a password the data source holds is never shown.
std::vector<ConnectAttribute> AttributesForEditing(const std::string& connect,
                                                   const DataSourceAttributes& dataSource = {});
// The rows of a connection as the attribute dialog shows them: a string that names a data
// source with that data source's own attributes.
std::vector<ConnectAttribute> AttributesOfConnection(const std::string& connect);
// The string of the rows: rows without a key are dropped, and so are user and password rows
// left empty and rows that still hold the data source's value; values are quoted as needed.
std::string ConnectStringFromAttributes(const std::vector<ConnectAttribute>& rows);
// A title for the dialog: the data source or driver the string names.
std::string ConnectAttributesTitle(const std::string& connect);
