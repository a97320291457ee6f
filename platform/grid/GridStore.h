#pragma once
// The cells of one result grid, kept apart from any window.
//
// One writer thread (the fetch worker) appends rows; readers on the UI thread (paint, copy,
// export, find, sort) read every row published so far while the writer goes on. Coordinates
// are the grid's: row 0 is the header row, column 0 the row-number column, so the value of
// result row r, result column c (both from 1) is cell (r, c).
//
// Storage is compact: a row's texts lie back to back in large byte pages and a cell costs one
// 32-bit end offset beside them, rather than a heap string per cell. Pages and row blocks never
// move once written, so a published row can be read without a lock. Values of any length are
// kept whole; a cell may carry a shorter display text besides (a long value shows a reference
// in the grid while copy, export and find use the whole value).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What sorting treats a column as, from the column's SQL type.
enum class GridColumnKind { Text, Integer, Numeric, DateTime };

class GridStore {
 public:
  // `columns` counts the row-number column; fewer than 2 gives 2 (a grid always has one
  // data column). A new grid has 2 rows: the header row and one empty row.
  explicit GridStore(int columns);
  ~GridStore();
  GridStore(const GridStore&) = delete;
  GridStore& operator=(const GridStore&) = delete;

  int ColCount() const { return m_columns; }

  // --- Column metadata: written by the filling worker, read by anyone.
  void SetColumnHeader(int col, std::string_view name, int sqlType, GridColumnKind kind);
  std::string HeaderName(int col) const;
  int ColumnSqlType(int col) const;          // 0 when not described
  GridColumnKind ColumnKind(int col) const;  // Text when not described
  bool HasColumnHeader(int col) const;
  void SetColWidthTwips(int col, int twips);
  int ColWidthTwips(int col) const;  // -1 while no width was set

  // --- The grid's row count, header row included, as the grid requests set it (2 at
  // creation). Rows past the published data rows read as empty cells.
  void SetRowCount(std::int64_t rows) { m_rowCount.store(rows, std::memory_order_release); }
  std::int64_t RowCount() const { return m_rowCount.load(std::memory_order_acquire); }

  // -1: the grid is meant to hold rows (its state at creation); 0: the result set had no row,
  // and cell (1, 0) then reads "0".
  void SetHasRows(int value) { m_hasRows.store(value, std::memory_order_release); }
  int HasRows() const { return m_hasRows.load(std::memory_order_acquire); }

  // --- Writing rows (the one writer thread). A row becomes visible to readers at EndRow;
  // cells not appended by then are empty. Throws std::length_error for a single row of 2 GiB
  // or more, std::bad_alloc when memory runs out (the unfinished row is then dropped).
  void BeginRow();
  void AppendCell(std::string_view text);
  // A value shown in the grid as `display` while FullText gives `text`.
  void AppendCell(std::string_view text, std::string_view display);
  void EndRow();
  // Rows begun and not yet ended are dropped.
  void AbandonRow();

  // --- Reading (any thread; rows up to DataRows() - the count read first - are complete).
  std::int64_t DataRows() const { return m_published.load(std::memory_order_acquire); }
  // The text the grid shows: the header name in row 0, the row number in column 0, the
  // display text of a value that has one.
  std::string CellText(std::int64_t row, int col) const;
  // The whole value of a data cell (row >= 1, col >= 1); empty outside the data. The view is
  // valid until Clear() or the store's end.
  std::string_view FullText(std::int64_t row, int col) const;

  // Empties every cell (headers, data and display texts); column and row counts, kinds and
  // widths stay. Only while no writer appends and no other thread reads.
  void Clear();

  // Bytes held for cells (pages, row blocks and display texts), for figures and tests.
  std::size_t MemoryBytes() const;

 private:
  static constexpr int kRowsPerBlock = 512;
  static constexpr int kBlocksPerDir = 2048;
  static constexpr int kDirs = 2048;
  static constexpr std::uint32_t kDisplayFlag = 0x80000000u;
  static constexpr std::size_t kPageBytes = 256 * 1024;

  struct Block;
  struct Dir;
  struct ColumnInfo {
    std::string name;
    int sqlType = 0;
    GridColumnKind kind = GridColumnKind::Text;
    bool described = false;
    int widthTwips = -1;
  };

  Block* BlockFor(std::int64_t dataIndex) const;
  Block* NewBlock();
  void Reserve(std::size_t more);
  void AppendBytes(std::string_view text, bool hasDisplay);
  static std::uint64_t DisplayKey(std::int64_t dataIndex, int dataColumns, int col);
  void FreeAll();

  const int m_columns;
  const int m_dataColumns;
  std::atomic<std::int64_t> m_rowCount{2};
  std::atomic<int> m_hasRows{-1};
  std::atomic<std::int64_t> m_published{0};
  std::unique_ptr<std::atomic<Dir*>[]> m_dirs;

  // Metadata and display texts: rare, guarded by one mutex.
  mutable std::mutex m_metaLock;
  std::vector<ColumnInfo> m_info;
  std::unordered_map<std::uint64_t, std::string> m_display;  // key: data index * columns + col

  // Writer state (only the writer touches these).
  std::vector<std::unique_ptr<char[]>> m_pages;
  std::vector<std::unique_ptr<Block>> m_blocks;
  std::vector<std::unique_ptr<Dir>> m_ownedDirs;
  char* m_page = nullptr;
  std::size_t m_pageSize = 0;
  std::size_t m_pageUsed = 0;
  std::size_t m_rowStart = 0;  // where the open row begins in the current page
  bool m_rowOpen = false;
  std::vector<std::uint32_t> m_openEnds;  // end offsets (from the row's start) of its cells
  std::vector<std::pair<int, std::string>> m_openDisplay;
  std::atomic<std::size_t> m_memory{0};
};
