#include "common/ui/WarningBeep.h"

#include <wx/utils.h>

bool WarningBeep() {
  try {
    wxBell();
    return true;
  } catch (...) {
    return false;
  }
}
