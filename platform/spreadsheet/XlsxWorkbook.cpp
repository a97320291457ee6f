/*
 * Writes one sheet through libxlsxwriter and opens finished workbooks. Create opens the file and
 * its sheet, the write methods check each cell and note how wide its column must be, and Close
 * applies those widths before the library assembles the file. The widths can only be set at the
 * end because rows are streamed and the widest text is not known earlier. Opening goes through a
 * replaceable process-wide opener, or the desktop's when none is set.
 */
#include "platform/spreadsheet/XlsxWorkbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/paths/UserFolders.h"
#include "platform/shell/ShellLaunch.h"
#include "platform/text/Utf8.h"

namespace kv::spreadsheet {

namespace {

// Guards g_opener, which is copied out under the lock and called after it is released.
std::mutex g_openerLock;
WorkbookOpener g_opener;

std::string LibraryError(lxw_error e) {
  const char* text = lxw_strerror(e);
  return text != nullptr ? text : "The workbook could not be written.";
}

// The library's failures whose cause the system gave, in errno, as it returns.
bool IsSystemFailure(lxw_error e) {
  // Only for these codes is errno worth keeping; for the others Close records 0.
  switch (e) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Counts every byte that is not a continuation byte (10xxxxxx). "é" is C3 A9: C3 counts, A9 does
// not, so the result is 1.
std::size_t CountChars(std::string_view text) {
  std::size_t n = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// A workbook still open is closed here and its error is lost, so a caller that needs the outcome
// calls Close first.
XlsxWorkbookWriter::~XlsxWorkbookWriter() {
  if (m_workbook != nullptr) {
    std::string ignored;
    Close(ignored);
  }
}

bool XlsxWorkbookWriter::Create(const std::string& path, const std::string& sheetName,
                                std::string& error) {
  m_path = path;
  m_systemError = 0;
  m_tempFolder = kv::paths::TempFolder();
  lxw_workbook_options options{};
  // Each row is flushed once a later one begins, which is why cells must arrive in row order.
  options.constant_memory = LXW_TRUE;
  // The library gets a pointer, not a copy, so the text lives in a member that lasts until Close.
  // Null leaves the choice of folder to the library.
  options.tmpdir = m_tempFolder.empty() ? nullptr : m_tempFolder.data();
  options.use_zip64 = LXW_TRUE;
  // Cleared so that an errno left by some earlier call is not reported as the cause.
  errno = 0;
  m_workbook = workbook_new_opt(path.c_str(), &options);
  if (m_workbook == nullptr) {
    m_systemError = errno;
    error = "'" + path + "'\nThe workbook could not be created.";
    return false;
  }
  m_sheet = workbook_add_worksheet(m_workbook, sheetName.empty() ? nullptr : sheetName.c_str());
  // A name the library refuses does not fail Create: the sheet gets the library's default name
  // instead.
  if (m_sheet == nullptr) m_sheet = workbook_add_worksheet(m_workbook, nullptr);
  if (m_sheet == nullptr) {
    error = "'" + path + "'\nThe workbook could not be created.";
    return false;
  }
  // Without the format, cells are still written, only not centred.
  m_centred = workbook_add_format(m_workbook);
  if (m_centred != nullptr) format_set_align(m_centred, LXW_ALIGN_VERTICAL_CENTER);
  return true;
}

// Rows and columns count from 0, so row 1048575 is the last accepted and row 1048576 fails.
bool XlsxWorkbookWriter::CheckCell(long row, int column, std::string& error) const {
  if (m_sheet == nullptr) {
    error = "The workbook is not open.";
    return false;
  }
  if (row >= kMaxRows) {
    error = "The result has more rows than a workbook sheet holds (" + std::to_string(kMaxRows) +
            ", the header row included).";
    return false;
  }
  if (column >= kMaxColumns) {
    error = "The result has more columns than a workbook sheet holds (" +
            std::to_string(kMaxColumns) + ").";
    return false;
  }
  return true;
}

// Grows the list with zeros up to this column and keeps the larger width. A text of 300 characters
// counts as 255.
void XlsxWorkbookWriter::Widen(int column, std::size_t chars) {
  if (static_cast<std::size_t>(column) >= m_widths.size()) m_widths.resize(column + 1, 0);
  const auto capped = static_cast<unsigned short>(std::min<std::size_t>(chars, 255));
  if (capped > m_widths[column]) m_widths[column] = capped;
}

bool XlsxWorkbookWriter::WriteString(long row, int column, std::string_view text,
                                     std::string& error) {
  if (!CheckCell(row, column, error)) return false;
  // A workbook is XML, which holds only valid UTF-8: bytes that are not go as U+FFFD.
  const std::string owned = kv::ToValidUtf8(text);
  // Counted after the repair, since replacing bytes can change the number of characters.
  const std::size_t chars = CountChars(owned);
  if (chars > static_cast<std::size_t>(kMaxCellChars)) {
    error = "Row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1) +
            " holds " + std::to_string(chars) + " characters; a workbook cell holds at most " +
            std::to_string(kMaxCellChars) + ".";
    return false;
  }
  Widen(column, chars);
  const lxw_error e = worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row),
                                             static_cast<lxw_col_t>(column), owned.c_str(), m_centred);
  if (e != LXW_NO_ERROR) {
    error = LibraryError(e);
    return false;
  }
  return true;
}

bool XlsxWorkbookWriter::WriteNumber(long row, int column, double value, std::string& error) {
  if (!CheckCell(row, column, error)) return false;
  // Numbers count as 10 characters whatever their value, which gives a column of at least 11.5.
  Widen(column, 10);
  const lxw_error e = worksheet_write_number(m_sheet, static_cast<lxw_row_t>(row),
                                             static_cast<lxw_col_t>(column), value, m_centred);
  if (e != LXW_NO_ERROR) {
    error = LibraryError(e);
    return false;
  }
  return true;
}

void XlsxWorkbookWriter::FreezeFirstRow() {
  if (m_sheet != nullptr) worksheet_freeze_panes(m_sheet, 1, 0);
}

bool XlsxWorkbookWriter::Close(std::string& error) {
  if (m_workbook == nullptr) return true;
  if (m_sheet != nullptr) {
    for (std::size_t c = 0; c < m_widths.size(); ++c) {
      // Adds 1.5 for padding and never goes below 8.43: 20 characters give 21.5, while 3 give 4.5
      // and so 8.43. Columns skipped by the writer hold 0 and get 8.43 too.
      const double width = std::max(8.43, static_cast<double>(m_widths[c]) + 1.5);
      worksheet_set_column(m_sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr);
    }
  }
  errno = 0;
  const lxw_error e = workbook_close(m_workbook);
  // Read straight after the close, before building the message can change errno.
  m_systemError = e != LXW_NO_ERROR && IsSystemFailure(e) ? errno : 0;
  // workbook_close frees the workbook even when it fails, so the pointers are dropped before the
  // result is checked. A later Close, the destructor's included, then returns true at once.
  m_workbook = nullptr;
  m_sheet = nullptr;
  m_centred = nullptr;
  if (e != LXW_NO_ERROR) {
    error = "'" + m_path + "'\n" + LibraryError(e);
    return false;
  }
  return true;
}

void SetWorkbookOpener(WorkbookOpener opener) {
  std::lock_guard<std::mutex> lock(g_openerLock);
  g_opener = std::move(opener);
}

bool OpenWorkbook(const std::string& path, std::string& error) {
  WorkbookOpener opener;
  {
    std::lock_guard<std::mutex> lock(g_openerLock);
    // Copied so that a slow opener does not hold the lock, and one that calls SetWorkbookOpener
    // does not deadlock.
    opener = g_opener;
  }
  if (opener) return opener(path, error);
  return kv::shell::OpenWithDefaultProgram(path, &error);
}

std::unique_ptr<kv::shell::StartedOpener> StartOpeningWorkbook(const std::string& path, std::string& error) {
  WorkbookOpener opener;
  {
    std::lock_guard<std::mutex> lock(g_openerLock);
    opener = g_opener;
  }
  // A replaced opener runs to its end inside this call, so success is returned as an opener that
  // has already ended without error.
  if (opener) return opener(path, error) ? kv::shell::StartedOpener::Ended({}) : nullptr;
  return kv::shell::StartOpening(path, &error);
}

}  // namespace kv::spreadsheet
