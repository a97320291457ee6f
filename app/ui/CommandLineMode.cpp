/*
 * Carries a start with arguments from the parsed tokens to open, and if asked running, query
 * windows. ProcessCommandLine sorts out plain file opens and usage requests and hands batch
 * options to RunCommandLine, which has them checked into a plan and a log kept for the whole
 * process. RunCommandLineFiles then opens a window per file and, for an execute plan, starts the
 * runs. Failures are recorded through NoteExitStatus on the way, because the windows outlive these
 * calls and the process reports its status only at its end.
 */
#include "app/ui/CommandLineMode.h"

#include <sql.h>
#include <sqlext.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

#include <wx/utils.h>

#include "app/SingleInstance.h"
#include "app/WindowPlacement.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "app/ui/WindowPlacementWx.h"
#include "common/AppLog.h"
#include "common/ErrorText.h"
#include "common/ExitStatus.h"
#include "common/FileHelpers.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "exec/QueryRunData.h"
#include "querywin/ui/ChildFrame.h"
#include "platform/shell/ShellLaunch.h"

namespace {

// Filled by CheckCommandLine in RunCommandLine; the accessor below gives other code a read-only
// view.
CommandLinePlan g_plan;
// Stays open after RunCommandLine returns, since the runs write to it later; FinishCommandLineLog
// closes it.
CommandLineLog g_log;

// Ends in exactly one slash, even for the root folder, so callers can append a file name directly.
std::string CurrentFolder() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) return "/";
  std::string folder = buf;
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Opened and closed for each entry, so what was written is in the file even if the process ends
// abruptly. A file that cannot be opened drops the entry silently.
void AppendTranscript(const std::string& path, const std::string& kind, const std::string& text) {
  if (FILE* f = std::fopen(path.c_str(), "ab")) {
    const std::string entry = "[" + kind + "]\n" + text + "\n[end]\n";
    std::fwrite(entry.data(), 1, entry.size(), f);
    std::fclose(f);
  }
}

}  // namespace

const CommandLinePlan& CommandLineRunPlan() { return g_plan; }
CommandLineLog& CommandLineRunLog() { return g_log; }

// Does nothing when no log is open, so a run without a log may call it too.
void FinishCommandLineLog() {
  if (!g_log.IsOpen()) return;
  // Copied before Close, so the message does not depend on what the log still holds afterwards.
  const std::string path = g_log.Path();
  // Close hands back an errno value. A failure here turns the exit status to Failed, and the
  // reason goes to stderr.
  if (const int err = g_log.Close(); err != 0) {
    kv::NoteExitStatus(kv::ExitStatus::Failed);
    const std::string text = "'" + path + "'\nThe log could not be written. " +
                             FileExceptionText(FileErrorCauseFromErrno(err)) + "\n";
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
  }
}

// With the variable set to an absolute path, message boxes and task dialogs are written to that
// file and answered at once, so a run needs nobody at the screen. An unset or relative value
// leaves the dialogs as they are.
void InstallMessageTranscriptFromEnvironment() {
  const char* env = std::getenv("KV_MESSAGE_TRANSCRIPT");
  if (env == nullptr || *env != '/') return;
  const std::string path = env;
  // The path is captured by value, as the answerer is kept after this function has returned.
  SetMessageBoxAnswerer([path](const MessageBoxRequest& r) {
    const char* icon = (r.style & wxICON_INFORMATION) ? "information"
                       : (r.style & wxICON_ERROR)     ? "stop"
                       : (r.style & wxICON_QUESTION)  ? "question"
                                                      : "exclamation";
    AppendTranscript(path, std::string("message box, ") + icon, r.text.utf8_string());
    // A yes/no box gets the answer its default button would give: No with wxNO_DEFAULT, otherwise
    // Yes. Other boxes get OK.
    if (r.style & wxYES_NO) return (r.style & wxNO_DEFAULT) ? wxNO : wxYES;
    return wxOK;
  });
  CKVTaskDialog::SetTestAnswerer([path](CKVTaskDialog& dialog) {
    AppendTranscript(path, "task dialog", dialog.BuildConfig().content);
    dialog.ClickButton(TDID_OK);
  });
}

// Tries the task dialog first, for its clickable link. If that throws or returns nonzero, a plain
// message box shows the same text and names the readme instead.
void ShowUsage(const std::string& errorText) {
  const std::string text = errorText + GetUsageText();
  const std::string folder = wxGetApp().GetModuleFolder().utf8_string();
  const std::string link = kv::shell::FileUrl(folder + "/readme.htm") + "#CmdLineOptsUsage";
  try {
    CKVTaskDialog dialog(text + "\n\nSee also <a href=\"" + link +
                             "\">Command Line Options and Usage</a>.",
                         "", kProgramCaption, TDCBF_OK_BUTTON);
    dialog.SetMainIcon(TD_INFORMATION_ICON);
    dialog.SetDialogWidth(322);
    if (dialog.DoModal() != 0) return;
  } catch (...) {
  }
  KvMessageBox(wxString::FromUTF8(text + "\n\nMore information can be found in the Readme.htm."),
               wxOK | wxICON_INFORMATION);
}

// False means the command line was refused and start-up should end. An exception is shown to the
// user and still returns true, so the program stays open.
bool CKorvaneApp::ProcessCommandLine(const wxArrayString& args) {
  InstallMessageTranscriptFromEnvironment();
  wxBusyCursor wait;
  try {
    std::vector<std::string> tokens;
    for (const wxString& a : args) tokens.push_back(a.utf8_string());
    CKVCommandLineInfo info;
    // The tokens are text while the second argument carries the bytes as typed, so a file name
    // that is not valid text still reaches the right file.
    info.ParseArguments(tokens, ArgumentBytes(tokens, ProgramArgumentBytes(), UserLocaleCodeset()));
    // Tested first: a line with batch options goes to RunCommandLine even if it would also count
    // as a file open.
    if (HasBatchOptions(info)) return RunCommandLine(info);
    if (info.m_nShellCommand == ShellCommand::FileOpen || info.m_nShellCommand == ShellCommand::FileDDE) {
      LoadWindowPlacement(kv::SW_SHOWNORMAL, m_pMainFrame);
      if (info.m_nShellCommand == ShellCommand::FileOpen) {
        // The file is named by the bytes it was given in, and opened by its real path.
        const std::string& file = info.m_strFileNameBytes;
        char resolved[PATH_MAX];
        // realpath succeeds only for an existing file. A found file is opened through the same
        // open command another instance would send; one not found goes to OpenDocumentFile under
        // the name as given.
        const bool found = ::realpath(file.c_str(), resolved) != nullptr;
        std::string message;
        // The check uses the full path, because a folder above the file can hold the unusable
        // bytes even when the name itself is fine.
        if (!CheckFileNameEncoding(message, found ? std::string(resolved) : NormalizedAbsolutePath(file, CurrentFolder())))
          KvMessageBox(wxString::FromUTF8(message), wxOK | wxICON_ERROR);
        else if (found)
          OnDDECommand(wxString::FromUTF8(kv::MakeOpenCommand(resolved)));
        else
          m_pMainFrame->OpenDocumentFile(wxString::FromUTF8(file));
      }
      return true;
    }
    // Neither batch options nor a file to open: the usage text is shown and start-up ends.
    kv::NoteExitStatus(kv::ExitStatus::Refused);
    ShowUsage("");
    return false;
  } catch (const std::exception& e) {
    std::string text = e.what();
    if (text.size() > 520) text.resize(520);
    if (text.empty()) text = kUnknownErrorText;
    // The exception may come before the window was placed; this is done first so that the message
    // does not appear without a main window.
    if (m_pMainFrame && !m_pMainFrame->IsShown()) LoadWindowPlacement(kv::SW_SHOWNORMAL, m_pMainFrame);
    KvMessageBox(wxString::FromUTF8(text), wxOK | wxICON_ERROR);
    return true;
  }
}

// Order matters here: the line is checked, then the log is installed, then the window is placed,
// and only then are query windows opened, so their messages can reach the log.
bool CKorvaneApp::RunCommandLine(const CKVCommandLineInfo& info) {
  // Cleared before the check, so a refused line leaves no execute or log mode behind.
  m_bCmdLineExecute = false;
  m_bLogOpen = false;
  m_bAppendStartTime = false;
  CommandLineEnvironment env;
  env.currentFolder = CurrentFolder();
  env.moduleFolder = GetModuleFolder().utf8_string();
  CommandLineRefusal refusal;
  // On refusal the result says how to tell the user: with the usage text, or as a message box with
  // an information or error icon.
  if (!CheckCommandLine(info, env, g_plan, refusal, g_log)) {
    kv::NoteExitStatus(kv::ExitStatus::Refused);
    if (refusal.usage)
      ShowUsage(refusal.text);
    else
      KvMessageBox(wxString::FromUTF8(refusal.text),
                   wxOK | (refusal.information ? wxICON_INFORMATION : wxICON_ERROR));
    return false;
  }
  m_bCmdLineExecute = g_plan.execute;
  m_bAppendStartTime = g_plan.appendStartTime;
  if (g_log.IsOpen()) {
    g_log.Install();
    m_bLogOpen = true;
  }

  // A logged run reports to its file, so the main window starts minimized.
  LoadWindowPlacement(m_bLogOpen ? kv::SW_SHOWMINIMIZED : kv::SW_SHOWNORMAL, m_pMainFrame);
  m_pMainFrame->Update();
  // Holds only while the windows are opened, so that connecting does not stop for a prompt.
  m_bConnectNoPrompt = true;
  if (!g_plan.files.empty())
    RunCommandLineFiles();
  else
    m_pMainFrame->NewQueryWindow(wxString::FromUTF8(g_plan.connect));
  m_bConnectNoPrompt = false;
  return true;
}

IQueryWindow* CKorvaneApp::RunCommandLineFiles() {
  // The leading :: picks the free function; without it the name would resolve to this member.
  return ::RunCommandLineFiles(*m_pMainFrame, g_plan, m_bLogOpen);
}

namespace {

// A run that could not start: with the log the reason goes there and the program ends;
// without it the user is told.
void ReportNotStarted(CMainFrame& main, CChildFrame* f, bool logOpen) {
  // Called right after a start was requested. A set executing flag means the run is under way, and
  // nothing is reported.
  if (!f) return;
  std::shared_ptr<QueryRunData> data = f->RunData();
  if (data && data->m_bExecuting.load()) return;
  kv::NoteExitStatus(kv::ExitStatus::Failed);
  // No run will end and close this window, so the flags are withdrawn.
  f->m_bCloseAfterRun = f->m_bRunAndCloseSummary = false;
  const std::string text = f->IsConnected() ? kUnknownErrorText : "The query window is not connected.";
  if (logOpen) {
    WriteLog("[Exception(s)]\n" + text + "\n\n");
    // With a log nobody is expected to watch, so the main window is asked to close and the program
    // can end.
    if (main.IsAliveAndEnabled()) main.PostCloseOnce();
  } else {
    KvMessageBox(wxString::FromUTF8(text), wxOK | wxICON_ERROR);
  }
}

}  // namespace

// Works in two passes: all files are opened first, then the runs start, so a file that fails to
// open stops the batch before any query has run. Returns the last window opened, or null after a
// failure; windows opened before it stay.
IQueryWindow* RunCommandLineFiles(CMainFrame& main, const CommandLinePlan& plan, bool logOpen) {
  IQueryWindow* last = nullptr;
  try {
    const std::string folder = CurrentFolder();
    for (const std::string& file : plan.files) {
      // Documents carry their full path (titles, the run's log entries).
      const std::string path = !file.empty() && file[0] != '/' ? folder + file : file;
      IQueryWindow* w = main.NewQueryWindow(wxString::FromUTF8(plan.connect), wxString::FromUTF8(path));
      if (w == nullptr) {
        // Not connected, or the file could not be read: the run cannot complete.
        if (plan.execute) kv::NoteExitStatus(kv::ExitStatus::Failed);
        return nullptr;
      }
      last = w;
    }
  } catch (const std::exception& e) {
    std::string text = e.what();
    if (text.size() > 520) text.resize(520);
    if (text.empty()) text = kUnknownErrorText;
    // Recorded only for an execute plan: when files are merely opened, the message is enough and
    // the exit status is left alone.
    if (plan.execute) kv::NoteExitStatus(kv::ExitStatus::Failed);
    if (logOpen) {
      WriteLog("[Exception(s)]\n" + text + "\n\n");
      if (main.IsAliveAndEnabled()) main.PostCloseOnce();
    } else {
      KvMessageBox(wxString::FromUTF8(text), wxOK | wxICON_ERROR);
    }
    return nullptr;
  }
  if (plan.execute) {
    if (!plan.strPath.empty()) {
      // -i: the one window runs its file and saves the results.
      if (CChildFrame* f = last ? last->GetChildFrame() : nullptr) {
        // Set before the run starts, so that even a very short run finds them when it ends.
        f->m_bCloseAfterRun = true;
        f->m_bRunAndCloseSummary = logOpen;
        if (std::shared_ptr<QueryRunData> data = f->RunData()) {
          // The start time comes from the plan, so the results carry the batch's start and not the
          // moment this window began.
          data->m_bAppendStartTime = plan.appendStartTime;
          data->m_batchStart = plan.batchStart;
        }
        ExportOptions choices;
        choices.nFormat = plan.nFormat;
        choices.strPath = plan.strPath;
        choices.strQualifier = plan.strQualifier;
        choices.strDelimiter = plan.strDelimiter;
        choices.bColumnNames = plan.bColumnNames;
        choices.bPublishExcel = plan.bPublishExcel;
        choices.bPublishHtml = plan.bPublishHtml;
        f->ExecuteAndSave(choices);
        ReportNotStarted(main, f, logOpen);
      }
    } else {
      // -e: every window runs its file.
      for (IQueryWindow* w : std::vector<IQueryWindow*>(main.m_childFrames)) {
        CChildFrame* f = w->GetChildFrame();
        if (!f) continue;
        f->m_bCloseAfterRun = true;
        f->m_bRunAndCloseSummary = logOpen;
        f->ExecuteQueryBatch(false, false);
        // Checked per window: one that cannot start is reported and the loop goes on with the
        // next.
        ReportNotStarted(main, f, logOpen);
      }
    }
    if (!logOpen) {
      // Set before Iconize, so code reacting to the minimizing can tell it from the user's own.
      // With a log the window was already minimized at start-up.
      main.m_bMinimizedByProgram = true;
      main.Iconize(true);
    }
  }
  return last;
}
