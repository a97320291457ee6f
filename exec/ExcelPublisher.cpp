/*
 * Turns a delimited text file into a workbook beside it and, for ExportToExcel, opens the result.
 * WriteWorkbook reads the text record by record and writes its cells into a temporary file, which
 * replaces the target only after the writer has closed without error. A cell becomes a number only
 * when its column is listed as numeric and IsRoundTripNumber accepts its text. Failures travel as
 * a false return with a message in errorText, which success leaves empty.
 */
#include "exec/ExcelPublisher.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/ErrorText.h"
#include "common/FileHelpers.h"
#include "common/StringHelpers.h"
#include "exec/ExportFormats.h"
#include "platform/fs/AtomicFile.h"
#include "platform/spreadsheet/XlsxWorkbook.h"
#include "platform/text/Utf8.h"

std::string WorkbookPathFor(const std::string& textFile) { return textFile + ".xlsx"; }

std::string WorkbookSheetName(const std::string& workbookPath) {
  std::string folder, title, extension;
  SplitPath(workbookPath, folder, title, extension);
  // A title of 31 bytes stays whole, one of 32 is cut to 30. Only the last extension is gone by
  // now, so "report.csv.xlsx" ends up as "report_csv".
  if (title.size() > 31) title = std::string(kv::Utf8Prefix(title, 30));
  std::string kept;
  for (char c : title)
    if (c != '[' && c != ']') kept += c;
  return SanitizeFileName(kept);
}

// The form is checked by hand because strtod alone would also take leading blanks, hexadecimal,
// "inf" and "nan". `value` may be written even when the answer is false, so it counts only after
// true.
bool IsRoundTripNumber(std::string_view text, double& value) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::string digits;  // mantissa digits without the point
  bool point = false, any = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits += c;
      any = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool expDigits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      ++i;
      expDigits = true;
    }
    if (!expDigits) return false;
  }
  if (i != text.size()) return false;
  // Only the span from the first to the last nonzero digit is significant: "1200.50" collects
  // 120050 and counts five digits, 12005. A mantissa of zeros has no span and passes.
  const std::size_t first = digits.find_first_not_of('0');
  if (first != std::string::npos) {
    const std::size_t last = digits.find_last_not_of('0');
    if (last - first + 1 > 15) return false;
  }
  const std::string owned(text);
  errno = 0;
  char* end = nullptr;
  value = std::strtod(owned.c_str(), &end);
  // strtod expects the decimal point of the current C locale; where that is not ".", it stops
  // early and the text is refused.
  if (end != owned.c_str() + owned.size() || errno == ERANGE || !std::isfinite(value)) return false;
  // C does not require errno to be set on underflow, so a zero made from nonzero digits is caught
  // here.
  if (value == 0.0 && first != std::string::npos) return false;  // underflow
  return true;
}

namespace {

// A file the system failed to make or write, told by its cause.
std::string SystemFailureText(const std::string& path, int err) {
  return "'" + path + "'\n" + FileExceptionText(FileErrorCauseFromErrno(err));
}

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};

}  // namespace

bool WriteWorkbook(const std::string& textFile, bool columnNames, const std::string& qualifier,
                   const std::string& delimiter, const std::set<int>& numericColumns,
                   int columnCount, std::string& errorText) {
  errorText = kUnknownErrorText;
  const std::string workbook = WorkbookPathFor(textFile);

  std::unique_ptr<std::FILE, FileCloser> in(std::fopen(textFile.c_str(), "rb"));
  if (!in) {
    std::string why = GetErrorText(errno);
    if (why.empty()) why = kUnknownErrorText;
    errorText = "'" + textFile + "'\n" + why;
    return false;
  }
  if (columnCount > kv::spreadsheet::kMaxColumns) {
    errorText = "The result has " + std::to_string(columnCount) +
                " columns; a workbook sheet holds at most " +
                std::to_string(kv::spreadsheet::kMaxColumns) + ".";
    return false;
  }

  // The workbook is written into a temporary file beside the target and put in its place only
  // when whole: a workbook that does not fit leaves the one that was there, and nothing else.
  kv::fs::ReplacementFile file;
  if (const int err = file.Open(workbook); err != 0) {
    errorText = "'" + workbook + "'\n" + FileWriteFailureText(err, file.OpenFailure());
    return false;
  }

  bool ok = false;
  {
    // Writer and reader live only in this block, so both are gone before the temporary file is
    // abandoned or committed.
    kv::spreadsheet::XlsxWorkbookWriter writer;
    std::string error;
    // The sheet is named after the final workbook, not after the temporary path being written.
    if (writer.Create(file.WritePath(), WorkbookSheetName(workbook), error)) {
      DelimitedTextReader reader(in.get(), qualifier, delimiter);
      // The placeholders stand in the file for empty fields and names; in the workbook those
      // are empty cells, whatever the delimiter was.
      const bool placeholders = UsesPublishPlaceholders(delimiter);
      std::vector<std::string> fields;
      long row = 0;
      ok = true;
      while (ok && reader.ReadLine(fields)) {
        const bool header = columnNames && row == 0;
        for (int c = 0; ok && c < static_cast<int>(fields.size()); ++c) {
          const std::string& v = fields[c];
          // A skipped field still uses up its column number, so the fields after it keep their
          // places.
          if (v.empty() || (placeholders && v == (header ? kNoNamePlaceholder : kNullPlaceholder))) continue;
          double number = 0;
          // Column numbers count from 0. In a numeric column "12.50" is stored as 12.5, while
          // "n/a" or a 16-digit key stays text; a header is text in any column.
          if (!header && numericColumns.count(c) && IsRoundTripNumber(v, number))
            ok = writer.WriteNumber(row, c, number, error);
          else
            ok = writer.WriteString(row, c, v, error);
        }
        ++row;
      }
      // ReadLine's false ends the loop on a read error too, which must not pass for a complete
      // file.
      if (ok && std::ferror(in.get())) {
        error = "'" + textFile + "'\n" + GetErrorText(errno);
        ok = false;
      }
      if (ok && columnNames) writer.FreezeFirstRow();
      std::string closeError;
      // Close runs after a failed cell as well, but its error is taken only when nothing failed
      // earlier, so the first cause is the one reported.
      if (!writer.Close(closeError) && ok) {
        // The first line of closeError gives way to the target's name. Without a line break, npos
        // + 1 wraps to 0 and the whole text is kept.
        error = writer.SystemError() != 0 ? SystemFailureText(workbook, writer.SystemError())
                                          : "'" + workbook + "'\n" + closeError.substr(closeError.find('\n') + 1);
        ok = false;
      }
    } else {
      error = writer.SystemError() != 0 ? SystemFailureText(workbook, writer.SystemError())
                                        : "'" + workbook + "'\nThe workbook could not be created.";
    }
    if (!ok) errorText = Trim(error).empty() ? kUnknownErrorText : Trim(error);
  }
  if (!ok) {
    file.Abandon();
    return false;
  }
  // Until this succeeds, an earlier workbook of that name is still in place.
  if (const int err = file.Commit(); err != 0) {
    errorText = SystemFailureText(workbook, err);
    return false;
  }
  errorText.clear();
  return true;
}

bool ExportToExcel(const std::string& textFile, bool columnNames, const std::string& qualifier,
                   const std::string& delimiter, const std::set<int>& numericColumns,
                   int columnCount, std::string& errorText) {
  if (!WriteWorkbook(textFile, columnNames, qualifier, delimiter, numericColumns, columnCount, errorText))
    return false;
  const std::string workbook = WorkbookPathFor(textFile);
  std::string openError;
  if (!kv::spreadsheet::OpenWorkbook(workbook, openError)) {
    // A blank message from the opener is replaced, so that false comes with a text to show.
    errorText = Trim(openError).empty() ? kUnknownErrorText : Trim(openError);
    return false;
  }
  errorText.clear();
  return true;
}
