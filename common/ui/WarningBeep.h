#pragma once
// The warning beep at the end of a batch (when asked for) and after a failed find.
bool WarningBeep();
