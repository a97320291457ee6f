#pragma once
// Publishing a delimited-text file as a workbook: the file T written by a save run (or by the
// result view's grid export) becomes T + ".xlsx" beside it, numeric columns as numbers where
// the text survives the trip through a number, everything else as text, and the workbook is
// opened with the desktop's program. The text file itself is never changed.
#include <set>
#include <string>
#include <string_view>

// The workbook name of a delimited file.
std::string WorkbookPathFor(const std::string& textFile);

// The sheet name for a workbook path: its file name without the last extension, cut to 30
// bytes when longer than 31, without "[" and "]", every character other than a letter or digit
// made "_".
std::string WorkbookSheetName(const std::string& workbookPath);

// True when `text` is a decimal number (sign, digits, point, exponent) whose value a workbook
// number keeps exactly as written: at most 15 significant digits and within a double's range.
bool IsRoundTripNumber(std::string_view text, double& value);

// Writes the workbook WorkbookPathFor(textFile), in place of any workbook of that name only once
// it is whole. False with `errorText` set (a failure of the system told by its cause); the
// workbook of that name is then as it was, and nothing else is left.
bool WriteWorkbook(const std::string& textFile, bool columnNames, const std::string& qualifier,
                   const std::string& delimiter, const std::set<int>& numericColumns,
                   int columnCount, std::string& errorText);

// Writes the workbook and opens it, waiting for the desktop's opener to end (for workers). False
// with `errorText` set: a failed write leaves what WriteWorkbook leaves; a complete workbook
// stays when only opening it failed.
bool ExportToExcel(const std::string& textFile, bool columnNames, const std::string& qualifier,
                   const std::string& delimiter, const std::set<int>& numericColumns,
                   int columnCount, std::string& errorText);
