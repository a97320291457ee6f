#include <algorithm>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/SingleInstance.h"
#include "app/ui/KorvaneApp.h"
#include "common/ExitStatus.h"

wxIMPLEMENT_APP_NO_MAIN(CKorvaneApp);

int main(int argc, char** argv) {
  // The arguments are read from their bytes here: the toolkit converts them with the locale and
  // drops, with a warning, one it cannot convert, which would shift every option after it.
  // Their bytes are kept too: a file is named by the bytes it was given in.
  const std::string codeset = UserLocaleCodeset();
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(DecodeProgramArgument(argv[i], codeset));
  SetProgramArgumentBytes(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));

  // A start that names a file while the program already runs hands the file over and ends.
  if (kv::HandOverToRunningInstance(argc, argv)) return 0;

  std::vector<std::wstring> wide;
  for (const std::string& a : args) wide.push_back(wxString::FromUTF8(a).ToStdWstring());
  std::vector<wchar_t*> wideArgv;
  for (std::wstring& w : wide) wideArgv.push_back(w.data());
  wideArgv.push_back(nullptr);
  int wideArgc = argc;
  const int rc = wxEntry(wideArgc, wideArgv.data());
  // A command-line run says how it ended; a refused command line ends start-up early.
  const int status = kv::ProgramExitStatus();
  return status != 0 ? status : rc;
}
