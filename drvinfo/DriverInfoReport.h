#pragma once
// The driver information report: the eight pages' data in sheet order, the report text, its
// default file name and its safe saving.
#include <memory>
#include <string>
#include <vector>

#include "drvinfo/DriverInfoSource.h"
#include "drvinfo/InfoPageData.h"

namespace drvinfo {

// The eight pages' data in tab and report order: Driver Information, Functions, Supported
// SQL, Data Types, Identifiers, Limits, Misc. 1, Misc. 2.
std::vector<std::unique_ptr<InfoPageData>> MakeInfoPages();

// The report as the pages stand: title, underline, the cursor-library line and every
// page's section, with "\n" line ends.
std::string WriteReport(DriverInfoSource& source, const std::vector<InfoPageData*>& pages, bool cursorLib);

// Loads fresh pages from the source and returns the report as it is saved (CR LF).
std::string BuildDriverInfoReport(DriverInfoSource& source, bool cursorLib);

// "[DBMS_version_driver_version]": the driver name cut at its last ".", the whole at most
// 244 characters when longer than 260, every character other than a letter, a digit or "_"
// made "_".
std::string DefaultReportName(const std::string& dbmsName, const std::string& dbmsVersion,
                              const std::string& driverName, const std::string& driverVersion);
std::string DefaultReportName(DriverInfoSource& source);

// Writes the report bytes to `path` through a temporary file in the same folder that then
// replaces the target, so a failure leaves an existing file as it was and no partial file
// behind. False with `error` = "'path'\n" and the cause of the failure.
bool SaveReport(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace drvinfo
