#pragma once
// Text rules shared by every part of the program: case-insensitive search, whole-word tests,
// name sanitising for file names and small validators of option values. Texts are UTF-8;
// positions and lengths are counted in bytes.
#include <functional>
#include <string>
#include <string_view>

// Index of the first case-insensitive occurrence of `sought` in `text` at or after byte
// `start`; -1 when there is none, when `sought` is null, or when `start` is negative or past
// the end of `text`. An empty `sought` is found at `start`. Case is folded for ASCII letters
// only, so byte positions in the result always match the original text.
int FindNoCase(std::string_view text, std::string_view sought, int start = 0);
int FindNoCase(std::string_view text, const char* sought, int start = 0);

// True for NUL, tab, line feed, carriage return, space and ASCII punctuation (the underscore
// included); a byte from 128 up is never a separator.
bool IsWordSeparator(char c);

// True when a match of `matchLength` bytes at `position` of `text` stands as a whole word.
bool IsWholeWordAt(int matchLength, int position, std::string_view text);

// A copy in which every byte other than `replacement`, an ASCII letter or an ASCII digit
// becomes `replacement` (bytes from 128 up are always replaced).
std::string SanitizeName(std::string_view text, char replacement);
std::string SanitizeName(const char* text, char replacement);
// A name fit for a file: every character (a whole UTF-8 sequence, or a byte that begins none)
// that is not an ASCII letter or digit becomes one "_".
std::string SanitizeFileName(std::string_view text);

// A file-name stem from the first 15 bytes of a statement or object name: line breaks become
// "_", the identifier quotes are removed, and the rest is sanitised.
std::string MakeFileNameFromText(std::string_view text, std::string_view quotePrefix,
                                 std::string_view quoteSuffix);

// True when the text holds no space, tab, carriage return or line feed (empty passes).
bool ContainsNoWhitespace(std::string_view text);

// True when the text is empty or one character (a whole UTF-8 sequence) repeated.
bool IsSingleRepeatedChar(std::string_view text);

// "2147483647", for range messages.
std::string GetIntMaxText();

// ASCII case-insensitive equality and lower-casing.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string ToLowerAscii(std::string_view text);

// Trimming of the white space the C library knows (space, \t, \n, \v, \f, \r).
std::string TrimRight(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string Trim(std::string_view text);

// Every occurrence of `from` (exact, non-overlapping, left to right) replaced by `to`.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// The text broken into lines no wider than `width` as `measure` reports widths: each line of the
// text on its own, broken at blanks where a word fits, and within a word (between whole
// characters) where one word alone is wider. A line that fits stays as it is; every line keeps
// at least one character.
std::string WrapToWidth(std::string_view text, int width, const std::function<int(std::string_view)>& measure);

// Appends `tail` to `text` also when memory has run out, so that a report of it can be written:
// a text that cannot grow by its usual step (to twice its room) is copied into a buffer of
// exactly the size needed; when not even that can be had, the end of the text gives way to the
// tail within the room the text already holds (cut at a character's start). Never raises.
void AppendWhenMemoryIsShort(std::string& text, std::string_view tail) noexcept;
