/*
 * Collects a row's cell bytes in the current page, then publishes the finished row so that readers
 * see it whole. AppendCell copies the text and notes where it ends; EndRow copies those ends into
 * the row's block and only then raises m_published. A reader loads that count first and walks from
 * directory to block to page bytes without a lock. Display texts and column metadata go through
 * m_metaLock instead. Clear frees published memory, so it needs the store to itself.
 */
#include "platform/grid/GridStore.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {
const char kEmpty[1] = {0};
}

// Addresses of 512 consecutive rows. Its arrays are sized once and never grow, so a reader may use
// the finished rows while the writer fills later ones.
struct GridStore::Block {
  explicit Block(int dataColumns)
      : ends(std::make_unique<std::uint32_t[]>(static_cast<std::size_t>(kRowsPerBlock) *
                                               static_cast<std::size_t>(dataColumns))) {}
  const char* rowBase[kRowsPerBlock] = {};
  std::unique_ptr<std::uint32_t[]> ends;  // kRowsPerBlock rows of dataColumns end offsets
};

// Fixed middle level of the lookup: pointers are filled in as blocks are made, and the array is
// never reallocated under a reader, as a growing vector would be.
struct GridStore::Dir {
  std::atomic<Block*> blocks[kBlocksPerDir] = {};
};

GridStore::GridStore(int columns)
    : m_columns(std::max(columns, 2)),
      m_dataColumns(m_columns - 1),
      m_dirs(std::make_unique<std::atomic<Dir*>[]>(kDirs)),
      m_info(static_cast<std::size_t>(m_columns)) {
  for (int i = 0; i < kDirs; ++i) m_dirs[i].store(nullptr, std::memory_order_relaxed);
}

// Defined here because the unique_ptr members need the complete Block and Dir to delete them.
GridStore::~GridStore() = default;

// --- metadata

void GridStore::SetColumnHeader(int col, std::string_view name, int sqlType,
                                GridColumnKind kind) {
  if (col < 0 || col >= m_columns) return;
  std::lock_guard<std::mutex> guard(m_metaLock);
  ColumnInfo& info = m_info[static_cast<std::size_t>(col)];
  info.name.assign(name);
  info.sqlType = sqlType;
  info.kind = kind;
  info.described = true;
}

std::string GridStore::HeaderName(int col) const {
  if (col < 0 || col >= m_columns) return {};
  std::lock_guard<std::mutex> guard(m_metaLock);
  return m_info[static_cast<std::size_t>(col)].name;
}

int GridStore::ColumnSqlType(int col) const {
  if (col < 0 || col >= m_columns) return 0;
  std::lock_guard<std::mutex> guard(m_metaLock);
  return m_info[static_cast<std::size_t>(col)].sqlType;
}

GridColumnKind GridStore::ColumnKind(int col) const {
  if (col < 0 || col >= m_columns) return GridColumnKind::Text;
  std::lock_guard<std::mutex> guard(m_metaLock);
  return m_info[static_cast<std::size_t>(col)].kind;
}

bool GridStore::HasColumnHeader(int col) const {
  if (col < 0 || col >= m_columns) return false;
  std::lock_guard<std::mutex> guard(m_metaLock);
  return m_info[static_cast<std::size_t>(col)].described;
}

void GridStore::SetColWidthTwips(int col, int twips) {
  if (col < 0 || col >= m_columns) return;
  std::lock_guard<std::mutex> guard(m_metaLock);
  m_info[static_cast<std::size_t>(col)].widthTwips = twips;
}

int GridStore::ColWidthTwips(int col) const {
  if (col < 0 || col >= m_columns) return -1;
  std::lock_guard<std::mutex> guard(m_metaLock);
  return m_info[static_cast<std::size_t>(col)].widthTwips;
}

// --- writing

std::uint64_t GridStore::DisplayKey(std::int64_t dataIndex, int dataColumns, int col) {
  // Unique because col runs from 1 to dataColumns: with 3 data columns, row index 0 takes keys 1
  // to 3 and index 1 takes 4 to 6.
  return static_cast<std::uint64_t>(dataIndex) * static_cast<std::uint64_t>(dataColumns) +
         static_cast<std::uint64_t>(col);
}

void GridStore::BeginRow() {
  if (m_rowOpen) AbandonRow();
  m_rowStart = m_pageUsed;
  m_openEnds.clear();
  m_openDisplay.clear();
  m_rowOpen = true;
}

// Makes room for `more` bytes behind the open row, which must stay contiguous. With 44 bytes free,
// 100 bytes of row and 100 to add, a new page is made, the row's 100 bytes are copied to its
// start, and writing goes on at 100. The recorded ends stay right because they count from the
// row's start.
void GridStore::Reserve(std::size_t more) {
  if (m_page != nullptr && more <= m_pageSize - m_pageUsed) return;
  const std::size_t rowBytes = m_pageUsed - m_rowStart;
  const std::size_t need = rowBytes + more;
  const std::size_t size = std::max(kPageBytes, need);
  auto page = std::make_unique_for_overwrite<char[]>(size);
  if (rowBytes > 0) std::memcpy(page.get(), m_page + m_rowStart, rowBytes);
  // A page that holds nothing but the open row has no reader and can go at once.
  if (m_page != nullptr && m_rowStart == 0 && !m_pages.empty()) {
    m_memory -= m_pageSize;
    m_pages.pop_back();
  }
  m_page = page.get();
  m_pages.push_back(std::move(page));
  m_pageSize = size;
  m_pageUsed = rowBytes;
  m_rowStart = 0;
  m_memory += size;
}

void GridStore::AppendBytes(std::string_view text, bool hasDisplay) {
  if (!m_rowOpen) BeginRow();
  if (static_cast<int>(m_openEnds.size()) >= m_dataColumns) return;  // no such column
  const std::size_t rowBytes = m_pageUsed - m_rowStart;
  // Keeps each end offset below bit 31, which carries the display flag.
  if (rowBytes + text.size() >= kDisplayFlag)
    throw std::length_error("A row of the result grid exceeds 2 GiB.");
  if (!text.empty()) {
    Reserve(text.size());
    std::memcpy(m_page + m_pageUsed, text.data(), text.size());
    m_pageUsed += text.size();
  }
  auto end = static_cast<std::uint32_t>(m_pageUsed - m_rowStart);
  if (hasDisplay) end |= kDisplayFlag;
  m_openEnds.push_back(end);
}

void GridStore::AppendCell(std::string_view text) { AppendBytes(text, false); }

void GridStore::AppendCell(std::string_view text, std::string_view display) {
  // EndRow leaves m_openEnds filled, so without BeginRow here the check below would take the row
  // for full and drop the cell.
  if (!m_rowOpen) BeginRow();
  if (static_cast<int>(m_openEnds.size()) >= m_dataColumns) return;
  const int col = static_cast<int>(m_openEnds.size()) + 1;
  AppendBytes(text, true);
  m_openDisplay.emplace_back(col, std::string(display));
}

// Called for the first row of a block. Index 1,048,576 gives block 2048, so directory 1, slot 0;
// the 2048 directories together hold 2,147,483,648 rows.
GridStore::Block* GridStore::NewBlock() {
  const std::int64_t index = m_published.load(std::memory_order_relaxed);
  const std::int64_t b = index / kRowsPerBlock;
  const std::int64_t d = b / kBlocksPerDir;
  if (d >= kDirs) throw std::length_error("The result grid cannot hold more rows.");
  Dir* dir = m_dirs[d].load(std::memory_order_relaxed);
  if (dir == nullptr) {
    auto owned = std::make_unique<Dir>();
    dir = owned.get();
    m_ownedDirs.push_back(std::move(owned));
    m_memory += sizeof(Dir);
    m_dirs[d].store(dir, std::memory_order_release);
  }
  auto block = std::make_unique<Block>(m_dataColumns);
  Block* raw = block.get();
  m_blocks.push_back(std::move(block));
  m_memory += sizeof(Block) + sizeof(std::uint32_t) * kRowsPerBlock * m_dataColumns;
  dir->blocks[b % kBlocksPerDir].store(raw, std::memory_order_release);
  return raw;
}

void GridStore::EndRow() {
  if (!m_rowOpen) return;
  // Cells not appended end where the row's bytes end, so they read as empty.
  const auto rowBytes = static_cast<std::uint32_t>(m_pageUsed - m_rowStart);
  while (static_cast<int>(m_openEnds.size()) < m_dataColumns) m_openEnds.push_back(rowBytes);
  const std::int64_t index = m_published.load(std::memory_order_relaxed);
  Block* block = (index % kRowsPerBlock == 0) ? NewBlock() : BlockFor(index);
  const auto i = static_cast<std::size_t>(index % kRowsPerBlock);
  // No page exists while every cell so far was empty; kEmpty then gives a valid address for
  // zero-length views.
  block->rowBase[i] = m_page != nullptr ? m_page + m_rowStart : kEmpty;
  std::memcpy(&block->ends[i * static_cast<std::size_t>(m_dataColumns)], m_openEnds.data(),
              sizeof(std::uint32_t) * static_cast<std::size_t>(m_dataColumns));
  if (!m_openDisplay.empty()) {
    std::lock_guard<std::mutex> guard(m_metaLock);
    for (auto& [col, text] : m_openDisplay) {
      m_memory += text.size() + 32;
      m_display[DisplayKey(index, m_dataColumns, col)] = std::move(text);
    }
  }
  m_openDisplay.clear();
  m_rowOpen = false;
  // Must come last: the release store pairs with the acquire in DataRows, so a reader that sees
  // the new count also sees the row's bytes, ends and display texts.
  m_published.store(index + 1, std::memory_order_release);
}

void GridStore::AbandonRow() {
  if (!m_rowOpen) return;
  // The next row overwrites the dropped bytes; published rows in this page lie before m_rowStart.
  m_pageUsed = m_rowStart;
  m_openEnds.clear();
  m_openDisplay.clear();
  m_rowOpen = false;
}

// --- reading

GridStore::Block* GridStore::BlockFor(std::int64_t dataIndex) const {
  // Needs a row whose block exists: neither pointer is checked, so readers compare the index with
  // DataRows first.
  const std::int64_t b = dataIndex / kRowsPerBlock;
  Dir* dir = m_dirs[b / kBlocksPerDir].load(std::memory_order_acquire);
  return dir->blocks[b % kBlocksPerDir].load(std::memory_order_acquire);
}

std::string_view GridStore::FullText(std::int64_t row, int col) const {
  if (row < 1 || col < 1 || col > m_dataColumns) return {};
  const std::int64_t index = row - 1;
  if (index >= DataRows()) return {};
  const Block* block = BlockFor(index);
  const auto i = static_cast<std::size_t>(index % kRowsPerBlock);
  const std::uint32_t* ends = &block->ends[i * static_cast<std::size_t>(m_dataColumns)];
  // A cell starts where the one before it ends: texts "ab", "" and "xyz" store ends 2, 2 and 5, so
  // column 3 starts at byte 2 and is 3 bytes long.
  const std::uint32_t end = ends[col - 1] & ~kDisplayFlag;
  const std::uint32_t start = col == 1 ? 0 : (ends[col - 2] & ~kDisplayFlag);
  return std::string_view(block->rowBase[i] + start, end - start);
}

std::string GridStore::CellText(std::int64_t row, int col) const {
  if (row < 0 || col < 0 || col >= m_columns) return {};
  if (row == 0) return col == 0 ? std::string() : HeaderName(col);
  const std::int64_t rows = DataRows();
  if (col == 0) {
    if (row - 1 < rows) return std::to_string(row);
    if (row == 1 && HasRows() == 0) return "0";
    return {};
  }
  const std::int64_t index = row - 1;
  if (index >= rows) return {};
  const Block* block = BlockFor(index);
  const auto i = static_cast<std::size_t>(index % kRowsPerBlock);
  // Only flagged cells pay for the lock and the map lookup.
  if (block->ends[i * static_cast<std::size_t>(m_dataColumns) + (col - 1)] & kDisplayFlag) {
    std::lock_guard<std::mutex> guard(m_metaLock);
    auto it = m_display.find(DisplayKey(index, m_dataColumns, col));
    if (it != m_display.end()) return it->second;
  }
  return std::string(FullText(row, col));
}

// The count drops to 0 and the directory pointers go before the memory they lead to is freed.
// Writing then starts over at index 0 with a new directory and block.
void GridStore::Clear() {
  AbandonRow();
  m_published.store(0, std::memory_order_release);
  for (int d = 0; d < kDirs; ++d) m_dirs[d].store(nullptr, std::memory_order_release);
  {
    std::lock_guard<std::mutex> guard(m_metaLock);
    m_display.clear();
    for (ColumnInfo& info : m_info) info.name.clear();
  }
  m_blocks.clear();
  m_ownedDirs.clear();
  m_pages.clear();
  m_page = nullptr;
  m_pageSize = m_pageUsed = m_rowStart = 0;
  m_memory = 0;
}

std::size_t GridStore::MemoryBytes() const { return m_memory.load(std::memory_order_relaxed); }
