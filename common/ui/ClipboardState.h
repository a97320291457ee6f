#pragma once
// Whether the clipboard offers text, for the enable rules that run while the program is idle
// (the toolbar's). Asking the clipboard waits for the program that owns it and runs a nested
// event loop meanwhile, which must not happen on every idle: the answer is fetched in the
// background and kept, and each call starts a new fetch when none is under way. A command the
// user starts (a menu, a key) asks the clipboard itself.
bool ClipboardOffersTextCached();
