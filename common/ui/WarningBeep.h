#pragma once
// The warning beep at the end of a batch (when asked for) and after a failed find.
bool WarningBeep();
// Beeps sounded since the program started (what a test can hear of them).
int WarningBeepCount();
