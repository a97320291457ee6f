#pragma once
// Copying and exporting the cells of a result grid: the clipboard texts (tab-separated cells,
// quoted column names, an HTML table) and the delimited-text and HTML files of the whole grid or
// its selection. Every value is written whole (a long value too, not the text the grid draws),
// and column names never carry a sort mark. The files share their formats with the files of an
// execute-and-save run; only a grid's delimited text has no line end after its last row.
//
// Nothing here needs a window: the cells come from the grid store in the grid's row order, so a
// big export can run on a worker thread while the window goes on.
#include <atomic>
#include <cstdint>
#include <string>

#include "exec/ExportFormats.h"
#include "platform/grid/GridCells.h"

// What a grid copy puts on the clipboard.
enum class GridCopyMode {
  Data,          // the cells: TAB between cells, CR LF between rows, no line end at the end
  ColumnNames,   // the names quoted as identifiers (a closing quote inside doubled), ", "
                 // between them, then CR LF
  NamesAndData,  // the names joined by TAB and CR LF, then the cells as for Data
};

std::string GridCopyText(const GridCells& cells, const GridRange& range, GridCopyMode mode,
                         const std::string& quotePrefix, const std::string& quoteSuffix);

// The HTML table of a range ("<TABLE BORDER=1>" .. "</TABLE>", lines ending in CR LF), as the
// clipboard carries it.
std::string GridHtmlTable(const GridCells& cells, const GridRange& range);

// The UTF-8 HTML document that carries a table fragment on the clipboard ("text/html"): the
// fragment between the start and end fragment comments, in a document that says it is UTF-8.
std::string HtmlClipboardDocument(const std::string& fragment);

// A range of a grid read as one result set, row by row, for the writers of ExportFormats.h.
// `done` (when given) counts the rows read so far; `cancel` (when given) ends the reading.
class GridExportSource : public IExportSource {
 public:
  GridExportSource(const GridCells& cells, const GridRange& range,
                   const std::atomic<bool>* cancel = nullptr,
                   std::atomic<std::int64_t>* done = nullptr);
  int ColumnCount() override;
  void DescribeColumn(int column, std::string& name, int& sqlType) override;
  bool IsEOF() override;
  void GetValue(int column, std::string& value) override;
  void MoveNext() override;
  bool IsCanceled() override;

 private:
  const GridCells& m_cells;
  GridRange m_range;
  std::int64_t m_row;
  const std::atomic<bool>* m_cancel;
  std::atomic<std::int64_t>* m_done;
};

// How a grid range is written to a file.
struct GridExportRequest {
  std::string path;
  int format = 1;  // 1 delimited text, 2 HTML page
  DelimitedTextSettings text;
};

// The outcome of a grid export.
struct GridExportResult {
  bool written = false;   // the file is complete
  bool canceled = false;  // the user stopped it: nothing was written
  std::string error;      // why it failed ("'path'\n" and the cause for file errors)
  ExportCounts counts;
};

// Writes the range to the request's file. A file that cannot be created or written gives the
// error; a failed or canceled export leaves the file of that name as it was and nothing else.
GridExportResult ExportGridRange(const GridCells& cells, const GridRange& range,
                                 const GridExportRequest& request,
                                 const std::atomic<bool>* cancel = nullptr,
                                 std::atomic<std::int64_t>* done = nullptr);
