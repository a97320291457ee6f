#include "app/SingleInstance.h"
#include "app/ui/KorvaneApp.h"
#include "common/ExitStatus.h"

wxIMPLEMENT_APP_NO_MAIN(CKorvaneApp);

int main(int argc, char** argv) {
  // A start that names a file while the program already runs hands the file over and ends.
  if (kv::HandOverToRunningInstance(argc, argv)) return 0;
  const int rc = wxEntry(argc, argv);
  // A command-line run says how it ended; a refused command line ends start-up early.
  const int status = kv::ProgramExitStatus();
  return status != 0 ? status : rc;
}
