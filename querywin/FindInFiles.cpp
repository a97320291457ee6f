#include "querywin/FindInFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/StringHelpers.h"
#include "querywin/SqlFile.h"
#include "querywin/SqlText.h"

namespace kv::fif {
namespace fs = std::filesystem;

std::vector<std::string> SplitPatterns(std::string_view text) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string piece = Trim(text.substr(start, end - start));
    if (!piece.empty() && seen.insert(ToLowerAscii(piece)).second) out.push_back(piece);
    start = end + 1;
  }
  return out;
}

std::string NormaliseFolder(std::string_view piece) {
  std::string folder = Trim(piece);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

namespace {

// The folder as the walk spells it: absolute, without "." and "..", links resolved, so that
// a folder reached by the walk and the same folder listed by the user give one key.
bool EnterableFolder(const std::string& folder, std::string& resolved) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(folder), ec);
  if (ec) return false;
  p = fs::canonical(p, ec);
  if (ec || !fs::is_directory(p, ec)) return false;
  if (DIR* d = ::opendir(p.c_str())) {
    ::closedir(d);
    resolved = p.string();
    return true;
  }
  return false;
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string YesNo(bool on) { return on ? "Yes" : "No"; }

std::string SystemText(int err) {
  return std::error_code(err, std::generic_category()).message();
}

struct Entry {
  std::string name;
  bool folder = false;  // a real folder (never a link to one)
  bool file = false;    // a regular file, a link to one, or a link that leads nowhere
};

// The entries of a folder in name order; false when it cannot be read.
bool ListFolder(const std::string& dir, std::vector<Entry>& entries, int& err) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) {
    err = errno;
    return false;
  }
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = Join(dir, name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    Entry entry{name};
    if (S_ISDIR(st.st_mode)) {
      entry.folder = true;
    } else if (S_ISREG(st.st_mode)) {
      entry.file = true;
    } else if (S_ISLNK(st.st_mode)) {
      struct stat target {};
      if (::stat(path.c_str(), &target) != 0)
        entry.file = true;  // a broken or looping link: its error line tells why
      else if (S_ISREG(target.st_mode))
        entry.file = true;
      // A link to a folder is not followed.
    }
    // Pipes, sockets and devices are no files to search (opening a pipe would wait forever).
    if (entry.folder || entry.file) entries.push_back(std::move(entry));
  }
  ::closedir(d);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return true;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the UTF-8 character starting at `i`, 0 when the bytes there are no character.
// A character cut by the end of a full block counts as whole.
std::size_t Utf8Length(std::string_view b, std::size_t i, bool cutAtEnd) {
  const unsigned char c = static_cast<unsigned char>(b[i]);
  std::size_t n = 0;
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c >= 0xE0 && c <= 0xEF) n = 3;
  else if (c >= 0xF0 && c <= 0xF4) n = 4;
  else return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if (i + k >= b.size()) return cutAtEnd ? b.size() - i : 0;
    if (!IsContinuation(static_cast<unsigned char>(b[i + k]))) return 0;
  }
  return n;
}

}  // namespace

bool ParseFolders(std::string_view lookIn, std::vector<std::string>& folders, std::string& badFolder) {
  folders.clear();
  std::set<std::string> seen;
  std::size_t start = 0;
  while (start <= lookIn.size()) {
    std::size_t end = lookIn.find(';', start);
    if (end == std::string_view::npos) end = lookIn.size();
    const std::string folder = NormaliseFolder(lookIn.substr(start, end - start));
    start = end + 1;
    if (folder.empty()) continue;
    std::string resolved;
    if (!EnterableFolder(folder, resolved)) {
      badFolder = folder;
      return false;
    }
    // Folder names are case-sensitive here: only the same folder counts as a repeat.
    if (seen.insert(resolved).second) folders.push_back(resolved);
  }
  return true;
}

std::string Header(const Options& o) {
  return "             Find what: '" + o.findWhat + "'\n" +
         "         Files of type: " + o.fileTypesText + "\n" +
         "               Look in: " + o.lookInText + "\n" +
         "            Match case: " + YesNo(o.matchCase) + "\n" +
         "      Match whole word: " + YesNo(o.wholeWord) + "\n" +
         "    Look in subfolders: " + YesNo(o.subfolders) + "\n" +
         "Output file names only: " + YesNo(o.fileNamesOnly) + "\n" +
         "     Skip binary files: " + YesNo(o.skipBinary) + "\n\n";
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  if (pattern == "*.*" || pattern == "*") return true;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

int FindHit(std::string_view line, std::string_view sought, bool matchCase, bool wholeWord) {
  if (sought.empty()) return -1;
  std::size_t start = 0;
  while (start <= line.size()) {
    int pos;
    if (matchCase) {
      const std::size_t at = line.find(sought, start);
      pos = at == std::string_view::npos ? -1 : static_cast<int>(at);
    } else {
      pos = FindNoCase(line, sought, static_cast<int>(start));
    }
    if (pos < 0) return -1;
    if (!wholeWord || IsWholeWordAt(static_cast<int>(sought.size()), pos, line)) return pos;
    start = static_cast<std::size_t>(pos) + sought.size();
  }
  return -1;
}

bool IsBinaryBlock(std::string_view block) {
  if (block.empty()) return false;
  const bool full = block.size() >= kBinaryBlockSize;
  sqltext::Encoding declared = sqltext::Encoding::Utf8;
  const std::size_t mark = sqltext::FindMark(block, declared);
  if (mark != 0 && declared != sqltext::Encoding::Utf8) {
    // UTF-16 holds zero bytes in every ASCII character: its characters are judged instead.
    // Bytes that are no UTF-16 make no binary file: the search says that the file breaks its
    // mark, as the editor does.
    sqltext::Utf16Decoder decoder(declared == sqltext::Encoding::Utf16Be);
    std::string text;
    decoder.Feed(block.substr(mark), text);
    if (text.find('\0') != std::string::npos) return true;
    return full && text.find('\n') == std::string::npos;
  }
  if (block.find('\0') != std::string_view::npos) return true;
  if (full && block.find('\n') == std::string_view::npos) return true;
  const std::size_t limit = block.size() * 7 / 100;
  std::size_t count = 0;
  for (std::size_t i = 0; i < block.size();) {
    const unsigned char c = static_cast<unsigned char>(block[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (const std::size_t len = Utf8Length(block, i, full)) {
      i += len;
      continue;
    }
    // A byte of text that is no UTF-8 is a Windows-1252 character ("café" written as 0xE9):
    // only the bytes that code page leaves undefined are no text.
    if (!sqltext::IsWindows1252Character(c) && ++count > limit) return true;
    ++i;
  }
  return false;
}

bool IsBinaryFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  std::string block(kBinaryBlockSize, '\0');
  std::size_t got = 0;
  while (got < block.size()) {
    const ssize_t n = ::read(fd, block.data() + got, block.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  block.resize(got);
  return IsBinaryBlock(block);
}

std::string HitPrefix(const std::string& path, int line, bool fileNamesOnly) {
  return fileNamesOnly ? path : path + " (" + std::to_string(line) + "): ";
}

std::string FolderKey(const std::string& folder, const std::string& pattern) {
  // Folder names are case-sensitive here; patterns match names without regard to case.
  return folder + "_" + ToLowerAscii(pattern);
}

std::string Totals(int occurrences, int matchingFiles, int filesSearched, bool stopped) {
  return "Total occurrences found: " + std::to_string(occurrences) + "; " +
         "Matching files: " + std::to_string(matchingFiles) + "; " +
         "Total files searched: " + std::to_string(filesSearched) + (stopped ? "\nStopped." : "");
}

Search::Search(const Options& options, const std::atomic<bool>& stop, Sink& sink)
    : o_(options), stop_(stop), sink_(sink) {}

void Search::Append(std::string text, std::vector<std::string> tags) {
  if (text.empty()) return;
  lines_ += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  sink_.Output(std::move(text), std::move(tags));
}

void Search::Run(int headerLines) {
  lines_ = headerLines;
  distinctFiles_ = o_.fileTypes.size() > 1;
  distinctFolders_ = o_.folders.size() > 1;
  allFiles_ = o_.fileTypes.size() > 1 &&
              std::find(o_.fileTypes.begin(), o_.fileTypes.end(), "*.*") != o_.fileTypes.end();
  for (const std::string& listed : o_.folders) {
    if (Stopped()) break;
    const std::string folder = Trim(listed);
    if (folder.empty()) continue;
    const std::string allKey = allFiles_ ? FolderKey(folder, "*.*") : std::string();
    if (DIR* d = ::opendir(folder.c_str())) {
      ::closedir(d);
    } else {
      Append(folder + " (Error): " + SystemText(errno) + "\r\n");
      continue;
    }
    for (const std::string& pattern : o_.fileTypes) {
      if (Stopped()) break;
      if (allFiles_ && visited_.count(allKey)) continue;
      if (visited_.insert(FolderKey(folder, pattern)).second) SearchFolder(folder, pattern);
    }
  }
  const bool stopped = Stopped();
  stopped_ = stopped;
  std::string totals = Totals(occurrences, matchingFiles, filesSearched, stopped);
  if (lines_ > 10 || occurrences > 0) totals = "\n" + totals;
  Append(std::move(totals));
  finished_ = true;
}

void Search::SearchFolder(const std::string& dir, const std::string& pattern) {
  if (Stopped()) return;
  std::vector<Entry> entries;
  int err = 0;
  // A subfolder that cannot be read is passed over silently.
  if (!ListFolder(dir, entries, err)) return;
  for (const Entry& e : entries) {
    if (Stopped()) return;
    if (!MatchesPattern(e.name, pattern)) continue;
    sink_.Status("Searching " + dir);
    if (!e.file) continue;
    const std::string path = Join(dir, e.name);
    if (distinctFiles_ && !visited_.insert(path).second) continue;
    if (!o_.skipBinary || !IsBinaryFile(path)) SearchFile(path);
  }
  if (!o_.subfolders) return;
  for (const Entry& e : entries) {
    if (Stopped()) return;
    if (!e.folder) continue;
    const std::string sub = Join(dir, e.name);
    if (allFiles_ && visited_.count(FolderKey(sub, "*.*"))) continue;
    if (distinctFolders_ && !visited_.insert(FolderKey(sub, pattern)).second) continue;
    sink_.Status("Searching " + sub);
    SearchFolder(sub, pattern);
  }
}

void Search::SearchFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    Append(path + " (Error): " + SystemText(errno) + "\r\n");
    return;
  }
  sink_.Status("Searching " + path);
  std::string chunk(64 * 1024, '\0');
  // The first piece holds a whole mark unless the file is shorter.
  std::size_t got = 0;
  bool ended = false;
  while (got < 3 && !ended) {
    const ssize_t n = ::read(fd, chunk.data() + got, chunk.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0)
      got += static_cast<std::size_t>(n);
    else
      ended = true;
  }
  std::string marked;
  sqltext::Encoding declared = sqltext::Encoding::Utf8;
  if (sqltext::FindMark(std::string_view(chunk.data(), got), declared) != 0) {
    // A file with a mark is read whole as the editor reads it: the search sees the text the
    // editor opens, and refuses a file whose bytes break its mark with the editor's words.
    ::close(fd);
    fd = -1;
    sqlfile::LoadedFile file = sqlfile::ReadSqlFile(path);
    if (file.result != sqlfile::ReadResult::Ok) {
      Append(path + " (Error): " + sqlfile::ReadErrorText(file) + "\r\n");
      return;
    }
    marked = std::move(file.text);
  }
  ++filesSearched;
  const int before = occurrences;
  std::string buffer;
  std::vector<std::string> tags;
  auto tick = std::chrono::steady_clock::now();
  int lineNo = 0;
  std::string line;
  bool done = false;
  auto handleLine = [&](std::string_view raw) {
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    ++lineNo;
    // Lines that are no UTF-8 are read as Windows-1252, as the editor reads such files.
    std::string decoded = sqltext::DecodeUnmarked(raw);
    if (FindHit(decoded, o_.findWhat, o_.matchCase, o_.wholeWord) >= 0) {
      ++occurrences;
      std::string prefix = HitPrefix(path, lineNo, o_.fileNamesOnly);
      buffer += o_.fileNamesOnly ? prefix : prefix + decoded;
      buffer += "\r\n";
      tags.push_back(std::move(prefix));
      if (o_.fileNamesOnly) done = true;
    }
    if (Stopped()) done = true;
    const auto now = std::chrono::steady_clock::now();
    if (now - tick > std::chrono::milliseconds(750) || buffer.size() >= kFlushBytes) {
      tick = now;
      if (!buffer.empty()) Append(std::move(buffer), std::move(tags));
      buffer.clear();
      tags.clear();
    }
  };
  auto splitLines = [&](std::string_view data) {
    while (!done) {
      const std::size_t lf = data.find('\n');
      if (lf == std::string_view::npos) {
        line.append(data);
        break;
      }
      if (line.empty()) {
        handleLine(data.substr(0, lf));
      } else {
        line.append(data.substr(0, lf));
        handleLine(line);
        line.clear();
      }
      data.remove_prefix(lf + 1);
    }
  };
  if (fd < 0) {
    splitLines(marked);
  } else {
    // Any other file streams by, so that a file of any size is searched in little memory.
    std::size_t have = got;
    for (;;) {
      splitLines(std::string_view(chunk.data(), have));
      if (done || ended) break;
      const ssize_t n = ::read(fd, chunk.data(), chunk.size());
      if (n < 0 && errno == EINTR) {
        have = 0;
        continue;
      }
      if (n <= 0) break;
      have = static_cast<std::size_t>(n);
    }
    ::close(fd);
  }
  if (!done && !line.empty()) handleLine(line);
  if (!buffer.empty()) Append(std::move(buffer), std::move(tags));
  if (occurrences != before) ++matchingFiles;
}

Job::Job(Options options) : options_(std::move(options)), search_(options_, stop_, *this) {}

Job::~Job() {
  RequestStop();
  if (thread_.joinable()) thread_.join();
}

void Job::Start() {
  const std::string header = Header(options_);
  const int headerLines = static_cast<int>(std::count(header.begin(), header.end(), '\n')) + 1;
  thread_ = std::thread([this, headerLines] {
    std::string error;
    try {
      search_.Run(headerLines);
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
    }
    if (error.empty() && !search_.Finished()) error = "An unknown error has occurred.";
    std::lock_guard<std::mutex> guard(lock_);
    error_ = error;
    stopped_ = search_.WasStopped();
    finished_ = true;
    done_.notify_all();
  });
}

void Job::RequestStop() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
  }
  room_.notify_all();
}

void Job::Output(std::string text, std::vector<std::string> tags) {
  std::unique_lock<std::mutex> guard(lock_);
  pendingBytes_ += text.size();
  pieces_.push_back(Piece{std::move(text), std::move(tags)});
  // The search goes on once the window has caught up; a stopped search only writes its totals.
  room_.wait(guard, [this] { return pendingBytes_ < kPendingLimit || stop_.load(); });
}

void Job::Status(std::string text) {
  std::lock_guard<std::mutex> guard(lock_);
  status_ = std::move(text);
}

Job::Pending Job::Drain(std::size_t maxBytes) {
  Pending out;
  {
    std::lock_guard<std::mutex> guard(lock_);
    while (!pieces_.empty() && (out.text.empty() || out.text.size() + pieces_.front().text.size() <= maxBytes)) {
      Piece& piece = pieces_.front();
      pendingBytes_ -= piece.text.size();
      if (out.text.empty()) {
        out.text = std::move(piece.text);
        out.tags = std::move(piece.tags);
      } else {
        out.text += piece.text;
        for (std::string& t : piece.tags) out.tags.push_back(std::move(t));
      }
      pieces_.pop_front();
    }
    out.status = std::move(status_);
    status_.clear();
    out.more = !pieces_.empty();
    out.finished = finished_ && pieces_.empty();
    if (out.finished) {
      out.stopped = stopped_;
      out.error = error_;
    }
  }
  room_.notify_all();
  return out;
}

std::size_t Job::PendingBytes() {
  std::lock_guard<std::mutex> guard(lock_);
  return pendingBytes_;
}

bool Job::WaitFinished(int ms) {
  std::unique_lock<std::mutex> guard(lock_);
  return done_.wait_for(guard, std::chrono::milliseconds(ms), [this] { return finished_; });
}

}  // namespace kv::fif
