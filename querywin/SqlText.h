#pragma once
// Text of SQL documents: the bytes of a file are kept exactly. A file that begins with a
// byte-order mark is read in the encoding the mark names (UTF-8, UTF-16 little- or big-endian);
// the mark is no part of the text. Any other file is read as UTF-8 when it is valid UTF-8, else
// as Windows-1252. A file is written back in the encoding, with the mark and the line ends it
// came with; no mark is ever added.
#include <string>
#include <string_view>

namespace kv::sqltext {

enum class Encoding { Utf8, Windows1252, Utf16Le, Utf16Be };

// How a file holds its text. UTF-16 is only recognised by its mark, so it always has one.
struct FileEncoding {
  Encoding encoding = Encoding::Utf8;
  bool mark = false;
  friend bool operator==(const FileEncoding&, const FileEncoding&) = default;
};

// The name a message gives the encoding ("UTF-8", "Windows-1252", "UTF-16").
const char* EncodingName(Encoding encoding);

// The bytes of the mark a file of this encoding begins with; empty without one.
std::string_view MarkBytes(const FileEncoding& encoding);

// The encoding that a mark at the start of `head` declares, and the mark's length in bytes;
// 0 when the bytes begin with no mark.
std::size_t FindMark(std::string_view head, Encoding& declared);

bool IsValidUtf8(std::string_view bytes);

// Every byte maps to one code point; the five bytes that Windows-1252 leaves undefined map
// to the C1 control with the same number, so that any byte sequence survives a round trip.
std::string Windows1252ToUtf8(std::string_view bytes);

// True for the bytes that are characters of Windows-1252: all but 0x81, 0x8D, 0x8F, 0x90, 0x9D.
bool IsWindows1252Character(unsigned char byte);

// False when the text holds a character that Windows-1252 cannot represent (or invalid UTF-8).
bool Utf8ToWindows1252(std::string_view utf8, std::string& out);

// Bytes without a mark as text: themselves when they are UTF-8, else read as Windows-1252.
std::string DecodeUnmarked(std::string_view bytes, Encoding* found = nullptr);

// UTF-16 given piece by piece (a code unit or a surrogate pair may be cut between pieces) as
// UTF-8. A unit that is no character (a surrogate without its other half) reads as U+FFFD and
// makes the bytes not well formed.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}
  void Feed(std::string_view bytes, std::string& out);
  // The end of the bytes: what is left is written out; false when the bytes as a whole were not
  // well-formed UTF-16 (also when they ended inside a unit or a pair).
  bool Finish(std::string& out);
  // No malformed unit was met so far (a unit or pair still open at the end of the bytes fed
  // does not count yet).
  bool WellFormed() const { return wellFormed_; }

 private:
  void Unit(char16_t unit, std::string& out);

  bool bigEndian_;
  bool wellFormed_ = true;
  bool haveByte_ = false;
  unsigned char byte_ = 0;
  char16_t high_ = 0;  // a high surrogate waiting for its low half
};

// A file's bytes as text.
struct DecodedFile {
  std::string text;  // UTF-8
  FileEncoding encoding;
  // The bytes begin with a mark but are not what it declares (`encoding` names the mark). They
  // are then not decoded at all: read in another encoding they would be characters the file
  // never held, run as SQL or written back over the file.
  bool markBroken = false;
};

// Decodes file bytes into UTF-8 text and tells how the file holds it (UTF-8 bytes are kept as
// they are, without a copy when moved in). A mark is taken off. Every reader of SQL files
// decodes them here, so that each takes a file the same way.
DecodedFile DecodeFileBytes(std::string bytes);

// What the user is told of a file whose bytes are not what its mark declares.
std::string BrokenMarkText(Encoding declared);

// Encodes UTF-8 text for writing, the mark first; false when the encoding cannot hold the text.
bool EncodeForFile(std::string_view utf8, const FileEncoding& encoding, std::string& out);

// The line-end convention new lines should use so that a file keeps its style.
enum class LineEnd { CrLf, Lf, Cr };

// The line end the text uses first; `fallback` when it has none.
LineEnd DetectLineEnd(std::string_view text, LineEnd fallback = LineEnd::Lf);

// Every tab replaced by `tabSize` blanks (a plain replacement, not aligned to tab stops).
std::string ReplaceTabsWithSpaces(std::string_view text, int tabSize);

// Number of code points of valid UTF-8 text.
size_t CountCodePoints(std::string_view utf8);

// The first `count` code points of UTF-8 text.
std::string_view PrefixCodePoints(std::string_view utf8, size_t count);

}  // namespace kv::sqltext
