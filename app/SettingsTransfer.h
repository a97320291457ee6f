#pragma once
// The settings file: every value below the product key as one mirrored text record, then a
// copy of the state file, so that all settings move to another machine or user in one file
// and come back byte for byte. An import reads and checks the whole file before it touches
// anything, then replaces the product key in one rewrite of the store and the state file.
#include <string>
#include <vector>

#include "platform/registry/RegistryStore.h"

namespace kv::settings {

inline constexpr const char* kHeaderMark = "2B252C2A9E5C472f8EB402DE333468EB";
inline constexpr const char* kRecordEnd = "8EEC84410778415588C207844035302F";
inline constexpr const char* kEndMark = "BC3227DD007B45a8B3FA1B052B284A95";
inline constexpr const char* kFieldSeparator = "2EF9CD0EAFEA46b59FFBEDC9CBE8065D";
inline constexpr const char* kLineBreakMark = "E116DADF05A148aeA627A3DF0CDCB766";

inline constexpr const char* kSettingsExtension = "kvodbc61s";
inline constexpr const char* kSettingsFilter =
    "KVODBC 6.1 Settings Files (*.kvodbc61s)|*.kvodbc61s|All Files (*.*)|*.*";
inline constexpr const char* kProgramFileStem = "KVODBC61";

// Where the settings live: the store, the product key in it, and the state file.
struct SettingsPlace {
  reg::RegistryStore* store = nullptr;
  std::string productKey;
  std::string stateFile;
};

enum class SettingsFileKind { Invalid, Text, Hive };

// What a file is: a text settings file (it begins with the header mark), a registry hive
// saved from the product key ("regf" and the product name in its readable text), or
// neither (also when it cannot be read).
SettingsFileKind GetSettingsFileKind(const std::string& path, const std::string& productName);

// Writes the settings file (mode 0600, in one step: a failure leaves no partial file).
// A missing product key gives a file with the header, the end mark and the state file.
// False with the error text ("'<path>'.\n<reason>" for a file that failed).
bool ExportSettingsToFile(const SettingsPlace& place, const std::string& path, std::string& error);

// One value of a settings file.
struct SettingsRecord {
  std::string section;  // path below the product key
  std::string name;
  reg::Value value;
};
struct SettingsFileContent {
  std::vector<SettingsRecord> records;  // values to restore, in file order
  std::string stateText;                // the state file's bytes as they are to be written
};

// Reads a settings file's text (CR LF or LF line ends). Records of types other than text,
// number and bytes, and records without a section or a value name, are left out, as the
// format says. A file without its end mark, with a damaged record, or with a section path
// that has empty parts or ".." is refused: false with "Corrupted settings file." (prefixed
// by the quoted path when one is given).
bool ParseSettingsText(const std::string& text, SettingsFileContent& out, std::string& error,
                       const std::string& path = {});

// Checks the whole file, then replaces the product key with its values and the state file
// with its state. A refused file changes nothing. False with the error text.
bool ImportSettingsFromFile(const SettingsPlace& place, const std::string& path, std::string& error);

// The text of a failed file: "'<path>'.\n" and the system's text of `errnum`.
std::string FileErrorText(const std::string& path, int errnum);

// "<folder>/cs-KVODBC61-YYYY-MM-DD.kvodbc61s", or with " (2)", " (3)", ... before the
// extension while a file of that name exists.
std::string DefaultBackupFileName(const std::string& folder, int year, int month, int day);

// The suggested name of an export: program, computer, user and date joined by single
// hyphens ("KVODBC61-host-user-2026-12-17"); without the names when either is empty.
std::string DefaultExportFileName(const std::string& computer, const std::string& user, int year, int month,
                                  int day);

// Today's local date.
void LocalDate(int& year, int& month, int& day);

// A path ending in ".kvodbc61s" when its file name has no extension.
std::string WithSettingsExtension(const std::string& path);

// Reverses a text character by character: a valid UTF-8 sequence stays whole, any other byte
// is a character of its own.
std::string ReverseCharacters(const std::string& text);

}  // namespace kv::settings
