#pragma once
// The one ODBC connection-string tokenizer of the program and every helper that splits,
// compares or strips connection strings. Entries are "key=value" separated by ";"; a value
// may be enclosed in braces, inside which ";" is plain text and "}}" stands for "}". Keys
// compare case-insensitively; a keyword inside a longer keyword ("DSN" in "FILEDSN", "UID"
// in "GUID", "PWD" in "NEWPWD") is never taken for it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ConnectStringEntry {
  std::string key;          // trimmed, as written
  std::string value;        // decoded: braces removed, "}}" read as "}"
  bool hasEquals = false;   // false for a bare word such as the "ODBC" of "ODBC;"
  bool braced = false;
  size_t begin = 0;         // first byte of the entry in the source (leading blanks included)
  size_t end = 0;           // one past its last byte; its ";" is not part of it
  size_t valueBegin = 0;    // first byte after "=" (== end when there is no "=")
};

// Entries in order of appearance; empty segments (";;") are skipped. An opening brace
// without its closing one runs to the end of the string.
std::vector<ConnectStringEntry> ParseConnectString(std::string_view connect);

// True when the trimmed key equals `wanted` ignoring case.
bool IsConnectStringKey(std::string_view key, std::string_view wanted);

// The decoded value of the first entry with this key; nothing when absent.
std::optional<std::string> GetConnectStringValue(std::string_view connect, std::string_view key);
bool HasConnectStringKey(std::string_view connect, std::string_view key);

// The string without every entry whose key the predicate accepts; everything else is kept as
// written. An entry leaves with the ";" after it, or the one before it when it is last.
std::string RemoveConnectStringEntries(std::string_view connect,
                                       const std::function<bool(std::string_view key)>& remove);
std::string RemoveConnectStringKey(std::string_view connect, std::string_view key);

// Sets the value of the first entry with this key (quoted as needed), or appends the entry.
std::string SetConnectStringValue(std::string_view connect, std::string_view key,
                                  std::string_view value);

// A value as it must be written: in braces, with "}" doubled, when it holds ";", a brace, or
// blanks at either end; otherwise unchanged (some drivers, SQLite's among them, take braces
// around a value literally, so plain values stay plain).
std::string QuoteConnectStringValue(std::string_view value);
// Always in braces, "}" doubled.
std::string BraceConnectStringValue(std::string_view value);
// A value as it must be written after this key: a driver name always in braces, a data source
// name unbraced (below), any other value as QuoteConnectStringValue writes it.
std::string ConnectStringValueFor(std::string_view key, std::string_view value);

// Data source names. The driver manager reads a braced DSN value ("}}" for "}") as the standard
// says, but the driver reads the string again for its own attributes, and some (SQLite's,
// psqlODBC) take the braces as part of the name: they find no such data source and connect with
// their defaults to another database, or another server, than the one chosen. A name is
// therefore written unbraced, which the driver manager and every driver read as it stands up to
// the next ";" ("}", "}}", "=" and inner blanks included). A name that holds ";" or begins with
// "{" cannot be written so, and no data source is named with a blank at either end (the driver
// manager trims the names it lists): such a name cannot be passed on.
bool IsWritableDataSourceName(std::string_view name);
// The words that refuse a name IsWritableDataSourceName rejects.
std::string DataSourceNameRefusal(std::string_view name);
// "DSN=" and the name, unbraced; a name that cannot be written unbraced is braced, which
// UnbraceDataSourceNames then refuses, so that it never reaches another data source.
std::string DataSourceConnectString(std::string_view name);
// The string as the driver manager is given it: every braced DSN value written unbraced; throws
// std::invalid_argument with DataSourceNameRefusal when a braced one cannot be. Unbraced values
// stay as they stand (the driver manager and the drivers read those alike).
std::string UnbraceDataSourceNames(std::string_view connect);

// "DRIVER={name}" with any "}" of the name doubled, whatever the name holds.
std::string DriverNameConnectString(std::string_view driverName);
// The text unchanged when it holds "DRIVER=" (any case), else DriverNameConnectString of it.
std::string MakeDriverConnectString(std::string_view text);

// Keys that carry a password: PWD and PASSWORD, and the variants drivers use (a prefix such
// as SSL, Proxy, KeyStore or TrustStore, or a trailing number as in PWD1, PASSWORD2).
bool IsPasswordKey(std::string_view key);

// The string without any password entry (every password key removed).
std::string RemovePasswordEntries(std::string_view connect);
// The string with every password value emptied, the "PWD=" keywords kept.
std::string RemovePasswordValues(std::string_view connect);
// The decoded value of the PWD entry, else of the PASSWORD entry.
std::optional<std::string> GetPasswordValue(std::string_view connect);

// The string without a leading "ODBC;" (any case).
std::string StripOdbcPrefix(std::string_view connect);

// The DSN (useDsn) or FILEDSN value of the string; empty when there is none.
void GetDsnFromConnectString(bool useDsn, std::string& name, std::string_view connect);
std::string GetDsnFromConnectString(bool useDsn, std::string_view connect);

// True when the string has a DRIVER entry and names no data source: no non-empty DSN entry and
// no FILEDSN entry; when "DB2" occurs anywhere in it, only a FILEDSN entry rules it out.
bool IsDsnLessConnectString(std::string_view connect);
bool IsDsnLessConnectString(const char* connect);

// `result` = the string without any password entry.
void RemovePasswordEntry(std::string& result, std::string_view connect);

// noValue = the string with every password value emptied; noPassword = without any password
// entry; password = the decoded PWD (else PASSWORD) value, left unchanged when there is none.
void SplitPasswordFromConnectString(std::string_view connect, std::string& noValue,
                                    std::string& noPassword, std::string& password);
