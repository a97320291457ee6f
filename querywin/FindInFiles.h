#pragma once
// Searching a text in the files of folders. The search walks absolute paths (the process's
// folder never changes), does not follow links to folders (so a link loop ends), visits each
// file once however the folders and patterns overlap, and writes its hits as lines
// "path (line): text" that the messages pane opens at their line.
//
// A search runs on a thread of its own (Job); the window drains its output a slice at a time,
// and the search waits while the output not yet taken is at its bound.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kv::fif {

struct Options {
  std::string findWhat;       // as typed, never trimmed
  std::string fileTypesText;  // trimmed
  std::string lookInText;     // trimmed
  std::vector<std::string> fileTypes;
  std::vector<std::string> folders;
  bool subfolders = true;
  bool matchCase = false;
  bool wholeWord = false;
  bool fileNamesOnly = false;
  bool skipBinary = true;
};

// The pieces of a ";"-separated list, trimmed, without empty pieces; of pieces equal but for
// ASCII case the first form wins. Typed order.
std::vector<std::string> SplitPatterns(std::string_view text);

// A look-in piece as a folder: trimmed, a trailing "/" removed unless it is the root.
std::string NormaliseFolder(std::string_view piece);

// The folders of the look-in text, each normalised and made absolute, repeated ones dropped.
// False with the first folder that is not a folder the user can enter.
bool ParseFolders(std::string_view lookIn, std::vector<std::string>& folders, std::string& badFolder);

// The header that opens the output: the options, one per line, and an empty line.
std::string Header(const Options& options);

// Whether a file name matches a pattern of "*" and "?" (ASCII case ignored); "*.*" matches
// every name, with or without a dot.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// Byte position of the first acceptable occurrence of `sought` in `line`, or -1. With whole
// word, a match inside a longer word is passed over and the search resumes after it.
int FindHit(std::string_view line, std::string_view sought, bool matchCase, bool wholeWord);

// The first bytes of a file are judged; a file holding fewer counts as text when empty.
inline constexpr std::size_t kBinaryBlockSize = 7168;
// A block is binary when it holds a zero byte, when it fills the whole block without a single
// line feed, or when more than 7 % of its bytes are bytes that no text holds: bytes from 0x80
// up that are neither part of a UTF-8 character nor a character of Windows-1252 (the code page
// that text which is no UTF-8 is read in). A block that begins with a UTF-16 mark is judged by
// its characters: binary when they hold a NUL or fill the block without a line feed (bytes that
// are no UTF-16 make a broken text file, which the search reports as the editor does).
bool IsBinaryBlock(std::string_view block);
// A file that cannot be opened or read counts as text (its error is reported by the search).
bool IsBinaryFile(const std::string& path);

// The prefix of a hit, also the entry of the window's tag list.
std::string HitPrefix(const std::string& path, int line, bool fileNamesOnly);

// What a running search hands to the window.
class Sink {
 public:
  virtual ~Sink() = default;
  // Text to append to the output, and the prefixes of the hits in it.
  virtual void Output(std::string text, std::vector<std::string> tags) = 0;
  virtual void Status(std::string text) = 0;
};

class Search {
 public:
  Search(const Options& options, const std::atomic<bool>& stop, Sink& sink);
  // Walks the folders and writes hits, error lines and the totals. `headerLines` is the
  // number of lines the output already holds (the header's).
  void Run(int headerLines);

  std::atomic<int> occurrences{0};
  std::atomic<int> matchingFiles{0};
  std::atomic<int> filesSearched{0};
  // The walk ran to its end (stopped or not) and wrote its totals.
  bool Finished() const { return finished_; }
  // The totals say "Stopped.": the walk ended at a stop request.
  bool WasStopped() const { return stopped_; }

  // Hits are handed on once this many bytes of them are collected (or 750 ms have passed), so
  // that no piece of output grows with the size of a file.
  static constexpr std::size_t kFlushBytes = 64 * 1024;

 private:
  void Append(std::string text, std::vector<std::string> tags = {});
  void SearchFolder(const std::string& dir, const std::string& pattern);
  void SearchFile(const std::string& path);
  bool Stopped() const { return stop_.load(); }

  const Options& o_;
  const std::atomic<bool>& stop_;
  Sink& sink_;
  std::set<std::string> visited_;
  bool distinctFiles_ = false;
  bool distinctFolders_ = false;
  bool allFiles_ = false;
  int lines_ = 1;
  bool finished_ = false;
  bool stopped_ = false;
};

// The key under which a folder was searched with a pattern.
std::string FolderKey(const std::string& folder, const std::string& pattern);

// The totals line ("\nStopped." after it when the search was stopped).
std::string Totals(int occurrences, int matchingFiles, int filesSearched, bool stopped);

// One search on its own thread. The window takes its output with Drain() and may ask it to
// stop; the thread is joined when the job is destroyed. The output not yet taken is bounded:
// once it reaches kPendingLimit bytes the search waits until the window has taken some (or a
// stop is asked for), so a search that finds more than the window can show at once costs
// neither memory nor the window's turns.
class Job : private Sink {
 public:
  static constexpr std::size_t kPendingLimit = 512 * 1024;

  explicit Job(Options options);
  ~Job() override;
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  const Options& GetOptions() const { return options_; }
  // Starts the walk; the header is the caller's to show.
  void Start();
  // Asks the search to stop; one waiting for the window to take its output stops at once.
  void RequestStop();
  bool StopRequested() const { return stop_.load(); }

  struct Pending {
    std::string text;
    std::vector<std::string> tags;
    std::string status;  // the newest status text; empty when none came
    bool more = false;   // output is left for the next call
    bool finished = false;  // the search ended and all its output has been taken
    bool stopped = false;   // ... and it ended at a stop request ("Stopped." is in its totals)
    std::string error;  // an error that ended the search early
  };
  // Takes what the search wrote since the last call, in whole pieces as the search handed
  // them on, about `maxBytes` at most (at least one piece when there is one).
  Pending Drain(std::size_t maxBytes = static_cast<std::size_t>(-1));
  // Waits until the search ended, at most `ms` milliseconds; true when it ended.
  bool WaitFinished(int ms);
  // Bytes of output the window has not taken yet.
  std::size_t PendingBytes();

  int Occurrences() const { return search_.occurrences.load(); }
  int MatchingFiles() const { return search_.matchingFiles.load(); }
  int FilesSearched() const { return search_.filesSearched.load(); }

 private:
  void Output(std::string text, std::vector<std::string> tags) override;
  void Status(std::string text) override;

  struct Piece {
    std::string text;
    std::vector<std::string> tags;
  };

  Options options_;
  std::atomic<bool> stop_{false};
  Search search_;
  std::mutex lock_;
  std::condition_variable done_;
  std::condition_variable room_;  // output was taken, or a stop was asked for
  std::deque<Piece> pieces_;
  std::size_t pendingBytes_ = 0;
  std::string status_;
  std::string error_;
  bool finished_ = false;
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace kv::fif
