#pragma once
// The program's exit status after a command-line run: 0 when the run completed without
// errors, 1 when it ended with errors, was canceled or could not connect, 2 when its command
// line was refused. Whatever notes an outcome calls NoteExitStatus; the worst one noted wins.
namespace kv {

enum class ExitStatus { Completed = 0, Failed = 1, Refused = 2 };

void NoteExitStatus(ExitStatus status);
int ProgramExitStatus();

}  // namespace kv
