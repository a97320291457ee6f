#pragma once
// Searching a text in the files of folders. The search walks absolute paths (the process's
// folder never changes), does not follow links to folders (so a link loop ends), visits each
// file once however the folders and patterns overlap, and writes its hits as lines
// "path (line): text" that the messages pane opens at their line.
//
// A search runs on a thread of its own (FindInFilesJob); the window drains its output.
#include <atomic>
#include <condition_variable>
#include <cstddef>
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
// line feed, or when more than 7 % of its bytes are bytes from 0x80 up that are not part of a
// UTF-8 character.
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
};

// The key under which a folder was searched with a pattern.
std::string FolderKey(const std::string& folder, const std::string& pattern);

// The totals line ("\nStopped." after it when the search was stopped).
std::string Totals(int occurrences, int matchingFiles, int filesSearched, bool stopped);

// One search on its own thread. The window polls Drain() and may ask it to stop; the thread
// is joined when the job is destroyed.
class Job : private Sink {
 public:
  explicit Job(Options options);
  ~Job() override;
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  const Options& GetOptions() const { return options_; }
  // Starts the walk; the header is the caller's to show.
  void Start();
  void RequestStop() { stop_ = true; }
  bool StopRequested() const { return stop_.load(); }

  struct Pending {
    std::string text;
    std::vector<std::string> tags;
    std::string status;  // the newest status text; empty when none came
    bool finished = false;
    std::string error;  // an error that ended the search early
  };
  // Takes what the search wrote since the last call.
  Pending Drain();
  // Waits until the search ended, at most `ms` milliseconds; true when it ended.
  bool WaitFinished(int ms);

  int Occurrences() const { return search_.occurrences.load(); }
  int MatchingFiles() const { return search_.matchingFiles.load(); }
  int FilesSearched() const { return search_.filesSearched.load(); }

 private:
  void Output(std::string text, std::vector<std::string> tags) override;
  void Status(std::string text) override;

  Options options_;
  std::atomic<bool> stop_{false};
  Search search_;
  std::mutex lock_;
  std::condition_variable done_;
  Pending pending_;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace kv::fif
