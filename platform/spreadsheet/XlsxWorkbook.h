#pragma once
// Workbooks in place of spreadsheet automation: one sheet written row by row into an .xlsx
// file with constant memory (rows are streamed to a temporary file, never held), every cell
// centred vertically, columns sized to their widest text, the first row optionally frozen;
// and the opening of a finished workbook with the desktop's program.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/shell/ShellLaunch.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace kv::spreadsheet {

// The limits of a workbook sheet.
inline constexpr long kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;
inline constexpr int kMaxCellChars = 32767;

class XlsxWorkbookWriter {
 public:
  XlsxWorkbookWriter() = default;
  ~XlsxWorkbookWriter();
  XlsxWorkbookWriter(const XlsxWorkbookWriter&) = delete;
  XlsxWorkbookWriter& operator=(const XlsxWorkbookWriter&) = delete;

  // Starts the workbook `path` with one sheet named `sheetName` (at most 31 characters, none
  // of []:*?/\). False with a readable error.
  bool Create(const std::string& path, const std::string& sheetName, std::string& error);
  // Cells are written in row order; a row or column past the limits, or a text longer than a
  // cell holds, fails with a readable error.
  bool WriteString(long row, int column, std::string_view text, std::string& error);
  bool WriteNumber(long row, int column, double value, std::string& error);
  // Keeps the first row in view while the rest scrolls.
  void FreezeFirstRow();
  // Sizes the columns to their widest text and writes the file. False with a readable error;
  // the file may then be incomplete and the caller deletes it.
  bool Close(std::string& error);
  // The errno of the system call that failed the last Create or Close (a full disk, a folder
  // that cannot be written), or 0 when the failure was not the system's.
  int SystemError() const { return m_systemError; }

 private:
  bool CheckCell(long row, int column, std::string& error) const;
  void Widen(int column, std::size_t chars);

  lxw_workbook* m_workbook = nullptr;
  lxw_worksheet* m_sheet = nullptr;
  lxw_format* m_centred = nullptr;
  std::string m_path;
  std::string m_tempFolder;
  int m_systemError = 0;
  std::basic_string<unsigned short> m_widths;  // widest text per column, in characters
};

// Characters (code points) of a UTF-8 text.
std::size_t CountChars(std::string_view text);

// Opens a finished workbook with the desktop's program, waiting for the desktop's opener to
// end however long it takes (for workers). Tests replace the opener.
using WorkbookOpener = std::function<bool(const std::string& path, std::string& error)>;
void SetWorkbookOpener(WorkbookOpener opener);
bool OpenWorkbook(const std::string& path, std::string& error);

// The same without waiting (for windows): null with `error` when the opener cannot even be
// started; otherwise the started opener (one that has ended already for a test's opener).
std::unique_ptr<kv::shell::StartedOpener> StartOpeningWorkbook(const std::string& path, std::string& error);

}  // namespace kv::spreadsheet
