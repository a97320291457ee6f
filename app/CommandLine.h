#pragma once
// Command-line mode without any window: the options as typed, the checks of each option with
// its exact message, the run they describe, and the log of an unattended run with its header.
// Only "-" starts an option: "/" begins every absolute path.
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "exec/OutputFileNames.h"
#include "platform/fs/AtomicFile.h"

// The value of an option given without one.
inline constexpr const char* kNoValueMarker = "{F6B608DC-555F-4DFD-A3D4-5AEBBA815C12}";

// What a start without batch options asks for.
enum class ShellCommand { FileNew, FileOpen, FileDDE, Other };

class CKVCommandLineInfo {
 public:
  // One token; for an option `bFlag` is set and the leading "-" removed.
  void ParseParam(const std::string& text, bool bFlag, bool bLast);
  // Every argument after the program name, in order, as text; `bytes` holds each one's bytes as
  // given to the program, which name files (missing ones are their text).
  void ParseArguments(const std::vector<std::string>& args, const std::vector<std::string>& bytes = {});

  bool Has(const std::string& key) const { return m_options.count(key) != 0; }
  // The value of a key (empty when absent).
  std::string Value(const std::string& key) const;
  // The value of a key as the bytes it was given in: what a file name option names.
  std::string Bytes(const std::string& key) const;
  // A flag option: present without a value, or with a value whose number is above 0.
  bool IsFlagSet(const std::string& key) const;

  std::map<std::string, std::string> m_options;  // option name (case-sensitive) -> value
  std::string m_strPendingOption;
  ShellCommand m_nShellCommand = ShellCommand::FileNew;
  std::string m_strFileName;  // the first token that is neither an option nor a value
  std::map<std::string, std::string> m_optionBytes;  // option name -> its value's bytes
  std::string m_strFileNameBytes;                     // the bytes of m_strFileName

 private:
  void ParseFrameworkParam(const std::string& text, bool bFlag, bool bLast);
};

// The codeset of the user's locale as the C library names it ("UTF-8", "ISO-8859-1", ...),
// read from the environment whatever locale the process has set; empty when none is known.
std::string UserLocaleCodeset();

// One program argument as UTF-8 text: its bytes read in `codeset`, and where they are not valid
// there, one character per byte as for SQL files that are not UTF-8, so that no argument is
// lost. Under a UTF-8 or ASCII locale valid UTF-8 stays as it is.
std::string DecodeProgramArgument(std::string_view bytes, const std::string& codeset);

// The bytes each of `tokens` (the arguments as the toolkit passes them on, some of its own
// possibly taken out) was given in: the first of `raw` (every argument as given, in order) not
// used yet whose text it is; a token without one is its own bytes.
std::vector<std::string> ArgumentBytes(const std::vector<std::string>& tokens, const std::vector<std::string>& raw,
                                       const std::string& codeset);

// The program's arguments after its name, as the bytes it was given; kept by main before the
// toolkit reads them as text.
void SetProgramArgumentBytes(std::vector<std::string> raw);
const std::vector<std::string>& ProgramArgumentBytes();

// A file name given in bytes, readable: UTF-8 as it is, every other byte as its Windows-1252
// character.
std::string ReadableFileName(std::string_view bytes);

// Files are opened and created under names in UTF-8 only, which every name the program keeps
// (titles, lists, the state file, logs) is: a name given in other bytes is refused, never read
// as text and so taken for another file. False with "'<readable path>'\n" and why.
bool CheckFileNameEncoding(std::string& message, const std::string& path);

// True when any of the keys c C f F e E i o k d q g t is present ("nf" alone does not count).
bool HasBatchOptions(const CKVCommandLineInfo& info);

// The items of `text` before each "|", trimmed; empty items and the no-value marker dropped.
void SplitFileList(std::vector<std::string>& list, const std::string& text);

// The usage text, every tab written as twelve spaces.
std::string GetUsageText();

// Why a command line is refused: the usage (after `text`), or a message box of its own.
struct CommandLineRefusal {
  bool usage = false;
  bool information = false;  // the information icon (else stop)
  std::string text;
};

// What a command line asks to run.
struct CommandLinePlan {
  std::string connect;
  std::vector<std::string> files;
  bool execute = false;
  // The -i/-o run (nFormat 0 otherwise).
  int nFormat = 0;
  std::string strPath;
  std::string strQualifier;
  std::string strDelimiter;
  bool bColumnNames = true;
  bool bPublishExcel = false;
  bool bPublishHtml = false;
  // The log (empty path when there is none).
  std::string logPath;
  bool appendStartTime = false;
  BatchStartTime batchStart;
};

// The open log of an unattended run. Every "\n" written is stored as CR LF; writes never raise.
// The log is written beside its file and takes the file's place when closed: a log that could
// not be written whole (a full disk) leaves the file of that name as it was and nothing else,
// and Close says why.
class CommandLineLog {
 public:
  // A log still open keeps what was written, unless a write failed.
  ~CommandLineLog();
  // Starts the log; 0, or the errno of the failure, which OpenFailure may say more of.
  int Open(const std::string& path);
  const std::string& OpenFailure() const { return m_file.OpenFailure(); }
  bool IsOpen() const { return m_file.IsOpen(); }
  const std::string& Path() const { return m_path; }
  void Write(const std::string& text) noexcept;
  // Appends "// _EOF" and stores the log in its file's place. 0, or the errno of the first
  // write or of the store that failed (the log is then dropped).
  int Close() noexcept;
  // Installs this log as the program's log (AppLog) while it is open.
  void Install();

 private:
  kv::fs::ReplacementFile m_file;
  std::string m_path;
  int m_error = 0;
};

// What the checks need of the process.
struct CommandLineEnvironment {
  std::string currentFolder;  // with a trailing "/"
  std::string moduleFolder;   // the program's folder, without a trailing "/"
  std::function<BatchStartTime()> clock = CurrentBatchStartTime;
};

// The checks of a batch command line, in order, up to the opening of the log and its header.
// True with the plan (and `log` open when the run has one); false with the refusal.
bool CheckCommandLine(const CKVCommandLineInfo& info, const CommandLineEnvironment& env,
                      CommandLinePlan& plan, CommandLineRefusal& refusal, CommandLineLog& log);

// "Monday, January 02, 2024 03:04:05.007"
std::string FormatBatchStartForLog(const BatchStartTime& start);
