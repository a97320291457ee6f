/*
 * Turns a driver's answers into display text and lays that text out in fixed-width rows and
 * wrapped lines. The item readers fetch one value from a DriverInfoSource and, where needed, map
 * it to words; the row functions build on each other, from CharCount through Label to WriteRow.
 * Widths are counted in UTF-8 code points, so accented names keep the columns straight. No
 * function keeps state between calls.
 */
#include "drvinfo/InfoHelpers.h"

namespace drvinfo {

std::string GetInfoString(DriverInfoSource& source, SQLUSMALLINT item) { return source.InfoString(item, 200); }

std::uint32_t GetInfoValue(DriverInfoSource& source, SQLUSMALLINT item) { return source.InfoU32(item); }

std::string GetInfoLimitText(DriverInfoSource& source, SQLUSMALLINT item) {
  std::uint16_t value = source.InfoU16(item);
  return value == 0 ? kNone : std::to_string(value);
}

std::string GetInfoLimitText32(DriverInfoSource& source, SQLUSMALLINT item) {
  std::uint32_t value = source.InfoU32(item);
  return value == 0 ? kNone : std::to_string(value);
}

std::string YesNoText(const std::string& answer) {
  if (answer == "Y") return "Yes";
  if (answer == "N") return "No";
  return answer;
}

std::string SupportedText(const std::string& answer) {
  if (answer == "Y") return "Supported";
  if (answer == "N") return "Not Supported";
  return answer;
}

std::string YesNoText(DriverInfoSource& source, SQLUSMALLINT item) { return YesNoText(GetInfoString(source, item)); }

std::string SupportedText(DriverInfoSource& source, SQLUSMALLINT item) {
  return SupportedText(GetInfoString(source, item));
}

void SetCodedText(std::string& text, long code, std::initializer_list<std::pair<long, const char*>> table) {
  for (const auto& [value, name] : table) {
    if (value == code) {
      text = name;
      return;
    }
  }
}

// Bytes of the form 10xxxxxx continue a character and are not counted, so é (C3 A9) counts as 1.
size_t CharCount(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string FirstChars(std::string_view text, size_t n) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // The cut falls at the first byte of character n + 1, so no character is split: the first 2
      // characters of "aéb" are 3 bytes.
      if (chars == n) return std::string(text.substr(0, i));
      ++chars;
    }
  }
  return std::string(text);
}

std::string PadRight(std::string_view text, size_t width) {
  std::string out(text);
  size_t chars = CharCount(text);
  if (chars < width) out.append(width - chars, ' ');
  return out;
}

std::string Label(std::string_view label, size_t width) {
  size_t chars = CharCount(label);
  // The test keeps the unsigned subtraction from wrapping round when the label is longer than the
  // width.
  std::string out(chars < width ? width - chars : 0, ' ');
  out += label;
  out += " - ";
  return out;
}

void WriteRow(std::string& out, std::string_view label, size_t width, std::string_view value) {
  out += Label(label, width);
  out += value;
  out += '\n';
}

std::vector<std::string> SplitKeywords(std::string_view text) {
  std::vector<std::string> items;
  while (!text.empty()) {
    size_t comma = text.find(',');
    if (comma == std::string_view::npos) {
      items.emplace_back(text);
      break;
    }
    items.emplace_back(text.substr(0, comma));
    text.remove_prefix(comma + 1);
  }
  return items;
}

std::string WrapKeywords(const std::vector<std::string>& items, size_t limit) {
  std::string out;
  std::string line;
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i];
    // The comma is left out of the sum: with a limit of 10, two items of 5 characters still share
    // a line, which is then 11 long.
    if (CharCount(item) + CharCount(line) <= limit) {
      if (i > 0) line += ',';
      line += item;
    } else {
      line += '\n';
      out += line;
      line = item;
    }
  }
  line += "\n\n";
  out += line;
  return out;
}

std::string WrapFixed(std::string_view text, size_t width) {
  std::string out;
  // A text of exactly `width` characters stays on one line. The width must be at least 1, since an
  // empty head would never shorten the text.
  while (CharCount(text) > width) {
    std::string head = FirstChars(text, width);
    out += head;
    out += '\n';
    text.remove_prefix(head.size());
  }
  out += text;
  out += '\n';
  return out;
}

std::string ToCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace drvinfo

#include <cerrno>
#include <exception>
#include <new>

#include "common/ErrorText.h"
#include "common/StringHelpers.h"
#include "platform/odbc/DBException.h"

namespace drvinfo {

std::string CurrentExceptionText() {
  // Saved first, because the work below may change errno before the last handler reads it.
  int lastError = errno;
  std::string text;
  try {
    // Throwing again lets the handlers sort the exception by type; with none being handled this
    // would end the program.
    throw;
  } catch (CDBException& e) {
    std::string error = e.m_strError;
    std::string state = e.m_strStateNativeOrigin;
    // Works on copies, so the exception object keeps its own texts.
    TidyDBErrorText(error, state);
    text = error.empty() ? state : error + "\n" + state;
  } catch (const char* message) {
    text = message ? message : "";
  } catch (const std::bad_alloc&) {
    text = kMemoryExceptionText;
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = GetErrorText(lastError);
  }
  text = Trim(text);
  return text.empty() ? std::string(kUnknownErrorText) : text;
}

}  // namespace drvinfo
