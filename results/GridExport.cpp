/*
 * Turns a block of grid cells into clipboard text, or into a file through the shared export
 * writers. Plain copies are built here cell by cell, while the HTML copy and both file formats
 * wrap the range in a GridExportSource, a cursor that a writer steps through row by row. The cells
 * are borrowed, not copied, so they must outlive the call. A file export opens the file, writes
 * and then closes it; a cancel or a file error on the way discards what was written.
 */
#include "results/GridExport.h"

#include <cerrno>

#include "common/SqlQuoting.h"

std::string GridCopyText(const GridCells& cells, const GridRange& range, GridCopyMode mode,
                         const std::string& quotePrefix, const std::string& quoteSuffix) {
  std::string out;
  if (mode != GridCopyMode::Data) {
    for (int c = range.firstCol; c <= range.lastCol; ++c) {
      const std::string name = cells.Header(c);
      if (mode == GridCopyMode::ColumnNames) {
        // The names are for SQL: a closing quote inside one is doubled.
        out += QuoteName(quotePrefix, name, quoteSuffix);
        if (c < range.lastCol) out += ", ";
      } else {
        out += name;
        if (c < range.lastCol) out += '\t';
      }
    }
    out += "\r\n";
  }
  if (mode != GridCopyMode::ColumnNames) {
    for (std::int64_t r = range.firstRow; r <= range.lastRow; ++r) {
      for (int c = range.firstCol; c <= range.lastCol; ++c) {
        out += cells.Value(r, c);
        if (c < range.lastCol) out += '\t';
      }
      if (r < range.lastRow) out += "\r\n";
    }
  }
  return out;
}

std::string GridHtmlTable(const GridCells& cells, const GridRange& range) {
  GridExportSource source(cells, range);
  std::string out;
  ExportCounts counts;
  WriteHtmlTableOnly(source, [&out](std::string_view piece) {
    // The clipboard's lines end in CR LF, as the file's do.
    for (char ch : piece) {
      if (ch == '\n') out += '\r';
      out += ch;
    }
  }, counts);
  return out;
}

std::string HtmlClipboardDocument(const std::string& fragment) {
  return "<HTML>\r\n<HEAD>\r\n<META charset=\"utf-8\">\r\n</HEAD>\r\n<BODY>\r\n<!--StartFragment -->\r\n" +
         fragment + "<!--EndFragment -->\r\n</BODY>\r\n</HTML>\r\n";
}

// --- the grid as a result set

GridExportSource::GridExportSource(const GridCells& cells, const GridRange& range,
                                   const std::atomic<bool>* cancel, std::atomic<std::int64_t>* done)
    : m_cells(cells), m_range(range), m_row(range.firstRow), m_cancel(cancel), m_done(done) {}

int GridExportSource::ColumnCount() { return m_range.Cols(); }

// `column` counts from 0 within the range: with firstCol 3, column 2 is grid column 5. The store
// is asked for a type only when the cells are valid; otherwise the type is 0.
void GridExportSource::DescribeColumn(int column, std::string& name, int& sqlType) {
  const int col = m_range.firstCol + column;
  name = m_cells.Header(col);
  sqlType = m_cells.IsValid() ? m_cells.Store().ColumnSqlType(col) : 0;
}

// A range whose last row lies before its first is at its end from the start.
bool GridExportSource::IsEOF() { return m_row > m_range.lastRow; }

void GridExportSource::GetValue(int column, std::string& value) {
  value.assign(m_cells.Value(m_row, m_range.firstCol + column));
}

void GridExportSource::MoveNext() {
  ++m_row;
  // The difference is the number of rows passed: with firstRow 5, the first move leaves m_row at 6
  // and stores 1. Relaxed order is enough, as the count publishes no other data.
  if (m_done) m_done->store(m_row - m_range.firstRow, std::memory_order_relaxed);
}

bool GridExportSource::IsCanceled() { return m_cancel && m_cancel->load(std::memory_order_relaxed); }

// --- files

GridExportResult ExportGridRange(const GridCells& cells, const GridRange& range,
                                 const GridExportRequest& request, const std::atomic<bool>* cancel,
                                 std::atomic<std::int64_t>* done) {
  GridExportResult result;
  ExportFile file;
  if (const int err = file.Open(request.path); err != 0) {
    result.error = ExportFileError(request.path, err, file.OpenFailure()).what();
    return result;
  }
  GridExportSource source(cells, range, cancel, done);
  try {
    DelimitedTextSettings text = request.text;
    // Set on a copy, whatever the request asked for, because the request is const.
    text.lastLineEnd = false;
    // Any format other than 2 is written as delimited text.
    const bool whole = request.format == 2 ? WriteHtmlTable(source, file, result.counts)
                                           : WriteDelimitedText(source, text, file, result.counts);
    if (!whole) {
      file.Discard();
      result.canceled = true;
      return result;
    }
    file.Close();
    // Set only after Close, so that an ExportFileError raised there still counts as a failed
    // export.
    result.written = true;
  } catch (const ExportFileError& e) {
    file.Discard();
    // The message's first line gives way to the path. Without a line feed, find returns npos, npos
    // + 1 wraps to 0 and the whole message is kept.
    result.error = std::string("'") + request.path + "'.\n\n" +
                   std::string(e.what()).substr(std::string(e.what()).find('\n') + 1);
  }
  return result;
}
