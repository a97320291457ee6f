#include "app/SingleInstance.h"
#include "app/ui/KorvaneApp.h"

wxIMPLEMENT_APP_NO_MAIN(CKorvaneApp);

int main(int argc, char** argv) {
  // A start that names a file while the program already runs hands the file over and ends.
  if (kv::HandOverToRunningInstance(argc, argv)) return 0;
  return wxEntry(argc, argv);
}
