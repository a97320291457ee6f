/*
 * Turns the program's arguments into a run that has passed its checks, or into a refusal with its
 * message. The bytes as given are decoded to UTF-8 text, and parsing keeps both forms side by
 * side: the text for ordinary values, the bytes for file names. CheckCommandLine then reads the
 * parsed options, fills the plan and, for an execute run with a log, opens the log and writes its
 * header. Parsing must therefore come before the checks, and the raw argument bytes must be stored
 * before they are asked for. A log left open by the checks goes on to the caller, who installs and
 * closes it.
 */
#include "app/CommandLine.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "common/AppLog.h"
#include "common/ConnectString.h"
#include "common/ErrorText.h"
#include "common/FileHelpers.h"
#include "common/StringHelpers.h"
#include "platform/text/Utf8.h"
#include "querywin/SqlText.h"

// --- arguments

std::string UserLocaleCodeset() {
  const locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) return {};
  const char* codeset = nl_langinfo_l(CODESET, user);
  // The name is copied before freelocale, because the pointer from nl_langinfo_l belongs to the
  // locale object.
  std::string name = codeset != nullptr ? codeset : "";
  freelocale(user);
  return name;
}

namespace {

// The C library's names of the locales whose text is read as UTF-8: UTF-8 itself, and ASCII,
// the codeset of the plain C locale, of which UTF-8 is the extension every desktop uses.
bool ReadsAsUtf8(const std::string& codeset) {
  // An empty name counts as UTF-8, so a failed lookup in UserLocaleCodeset leads to the UTF-8 path
  // and not to an iconv_open call.
  return codeset.empty() || EqualsNoCase(codeset, "UTF-8") || EqualsNoCase(codeset, "UTF8") ||
         EqualsNoCase(codeset, "ANSI_X3.4-1968") || EqualsNoCase(codeset, "ASCII") ||
         EqualsNoCase(codeset, "US-ASCII");
}

// The bytes converted from `codeset` to UTF-8; false when they are not valid there.
bool ConvertToUtf8(std::string_view bytes, const std::string& codeset, std::string& out) {
  iconv_t cd = iconv_open("UTF-8", codeset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in(bytes);
  // iconv does not grow its output, so the buffer is sized ahead: four bytes for each input byte
  // and 8 spare, which makes 20 for a 3-byte argument. Running out of room would count as a failed
  // conversion.
  out.assign(in.size() * 4 + 8, '\0');
  char* src = in.data();
  std::size_t srcLeft = in.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  // A sequence cut short at the end is invalid too: the final flush must leave nothing over.
  const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1) && srcLeft == 0 &&
                  iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!ok) return false;
  // Cuts the unused tail: with a 20-byte buffer and 17 bytes left, the text is 3 bytes long.
  out.resize(out.size() - dstLeft);
  return kv::IsValidUtf8(out);
}

}  // namespace

// Under a UTF-8 locale the bytes "caf\xE9" fail the validity check, so they reach the last line
// and come out as "café". Under another codeset that last line is reached only when the conversion
// fails.
std::string DecodeProgramArgument(std::string_view bytes, const std::string& codeset) {
  if (ReadsAsUtf8(codeset)) {
    if (kv::IsValidUtf8(bytes)) return std::string(bytes);
  } else {
    std::string text;
    if (ConvertToUtf8(bytes, codeset, text)) return text;
  }
  return kv::sqltext::Windows1252ToUtf8(bytes);
}

std::vector<std::string> ArgumentBytes(const std::vector<std::string>& tokens, const std::vector<std::string>& raw,
                                       const std::string& codeset) {
  std::vector<std::string> bytes;
  std::size_t next = 0;
  for (const std::string& token : tokens) {
    // The search starts after the last match, so repeated arguments pair with successive
    // originals. With raw {"-x", "1", "-c", "DSN=a"} and tokens {"-c", "DSN=a"}, the first search
    // skips two entries and the second starts at index 3.
    std::size_t j = next;
    while (j < raw.size() && DecodeProgramArgument(raw[j], codeset) != token) ++j;
    if (j < raw.size()) {
      bytes.push_back(raw[j]);
      next = j + 1;
    } else {
      // `next` stays where it was, so a token without an original does not use up entries that
      // later tokens need.
      bytes.push_back(token);
    }
  }
  return bytes;
}

namespace {
std::vector<std::string>& ArgumentBytesStore() {
  // A local static is built on first use, so the store works whichever function is called first.
  static std::vector<std::string> raw;
  return raw;
}
}  // namespace

void SetProgramArgumentBytes(std::vector<std::string> raw) { ArgumentBytesStore() = std::move(raw); }
// The reference is to the store itself: a later SetProgramArgumentBytes changes what it shows.
const std::vector<std::string>& ProgramArgumentBytes() { return ArgumentBytesStore(); }

std::string ReadableFileName(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t cp = 0;
    if (const std::size_t n = kv::DecodeUtf8(bytes, i, cp)) {
      text.append(bytes.substr(i, n));
      i += n;
    } else {
      // Only one byte is consumed here, so decoding is tried again at the very next byte: "a\xE9b"
      // gives "aéb", and the loop moves forward even on bytes that are not UTF-8.
      text += kv::sqltext::Windows1252ToUtf8(bytes.substr(i, 1));
      ++i;
    }
  }
  return text;
}

bool CheckFileNameEncoding(std::string& message, const std::string& path) {
  // Cleared first, so a message left from an earlier check does not survive a successful one.
  message.clear();
  if (kv::IsValidUtf8(path)) return true;
  message = "'" + ReadableFileName(path) + "'\n" +
            "The name is not valid UTF-8 (its bytes that are not UTF-8 are shown as Windows-1252 characters). "
            "Files are opened and created only under names in UTF-8: give the name in UTF-8, or rename the file.";
  return false;
}

// --- parsing

void CKVCommandLineInfo::ParseParam(const std::string& text, bool bFlag, bool bLast) {
  if (bFlag) {
    // The marker stands until a value follows. In "-c -f a.sql" the second option arrives before
    // any value, so c keeps the marker and f gets "a.sql". A repeated option starts over from the
    // marker.
    m_options[text] = kNoValueMarker;
    m_strPendingOption = text;
  } else if (!m_strPendingOption.empty()) {
    // An option takes one value only, so the pending name is cleared at once. The same text still
    // goes on to ParseFrameworkParam, where it fills m_strFileName if that is empty.
    m_options[m_strPendingOption] = text;
    m_strPendingOption.clear();
  }
  ParseFrameworkParam(text, bFlag, bLast);
}

void CKVCommandLineInfo::ParseFrameworkParam(const std::string& text, bool bFlag, bool bLast) {
  if (bFlag) {
    // "p" and "pt" must match in case; the longer names need not.
    if (text == "p" || text == "pt" || EqualsNoCase(text, "Register") ||
        EqualsNoCase(text, "Regserver") || EqualsNoCase(text, "Unregister") ||
        EqualsNoCase(text, "Unregserver") || EqualsNoCase(text, "Embedding") ||
        EqualsNoCase(text, "Automation"))
      m_nShellCommand = ShellCommand::Other;
    else if (EqualsNoCase(text, "dde"))
      m_nShellCommand = ShellCommand::FileDDE;
  } else if (m_strFileName.empty()) {
    m_strFileName = text;
  }
  // Decided on the last token, when every option has been seen. A command already set to Other or
  // FileDDE is kept even if there is a file name.
  if (bLast && m_nShellCommand == ShellCommand::FileNew && !m_strFileName.empty())
    m_nShellCommand = ShellCommand::FileOpen;
}

void CKVCommandLineInfo::ParseArguments(const std::vector<std::string>& args, const std::vector<std::string>& bytes) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const std::string& raw = i < bytes.size() ? bytes[i] : a;
    const bool last = i + 1 == args.size();
    // Only "-" starts an option; a lone "-" is a value (a delimiter, for instance).
    if (a.size() > 1 && a[0] == '-') {
      ParseParam(a.substr(1), true, last);
      // m_optionBytes mirrors m_options key by key, marker included, so that Bytes and Value agree
      // on whether an option has a value.
      m_optionBytes[a.substr(1)] = kNoValueMarker;
    } else {
      // Both facts are taken before ParseParam, which clears the pending option and may fill the
      // file name; afterwards it would be impossible to tell where the raw bytes belong.
      const std::string pending = m_strPendingOption;
      const bool firstFile = m_strFileName.empty();
      ParseParam(a, false, last);
      if (!pending.empty()) m_optionBytes[pending] = raw;
      if (firstFile && !m_strFileName.empty()) m_strFileNameBytes = raw;
    }
  }
}

std::string CKVCommandLineInfo::Value(const std::string& key) const {
  auto it = m_options.find(key);
  // An absent option and one given an empty value look the same here; callers that need the
  // difference ask Has.
  return it == m_options.end() ? std::string() : it->second;
}

std::string CKVCommandLineInfo::Bytes(const std::string& key) const {
  auto it = m_optionBytes.find(key);
  // Options that came through ParseParam directly have no bytes recorded, so their text is used.
  return it == m_optionBytes.end() ? Value(key) : it->second;
}

bool CKVCommandLineInfo::IsFlagSet(const std::string& key) const {
  auto it = m_options.find(key);
  if (it == m_options.end()) return false;
  // "-nf" and "-nf 2" are set, "-nf 0" is not, and neither is "-nf yes", since atoi reads 0 from
  // it.
  return it->second == kNoValueMarker || std::atoi(it->second.c_str()) > 0;
}

bool HasBatchOptions(const CKVCommandLineInfo& info) {
  for (char c : std::string("cCfFeEiokdqgt"))
    if (info.Has(std::string(1, c))) return true;
  return false;
}

void SplitFileList(std::vector<std::string>& list, const std::string& text) {
  list.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = text.find('|', start);
    // Text after the last "|" is not taken, so callers append one to the value. "a.sql| |b.sql|"
    // gives a.sql and b.sql; without the final bar b.sql would be lost.
    if (bar == std::string::npos) break;
    std::string item = Trim(text.substr(start, bar - start));
    if (!item.empty() && !EqualsNoCase(item, kNoValueMarker)) list.push_back(std::move(item));
    start = bar + 1;
  }
}

std::string GetUsageText() {
  static const char kUsage[] =
      "Usage: KVODBC61\n\t[-c <ODBC connection string>]\n\t[-f <file list to load separated by "
      "pipe (|)>]\n\t[-e <file list to load and execute separated by pipe (|)>]\n\t[-i <input "
      "file>]\n\t[-o <output file>]\n\t[-k <qualifier>]\n\t[-d <delimiter>]\n\t[-nf <no field "
      "names flag>]\n\t[-q <auto-publish flag>]\n\t[-g <log file>]\n\t[-t <batch start date and "
      "time flag>]\n\nSupported combinations:\n\t-c -f\n\t-c -e -g [optional] -t "
      "[optional]*\n\t-c -i -o -k [optional] -d [optional] -nf [optional] -q [optional] -g "
      "[optional] -t [optional]*\n\n*Application runs in minimized state and exits after the "
      "query execution, if: 1. The autocommit transaction mode is on; 2. There are no errors or "
      "if -g <log file> is present; 3. The contents of the loaded file(s) is/are not modified; "
      "and 4. The application maintains the minimized state.\n\nNote: 1. When -nf <no field "
      "names flag> is present, field names will not be exported (CSV and text data only); 2. "
      "When -q <auto-publish flag> is present, the resulting CSV or HTML data will be published "
      "in Excel or in a browser, respectively, if there are no errors; 3. When -t <batch start "
      "date and time flag> is present, batch start date and time values will be appended to the "
      "output and log file names.";
  return ReplaceAll(kUsage, "\t", std::string(12, ' '));
}

// --- the log

CommandLineLog::~CommandLineLog() {
  if (!m_file.IsOpen()) return;
  if (m_error == 0)
    m_file.Commit();
  else
    m_file.Abandon();
}

int CommandLineLog::Open(const std::string& path) {
  // The path is kept even if opening fails, and the old error is cleared so that the same object
  // can be opened again, as CheckCommandLine does on its second try.
  m_path = path;
  m_error = 0;
  return m_file.Open(path);
}

void CommandLineLog::Write(const std::string& text) noexcept {
  // The first error sticks and stops later writes, so a log with a gap in it is not committed.
  if (!m_file.IsOpen() || m_error != 0) return;
  try {
    m_error = m_file.Write(ReplaceAll(text, "\n", "\r\n"));
  } catch (...) {
    // Building the converted text can throw, and an exception leaving a noexcept function would
    // end the program; it becomes an error code that Close returns.
    m_error = ENOMEM;
  }
}

int CommandLineLog::Close() noexcept {
  if (!m_file.IsOpen()) return 0;
  // Written before m_error is read, so a failure on this last line also keeps the log from being
  // stored.
  Write("// _EOF");
  // The program's log writer is removed before the file is committed or dropped, so no later log
  // text is sent to a finished file.
  SetLogWriter(nullptr);
  int err = m_error;
  if (err == 0)
    err = m_file.Commit();
  else
    m_file.Abandon();
  m_error = 0;
  return err;
}

void CommandLineLog::Install() {
  // The writer holds `this`, so the log must stay alive and in place while installed; closing the
  // open log removes the writer.
  if (m_file.IsOpen()) SetLogWriter([this](const std::string& text) { Write(text); });
}

std::string FormatBatchStartForLog(const BatchStartTime& start) {
  char text[128];
  // When strftime returns 0 the buffer's contents are unspecified, so it is made an empty string
  // before use.
  if (std::strftime(text, sizeof text, "%A, %B %d, %Y %H:%M:%S", &start.local) == 0) text[0] = 0;
  char ms[8];
  std::snprintf(ms, sizeof ms, ".%03d", start.milliseconds);
  return std::string(text) + ms;
}

// --- the checks

namespace {

// Treats an option given an empty value like one given none; options for which empty is a valid
// choice compare with the marker themselves.
bool IsNoValue(const std::string& value) { return value.empty() || value == kNoValueMarker; }

CommandLineRefusal Usage(std::string text) {
  CommandLineRefusal r;
  r.usage = true;
  r.text = std::move(text);
  return r;
}

CommandLineRefusal Box(std::string text, bool information = false) {
  CommandLineRefusal r;
  r.information = information;
  r.text = std::move(text);
  return r;
}

// Folder (with its "/"), file name and full path of an -o or -g value; a missing or relative
// folder is taken in the current one.
void ResolvePath(const std::string& value, const std::string& currentFolder, std::string& folder,
                 std::string& fileName, std::string& full, std::string& extension) {
  std::string name;
  // The pieces are joined without a separator, so currentFolder must end in "/". From "/home/u/",
  // the value "out/a.csv" gives the folder "/home/u/out/" and the full path "/home/u/out/a.csv".
  SplitPath(value, folder, name, extension);
  if (Trim(folder).empty())
    folder = currentFolder;
  else if (folder[0] != '/')
    folder = currentFolder + folder;
  extension = "." + extension;
  fileName = name + extension;
  full = folder + fileName;
}

// The file-name characters, then the folder (created when missing); false with the box.
bool CheckOutputLocation(const std::string& heading, const std::string& folder,
                         const std::string& fileName, const std::string& full,
                         CommandLineRefusal& refusal) {
  std::string message;
  // The name is checked before CreateFolderPath runs, so a refused name leaves no new folder
  // behind.
  if (!CheckFileNameChars(message, fileName)) {
    refusal = Box(heading + "'" + full + "'\n\n" + message);
    return false;
  }
  if (!CreateFolderPath(folder, message)) {
    refusal = Box(heading + "'" + full + "'\n\n" + message);
    return false;
  }
  return true;
}

// Each file of a list by its absolute path, which must be a name in UTF-8; false with the box.
bool CheckFileNames(const std::string& heading, const std::vector<std::string>& files,
                    const std::string& currentFolder, CommandLineRefusal& refusal) {
  for (const std::string& file : files) {
    std::string message;
    // The absolute path is built only for the check; the list itself is made absolute later, in
    // CheckCommandLine.
    if (!CheckFileNameEncoding(message, NormalizedAbsolutePath(file, currentFolder))) {
      refusal = Box(heading + message);
      return false;
    }
  }
  return true;
}

bool Exists(const std::string& path) {
  struct stat st {};
  // Any stat failure counts as absent, and a folder of that name counts as existing.
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

// The first failing check ends the work, and the plan may then be half filled, so it is meaningful
// only after true. One source of files is used, in the order -f, -e, -i; the later ones are
// ignored. A connection string without any of them is accepted and gives a plan with no files and
// nothing to execute.
bool CheckCommandLine(const CKVCommandLineInfo& info, const CommandLineEnvironment& env,
                      CommandLinePlan& plan, CommandLineRefusal& refusal, CommandLineLog& log) {
  plan = CommandLinePlan{};
  if (!info.Has("c") && !info.Has("C")) {
    refusal = Usage("");
    return false;
  }
  // The lower-case option wins when both are present, even if it has no value and "-C" has one.
  plan.connect = Trim(info.Has("c") ? info.Value("c") : info.Value("C"));
  if (IsNoValue(plan.connect)) {
    refusal = Usage("-c <ODBC connection string>\nMissing parameter value.\n\n");
    return false;
  }

  // File names are taken as the bytes they were given in (see CheckFileNameEncoding).
  std::string commandLine;
  // A load-only run: `execute` stays false, so a -g value is ignored further down.
  if (info.Has("f") || info.Has("F")) {
    const std::string value = Trim(info.Has("f") ? info.Bytes("f") : info.Bytes("F"));
    if (IsNoValue(value)) {
      refusal = Usage("-f <file list to load separated by pipe (|)>\nMissing or invalid parameter value.\n\n");
      return false;
    }
    SplitFileList(plan.files, value + "|");
    if (!CheckFileNames("-f <file list to load separated by pipe (|)>\nInvalid parameter value.\n\n", plan.files,
                        env.currentFolder, refusal))
      return false;
  } else if (info.Has("e") || info.Has("E")) {
    const std::string value = Trim(info.Has("e") ? info.Bytes("e") : info.Bytes("E"));
    if (IsNoValue(value)) {
      refusal = Usage(
          "-e <file list to load and execute separated by pipe (|)>\nMissing or invalid parameter value.\n\n");
      return false;
    }
    SplitFileList(plan.files, value + "|");
    if (!CheckFileNames("-e <file list to load and execute separated by pipe (|)>\nInvalid parameter value.\n\n",
                        plan.files, env.currentFolder, refusal))
      return false;
    // Collects the options for the log header; it is not parsed again.
    commandLine = "-e \"" + value + "\" ";
    plan.execute = true;
  } else if (info.Has("i")) {
    const std::string input = Trim(info.Bytes("i"));
    if (IsNoValue(input)) {
      refusal = Usage("-i <input file>\nMissing or invalid parameter value.\n\n");
      return false;
    }
    // The value is one file name, so a "|" in it is not a separator here, unlike in -f and -e.
    plan.files.push_back(input);
    if (!CheckFileNames("-i <input file>\nInvalid parameter value.\n\n", plan.files, env.currentFolder, refusal))
      return false;
    const std::string output = Trim(info.Bytes("o"));
    if (!info.Has("o") || IsNoValue(output)) {
      refusal = Usage(
          "-o <output file>\nMissing or invalid parameter value. Required when -i <input file> is specified.\n\n");
      return false;
    }
    std::string folder, fileName, full, extension;
    ResolvePath(output, env.currentFolder, folder, fileName, full, extension);
    const std::string heading = "-o <output file>\nInvalid parameter value.\n\n";
    if (std::string message; !CheckFileNameEncoding(message, full)) {
      refusal = Box(heading + message);
      return false;
    }
    // Format 1 is delimited text, and only it reads -k, -d and -nf; format 2 is HTML and leaves
    // the qualifier and delimiter empty.
    if (EqualsNoCase(extension, ".csv") || EqualsNoCase(extension, ".txt")) {
      plan.nFormat = 1;
    } else if (EqualsNoCase(extension, ".htm") || EqualsNoCase(extension, ".html")) {
      plan.nFormat = 2;
    } else {
      refusal = Box(heading + "'" + full + "'\n" +
                    "Missing or invalid file extension. Valid file extensions " +
                    "are: .csv, .txt, .htm, or .html.");
      return false;
    }
    // Comes after the encoding and extension checks because it may create the folder.
    if (!CheckOutputLocation(heading, folder, fileName, full, refusal)) return false;
    plan.strPath = full;

    if (plan.nFormat == 1) {
      // Without -k or -d the usual quote and comma; given empty, they stay empty.
      plan.strQualifier = "\"";
      plan.strDelimiter = ",";
      if (info.Has("k")) {
        std::string k = Trim(info.Value("k"));
        // "-k" with nothing after it is refused, while an explicitly empty value is accepted and
        // means no qualifier.
        const bool noValue = k == kNoValueMarker;
        if (noValue || !(k.empty() || k == "\"" || k == "'" || k == "`")) {
          // Keeps the internal marker out of the message shown to the user.
          if (noValue) k.clear();
          refusal = Box(std::string("-k <qualifier>\nInvalid parameter value.\n\n") +
                        (k.empty() ? std::string() : k + "\n") +
                        "Valid values are:\nDouble quote (\"); Single quote ('); Back quote (`); or an empty string.");
          return false;
        }
        plan.strQualifier = k;
      }
      if (info.Has("d")) {
        // Spaces around the value go, a TAB given as such stays the delimiter.
        std::string d = info.Value("d");
        // For a value of spaces only, the search gives npos and everything is erased; the next
        // line then adds 1 to npos, which wraps to 0 and is harmless on the empty string.
        d.erase(0, d.find_first_not_of(' '));
        d.erase(d.find_last_not_of(' ') + 1);
        if (d == kNoValueMarker) {
          refusal = Box("-d <delimiter>\nInvalid parameter value.");
          return false;
        }
        // Accepts a tab typed as the two characters \t; the log header writes it back in that
        // form.
        if (EqualsNoCase(d, "\\t")) d = "\t";
        if (!IsSingleRepeatedChar(d)) {
          refusal = Box("-d <delimiter>\nInvalid parameter value.\n\n" + d +
                        "\nCannot contain mixed characters.");
          return false;
        }
        plan.strDelimiter = d;
      }
      plan.bColumnNames = !info.IsFlagSet("nf");
    }

    if (info.IsFlagSet("q")) {
      if (plan.nFormat == 1) {
        // The qualifier has its final value by now, whether it came from -k or is the default, so
        // -q must be looked at after the -k block.
        if (plan.strQualifier == "`") {
          refusal = Box(
              "-k <qualifier>\nParameter value back quote (`) cannot be combined with -q <auto-publish flag> parameter.",
              true);
          return false;
        }
        plan.bPublishExcel = true;
      } else {
        plan.bPublishHtml = true;
      }
    }

    commandLine += "-i \"" + info.Bytes("i") + "\" -o \"" + full + "\" ";
    // A quote inside the quoted value is doubled, so the double-quote qualifier is logged as -k
    // """". An empty qualifier or delimiter is left out.
    if (!plan.strQualifier.empty())
      commandLine += "-k \"" + (plan.strQualifier == "\"" ? std::string("\"\"") : plan.strQualifier) + "\" ";
    if (!plan.strDelimiter.empty())
      commandLine += "-d \"" + ReplaceAll(ReplaceAll(plan.strDelimiter, "\t", "\\t"), "\"", "\"\"") + "\" ";
    if (plan.bPublishExcel || plan.bPublishHtml) commandLine += "-q ";
    plan.execute = true;
  }

  // The files are known by their absolute, normalised paths from here on (titles, the log,
  // the remembered files).
  for (std::string& file : plan.files) file = NormalizedAbsolutePath(file, env.currentFolder);

  // The log: only for an execute run with a -g value.
  const std::string g = Trim(info.Bytes("g"));
  // A missing or empty log name is no error: the run goes ahead without a log.
  if (!plan.execute || !info.Has("g") || g.empty() || EqualsNoCase(g, kNoValueMarker)) return true;

  std::string folder, fileName, full, extension;
  ResolvePath(g, env.currentFolder, folder, fileName, full, extension);
  if (std::string message; !CheckFileNameEncoding(message, full)) {
    refusal = Box("-g <log file>\nInvalid parameter value.\n\n" + message);
    return false;
  }
  if (!CheckOutputLocation("-g <log file>\nInvalid parameter value.\n\n", folder, fileName, full, refusal))
    return false;
  // The clock is read once, so the log's name, its header and the plan carry the same moment.
  plan.batchStart = env.clock();
  plan.appendStartTime = info.IsFlagSet("t");
  std::string logPath = full;
  if (plan.appendStartTime)
    MakeTimestampedFileName(logPath, plan.batchStart.local, plan.batchStart.milliseconds);
  int err = log.Open(logPath);
  // A second name is tried only for a timestamped log whose path is already there. Without -t the
  // user asked for that exact name, so the failure is reported instead.
  if (err != 0 && plan.appendStartTime && Exists(logPath)) {
    MakeUniqueOutputFileName(-1, logPath);
    err = log.Open(logPath);
  }
  if (err != 0) {
    refusal = Box("'" + logPath + "'\n" + FileWriteFailureText(err, log.OpenFailure()));
    return false;
  }
  // Set only once the log is open, so an empty logPath means there is none.
  plan.logPath = logPath;

  // Results are not looked at here: a failed write is remembered by the log and returned by Close.
  log.Write("[Batch Start Date and Time]\n" + FormatBatchStartForLog(plan.batchStart) + "\n\n");
  if (!env.currentFolder.empty()) {
    std::string cwd = env.currentFolder;
    // Drops the trailing "/" but leaves the root folder as "/".
    if (cwd.size() > 1 && cwd.back() == '/') cwd.pop_back();
    log.Write("[Working Folder]\n" + cwd + "\n\n");
  }
  if (!env.moduleFolder.empty())
    log.Write("[Module File Name]\n" + env.moduleFolder + "/KVODBC61\n\n");
  // Passwords are removed from the connection string before it reaches the log. The -g value is
  // the path without the timestamp; the name really used is in plan.logPath.
  log.Write("[Command Line]\n-c \"" + RemovePasswordEntries(plan.connect) + "\" " + commandLine +
            "-g \"" + full + "\" " + (plan.appendStartTime ? "-t" : "") + "\n\n");
  return true;
}
