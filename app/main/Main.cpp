#include "app/ui/KorvaneApp.h"

wxIMPLEMENT_APP(CKorvaneApp);
