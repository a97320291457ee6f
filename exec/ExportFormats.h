#pragma once
// The two file formats of an execute-and-save run, byte for byte: delimited text (a header
// line of column names, then one line per row, each field between qualifiers and the fields
// joined by the delimiter) and an HTML table page. Every line ends in CR LF, and every LF
// inside a value is stored as CR LF too; a CR LF the value holds stays as it is. A qualifier inside a value is doubled, so a reader of
// quoted fields gets the value back; HTML escapes &, <, > and " and declares UTF-8, so its
// text is UTF-8 throughout; delimited text keeps the bytes the driver sent.
//
// The writers read one result set forward from a source and stream it to the file; nothing but
// the current value is held in memory.
#include <cstdio>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/AtomicFile.h"

// One result set, read forward.
class IExportSource {
 public:
  virtual ~IExportSource() = default;
  virtual int ColumnCount() = 0;
  // Name and SQL type of a 0-based column.
  virtual void DescribeColumn(int column, std::string& name, int& sqlType) = 0;
  // True once the source is past its last row.
  virtual bool IsEOF() = 0;
  // The value of a 0-based column of the current row as text; NULL reads as empty.
  virtual void GetValue(int column, std::string& value) = 0;
  virtual void MoveNext() = 0;
  // The run was canceled: the writer stops at its next test.
  virtual bool IsCanceled() = 0;
};

// A file written through a large buffer, with every LF stored as CR LF (an LF that follows a
// CR in the same text is already one). The content goes into a temporary file beside the target
// and replaces it only when Close stores it whole: a write that fails (a full disk) or a file
// discarded or dropped unclosed leaves the target as it was and nothing else behind. Write
// errors raise ExportFileError with the cause.
class ExportFile {
 public:
  ExportFile() = default;
  ~ExportFile();  // discards a file that was not closed
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  // Starts the file; 0 on success, else the errno of the failure, which OpenFailure may say
  // more of (see ReplacementFile::OpenFailure).
  int Open(const std::string& path);
  const std::string& OpenFailure() const { return m_file.OpenFailure(); }
  bool IsOpen() const { return m_file.IsOpen(); }
  const std::string& Path() const { return m_path; }
  void Write(std::string_view text);
  // Stores the content in the target's place; raises ExportFileError when it could not be
  // stored (the target then as it was).
  void Close();
  // Drops what was written without raising; the target stays as it was.
  void Discard() noexcept;

 private:
  void Flush();
  kv::fs::ReplacementFile m_file;
  std::string m_path;
  std::string m_buffer;
};

// A file that could not be created or written: the message is "'<path>'\n" and the cause, or
// `detail` where it says more (the folder that took no new file).
class ExportFileError : public std::runtime_error {
 public:
  ExportFileError(const std::string& path, int err, const std::string& detail = {});
  int Errno() const { return m_errno; }

 private:
  int m_errno;
};

struct DelimitedTextSettings {
  std::string qualifier = "\"";
  std::string delimiter = ",";
  bool columnNames = true;
  // The file is to be published as a workbook: numeric columns are recorded, and with a
  // delimiter of two or more bytes empty fields and names get placeholders.
  bool publishExcel = false;
  // A line end after the last row too (a grid export joins its rows with line ends instead).
  bool lastLineEnd = true;
};

// What a writer leaves for the save run and the publisher.
struct ExportCounts {
  int columns = -1;
  int lines = -1;                 // delimited text: lines written, header included
  std::set<int> numericColumns;   // delimited text with publishExcel: 0-based numeric columns
};

inline constexpr const char* kNullPlaceholder = "<NULL>";
inline constexpr const char* kNoNamePlaceholder = "<No name>";

// True when a delimited file written for publishing with this delimiter holds the placeholders
// above in its empty fields and names (a delimiter of two or more bytes).
inline bool UsesPublishPlaceholders(std::string_view delimiter) { return delimiter.size() >= 2; }

// True for the SQL types written as numbers when a file is published as a workbook.
bool IsNumericSqlType(int sqlType);

// qualifier + value (each qualifier inside it doubled) + qualifier.
std::string QualifyField(std::string_view qualifier, std::string_view value);

// "&nbsp;" for an empty text; otherwise & < > " as entities and each byte that is not UTF-8 as
// U+FFFD. Delimited text declares no encoding and keeps the bytes as they are.
std::string EscapeHtmlText(std::string_view text);

// Writes the result set as delimited text. True when it was written whole; false when the run
// was canceled (the caller deletes the file).
bool WriteDelimitedText(IExportSource& source, const DelimitedTextSettings& settings,
                        ExportFile& file, ExportCounts& counts);

// Writes the result set as an HTML page holding one table (header row always). True when
// written whole, false when canceled.
bool WriteHtmlTable(IExportSource& source, ExportFile& file, ExportCounts& counts);

// The table alone, from "<TABLE BORDER=1>" to "</TABLE>", handed out piece by piece (lines end
// in LF). True when written whole, false when canceled.
bool WriteHtmlTableOnly(IExportSource& source, const std::function<void(std::string_view)>& write,
                        ExportCounts& counts);

// The fixed parts of the HTML page.
inline constexpr const char* kHtmlPageStart =
    "<!DOCTYPE HTML>\n<HTML>\n<META charset=\"utf-8\">\n<FONT Face=\"Verdana\" size=\"2\">\n";
inline constexpr const char* kHtmlPageEnd = "\n</FONT>\n</HTML>";

// Reads delimited text as written above: fields between qualifiers (a doubled qualifier
// inside stands for one), joined by the delimiter, lines ending in CR LF (a CR LF between
// qualifiers belongs to the value). With an empty qualifier a field runs to the next
// delimiter or line end.
class DelimitedTextReader {
 public:
  DelimitedTextReader(std::FILE* file, std::string qualifier, std::string delimiter);
  // The next line's fields; false at the end of the file.
  bool ReadLine(std::vector<std::string>& fields);

 private:
  int Get();
  int Peek();
  bool Match(const std::string& text);
  std::FILE* m_file;
  std::string m_q, m_d;
  std::string m_pending;  // bytes read ahead that did not match
};
