#pragma once
// Keeping the UI alive inside long loops on the UI thread.

// The program has decided to end (the counterpart of a quit message waiting in the
// queue). The application sets it when it leaves its main loop; loops that pump stop.
void RequestProgramQuit();
bool IsProgramQuitRequested();
// For tests and for a program that starts again within one process.
void ResetProgramQuit();

// Dispatches every event waiting for the UI thread, then runs idle processing until
// nothing asks for more. False when the program is quitting (then no idle processing
// runs); long loops stop when it answers false. Never raises. UI thread only.
bool PumpWaitingMessages();
