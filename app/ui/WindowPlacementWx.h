#pragma once
// The main window's place across runs ("Settings" / "WindowPos").
class CMainFrame;

// Shows the main window at its stored place with the show command (a stored placement's own
// command when SW_SHOWNORMAL is asked for); without one at 75 % of the screen, centred. A stored
// place off today's screens or larger than them opens inside the work area, at most its size.
void LoadWindowPlacement(unsigned showCmd, CMainFrame* frame);
// Stores the window's place; nothing while it is minimised.
void SaveWindowPlacement(CMainFrame* frame);
