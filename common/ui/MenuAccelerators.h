#pragma once
// Menus show the keys of their commands, but the program's key table alone carries keys out
// (querywin/ui/CommandRouting.cpp): the toolkit's own accelerators of a frame's menu bar are
// switched off, so that no key acts twice, acts on a stale item state, or takes Tab or Esc from
// the window that has the focus.
class wxFrame;

void DetachMenuAccelerators(wxFrame* frame);
