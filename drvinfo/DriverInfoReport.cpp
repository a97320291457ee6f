/*
 * Builds the driver report as text, proposes a file name for it and saves it.
 * BuildDriverInfoReport makes fresh pages, loads them one by one from the source and passes them
 * to WriteReport, which lets each page append its section to one string; line ends are converted
 * once, at the end. SaveReport writes the bytes as given, so the conversion has to come before it.
 */
#include "drvinfo/DriverInfoReport.h"

#include <cctype>

#include "common/ErrorText.h"
#include "common/StringHelpers.h"
#include "drvinfo/InfoHelpers.h"
#include "platform/fs/AtomicFile.h"

namespace drvinfo {

std::vector<std::unique_ptr<InfoPageData>> MakeInfoPages() {
  std::vector<std::unique_ptr<InfoPageData>> pages;
  pages.push_back(std::make_unique<DriverInfoData>());
  pages.push_back(std::make_unique<FunctionsData>());
  pages.push_back(std::make_unique<SupportedSqlData>());
  pages.push_back(std::make_unique<DataTypesData>());
  pages.push_back(std::make_unique<IdentifiersData>());
  pages.push_back(std::make_unique<LimitsData>());
  pages.push_back(std::make_unique<Misc1Data>());
  pages.push_back(std::make_unique<Misc2Data>());
  return pages;
}

std::string WriteReport(DriverInfoSource& source, const std::vector<InfoPageData*>& pages, bool cursorLib) {
  std::string out = "ODBC Driver Information\n-----------------------\n\n";
  out += cursorLib ? "Cursor Library is Loaded\n\n" : "Cursor Library is Not Loaded\n\n";
  for (InfoPageData* page : pages) page->WriteText(source, out);
  return out;
}

std::string BuildDriverInfoReport(DriverInfoSource& source, bool cursorLib) {
  auto pages = MakeInfoPages();
  std::vector<InfoPageData*> order;
  for (auto& page : pages) {
    page->LoadData(source);
    // The plain pointers are borrowed; `pages` owns the objects and outlives the WriteReport call
    // below.
    order.push_back(page.get());
  }
  return ToCrLf(WriteReport(source, order, cursorLib));
}

std::string DefaultReportName(const std::string& dbmsName, const std::string& dbmsVersion,
                              const std::string& driverName, const std::string& driverVersion) {
  std::string driver = driverName;
  size_t dot = driver.rfind('.');
  // A name without a dot is kept whole; "a.b.so" becomes "a.b".
  if (dot != std::string::npos) driver.erase(dot);
  std::string name = dbmsName + "_" + dbmsVersion + "_" + driver + "_" + driverVersion;
  if (CharCount(name) > 260) name = FirstChars(name, 244);
  // One "_" per character: a letter outside ASCII is one character, not its bytes.
  std::string safe;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    // UTF-8 continuation bytes have the form 10xxxxxx. Skipping them leaves the lead byte to stand
    // for the whole character.
    if ((c & 0xC0) == 0x80) continue;
    // The dots of version numbers become "_" too: "My DB", "1.2", "drv.so" and "3.0" give
    // "[My_DB_1_2_drv_3_0]".
    bool keep = c < 0x80 && (std::isalnum(c) || c == '_');
    safe += keep ? static_cast<char>(c) : '_';
  }
  return "[" + safe + "]";
}

std::string DefaultReportName(DriverInfoSource& source) {
  auto info = [&](SQLUSMALLINT item) { return Trim(source.InfoString(item, 260)); };
  return DefaultReportName(info(SQL_DBMS_NAME), info(SQL_DBMS_VER), info(SQL_DRIVER_NAME), info(SQL_DRIVER_VER));
}

bool SaveReport(const std::string& path, const std::string& bytes, std::string& error) {
  // A replaced report keeps its mode; a file the user may not write is refused.
  std::string why;
  const int err = kv::fs::ReplaceUserFile(path, bytes, &why);
  if (err == 0) return true;
  error = "'" + path + "'\n" + FileWriteFailureText(err, why);
  return false;
}

}  // namespace drvinfo
