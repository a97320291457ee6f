#pragma once
// Whether the clipboard offers text, for the enable rules that run while the program is idle
// (the toolbar's). Asking the clipboard waits for the program that owns it and runs a nested
// event loop meanwhile, which must not happen on every idle: the answer is fetched in the
// background and kept. A new fetch starts only when the clipboard changes hands (or, where the
// display cannot tell, when the program is activated), never merely because the program went
// idle: each answer wakes the idle loop, so fetching on idle would keep the program busy for
// good. A command the user starts (a menu, a key) asks the clipboard itself.
bool ClipboardOffersTextCached();
