/*
 * Streams a result set into delimited text or an HTML table and reads delimited text back. The
 * writers pull names and values from an IExportSource, test for a cancel between steps and hand
 * their text to ExportFile, which turns line ends into CR LF and buffers them for the replacement
 * file. The target changes only in Close, so a caller must call it after a writer returns true and
 * discard the file otherwise. DelimitedTextReader undoes the qualifiers and delimiters with a
 * small push-back buffer.
 */
#include "exec/ExportFormats.h"

#include <cerrno>
#include <cstring>

#include "common/ErrorText.h"
#include "platform/text/Utf8.h"

namespace {

// The buffer is flushed once it reaches this size; a single long text may take it past that.
constexpr std::size_t kBufferBytes = 1 << 20;

}  // namespace

// --- the file

ExportFileError::ExportFileError(const std::string& path, int err, const std::string& detail)
    : std::runtime_error("'" + path + "'\n" + FileWriteFailureText(err, detail)),
      m_errno(err) {}

ExportFile::~ExportFile() { Discard(); }

int ExportFile::Open(const std::string& path) {
  m_path = path;
  m_buffer.clear();
  // The extra room lets an ordinary line cross the flush threshold without a reallocation.
  m_buffer.reserve(kBufferBytes + 4096);
  return m_file.Open(path);
}

// "a\nb" is stored as "a\r\nb". The look back for a CR stays inside this one text, so a CR ending
// one call and an LF starting the next are separate: the result is CR CR LF.
void ExportFile::Write(std::string_view text) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) {
      m_buffer.append(text.substr(start));
      break;
    }
    // A line end the text already holds as CR LF stays one line end.
    const bool crlf = lf > 0 && text[lf - 1] == '\r';
    // Takes the text through the LF when a CR precedes it, otherwise up to the LF. For "a\n" the
    // length is 1, for "a\r\n" it is 3.
    m_buffer.append(text.substr(start, lf + 1 - start - (crlf ? 0 : 1)));
    if (!crlf) m_buffer.append("\r\n");
    start = lf + 1;
  }
  if (m_buffer.size() >= kBufferBytes) Flush();
}

void ExportFile::Flush() {
  if (!m_file.IsOpen() || m_buffer.empty()) return;
  const int err = m_file.Write(m_buffer);
  // Cleared before the error is raised, so that a later flush does not write the same bytes again.
  m_buffer.clear();
  if (err != 0) throw ExportFileError(m_path, err);
}

void ExportFile::Close() {
  if (!m_file.IsOpen()) return;
  try {
    // The last buffered text must reach the temporary file before the commit. If that fails, the
    // temporary file is given up and the target is not replaced.
    Flush();
  } catch (...) {
    m_file.Abandon();
    throw;
  }
  if (const int err = m_file.Commit(); err != 0) throw ExportFileError(m_path, err);
}

void ExportFile::Discard() noexcept {
  m_buffer.clear();
  m_file.Abandon();
}

// --- fields

bool IsNumericSqlType(int sqlType) {
  // These are the ODBC type codes that ColumnKindForSqlType in the grid code sorts as Integer or
  // Numeric; keep the two in step.
  switch (sqlType) {
    case 4: case 5: case -6: case -7: case 2: case 3: case 7: case -5: case 6: case 8:
      return true;
    default:
      return false;
  }
}

// With a double quote as qualifier, a"b becomes "a""b".
std::string QualifyField(std::string_view qualifier, std::string_view value) {
  std::string out;
  out.reserve(value.size() + 2 * qualifier.size());
  out.append(qualifier);
  // An empty qualifier is found at every position without moving forward, so searching for it
  // would not end.
  if (qualifier.empty()) {
    out.append(value);
  } else {
    std::size_t start = 0;
    for (;;) {
      const std::size_t at = value.find(qualifier, start);
      if (at == std::string_view::npos) {
        out.append(value.substr(start));
        break;
      }
      out.append(value.substr(start, at + qualifier.size() - start));
      out.append(qualifier);
      start = at + qualifier.size();
    }
  }
  out.append(qualifier);
  return out;
}

std::string EscapeHtmlText(std::string_view text) {
  if (text.empty()) return "&nbsp;";
  // The page declares UTF-8: a byte the driver sent that is not UTF-8 goes as U+FFFD, as the
  // grid shows it, so that a reader never meets bytes the declaration makes invalid.
  const std::string valid = kv::ToValidUtf8(text);
  std::string out;
  out.reserve(valid.size() + 16);
  for (char c : valid) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// --- the writers

bool WriteDelimitedText(IExportSource& source, const DelimitedTextSettings& settings,
                        ExportFile& file, ExportCounts& counts) {
  const int columns = source.ColumnCount();
  counts.columns = columns;
  // Counts line ends written, not rows: a header and two rows give 3 with lastLineEnd and 2
  // without it.
  counts.lines = 0;
  counts.numericColumns.clear();
  const std::string& q = settings.qualifier;
  const std::string& d = settings.delimiter;
  const bool placeholders = settings.publishExcel && UsesPublishPlaceholders(d);

  std::string name, line;
  int sqlType = 0;
  if (!source.IsCanceled()) {
    for (int c = 0; c < columns; ++c) {
      if (source.IsCanceled()) break;
      source.DescribeColumn(c, name, sqlType);
      if (settings.columnNames) {
        if (placeholders && name.empty()) name = kNoNamePlaceholder;
        line += QualifyField(q, name);
        if (c + 1 < columns) line += d;
      }
      if (settings.publishExcel && IsNumericSqlType(sqlType)) counts.numericColumns.insert(c);
    }
  }
  if (settings.columnNames) {
    // The line end goes apart, so that a CR ending the last name stays that name's own.
    file.Write(line);
    file.Write("\n");
    ++counts.lines;
  }

  if (!source.IsCanceled() && !source.IsEOF()) {
    std::string value;
    bool lineOpen = false;  // a row written without its line end yet
    while (!source.IsEOF()) {
      line.clear();
      // The line end of the previous row is written in front of the next one, which leaves the
      // last row open for lastLineEnd to decide. As it starts a new text, a CR ending the previous
      // row is not taken for half of a CR LF.
      if (lineOpen) {
        line += '\n';
        ++counts.lines;
      }
      for (int c = 0; c < columns; ++c) {
        // Reset for each field, so that a value from the previous column cannot carry over when
        // the source leaves it unset.
        value = placeholders ? kNullPlaceholder : "";
        if (!source.IsCanceled()) {
          source.GetValue(c, value);
          if (placeholders && value.empty()) value = kNullPlaceholder;
        }
        line += QualifyField(q, value);
        if (c + 1 < columns) line += d;
        if (source.IsCanceled()) break;
      }
      file.Write(line);
      lineOpen = true;
      if (source.IsCanceled()) break;
      source.MoveNext();
      if (source.IsCanceled()) break;
    }
    if (lineOpen && settings.lastLineEnd) {
      file.Write("\n");
      ++counts.lines;
    }
  }
  // A cancel that arrives after the last row still gives false, though all rows were written.
  return !source.IsCanceled();
}

bool WriteHtmlTableOnly(IExportSource& source, const std::function<void(std::string_view)>& write,
                        ExportCounts& counts) {
  const int columns = source.ColumnCount();
  counts.columns = columns;
  // A result without columns writes nothing and still counts as whole.
  if (source.IsCanceled() || columns <= 0) return !source.IsCanceled();

  std::string text = "<TABLE BORDER=1>\n<TR>\n";
  std::string name;
  int sqlType = 0;
  for (int c = 0; c < columns; ++c) {
    if (source.IsCanceled()) break;
    source.DescribeColumn(c, name, sqlType);
    text += "<TH align=\"left\">" + EscapeHtmlText(name) + "</TH>\n";
  }
  text += "</TR>\n";
  write(text);

  if (!source.IsCanceled() && !source.IsEOF()) {
    std::string value;
    while (!source.IsEOF()) {
      text = "<TR>\n";
      for (int c = 0; c < columns; ++c) {
        if (source.IsCanceled()) break;
        value.clear();
        source.GetValue(c, value);
        text += "<TD valign=\"top\">" + EscapeHtmlText(value) + "</TD>\n";
      }
      text += "</TR>\n";
      write(text);
      if (source.IsCanceled()) break;
      source.MoveNext();
      if (source.IsCanceled()) break;
    }
  }
  // The table is closed after a cancel as well; the return value alone tells the caller that rows
  // may be missing.
  write("</TABLE>");
  return !source.IsCanceled();
}

bool WriteHtmlTable(IExportSource& source, ExportFile& file, ExportCounts& counts) {
  const int columns = source.ColumnCount();
  counts.columns = columns;
  if (source.IsCanceled() || columns <= 0) return !source.IsCanceled();
  file.Write(kHtmlPageStart);
  const bool whole = WriteHtmlTableOnly(source, [&file](std::string_view t) { file.Write(t); }, counts);
  file.Write(kHtmlPageEnd);
  return whole;
}

// --- the reader

DelimitedTextReader::DelimitedTextReader(std::FILE* file, std::string qualifier,
                                         std::string delimiter)
    : m_file(file), m_q(std::move(qualifier)), m_d(std::move(delimiter)) {}

// Bytes put back come before the file. They are returned as unsigned values, so that byte 0xFF is
// not mistaken for EOF.
int DelimitedTextReader::Get() {
  if (!m_pending.empty()) {
    const unsigned char c = static_cast<unsigned char>(m_pending.front());
    m_pending.erase(0, 1);
    return c;
  }
  return std::getc(m_file);
}

int DelimitedTextReader::Peek() {
  const int c = Get();
  if (c != EOF) m_pending.insert(m_pending.begin(), static_cast<char>(c));
  return c;
}

// Consumes `text` when the input continues with it; otherwise leaves the input as it was.
bool DelimitedTextReader::Match(const std::string& text) {
  // An empty text must not match: ReadLine would otherwise find an empty qualifier or delimiter
  // for ever. This is also what turns quoting off for an empty qualifier.
  if (text.empty()) return false;
  std::string got;
  for (char want : text) {
    const int c = Get();
    if (c == EOF) break;
    got += static_cast<char>(c);
    if (static_cast<char>(c) != want) break;
  }
  if (got == text) return true;
  // The bytes taken, the differing one included, go back in front of what is still pending.
  // Looking for "||" in "|a" takes both bytes and returns both.
  m_pending.insert(0, got);
  return false;
}

// The line "a""b",c gives the fields a"b and c. A delimiter right before the line end gives one
// more, empty field.
bool DelimitedTextReader::ReadLine(std::vector<std::string>& fields) {
  fields.clear();
  if (Peek() == EOF) return false;
  for (;;) {
    std::string field;
    if (Match(m_q)) {
      for (;;) {
        if (Match(m_q)) {
          // A second qualifier directly after the first is a doubled one and belongs to the value;
          // otherwise the first closed the field.
          if (Match(m_q)) {
            field += m_q;
            continue;
          }
          break;
        }
        const int c = Get();
        if (c == EOF) break;
        // A line break inside a value was stored as CR LF.
        if (c == '\r' && Peek() == '\n') continue;
        field += static_cast<char>(c);
      }
    }
    // Unquoted text (or what follows a closing qualifier) up to a delimiter or the line end.
    bool lineEnd = false, fieldEnd = false;
    while (!lineEnd && !fieldEnd) {
      if (Match(m_d)) {
        fieldEnd = true;
        break;
      }
      const int c = Get();
      if (c == EOF || c == '\n') {
        lineEnd = true;
      } else if (c == '\r' && Peek() == '\n') {
        Get();
        lineEnd = true;
      } else {
        field += static_cast<char>(c);
      }
    }
    fields.push_back(std::move(field));
    if (lineEnd) return true;
  }
}
