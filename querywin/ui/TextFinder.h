#pragma once
// Find and replace in the program's texts: every SQL editor and every result text share one
// modeless find dialog and one find state (the find text, the replace text, match case, whole
// word and the direction). The editors and result texts call these for Ctrl+F, Ctrl+H, F3 and
// Shift+F3; the dialog calls them for its buttons.
#include <string>

#include "querywin/TextFind.h"
#include "querywin/ui/KVFindReplaceDialog.h"

class CChildFrame;
class wxStyledTextCtrl;

namespace kvfind {

struct FindState {
  std::string findWhat;
  std::string replaceWith;
  bool matchCase = false;
  bool wholeWord = false;
  bool down = true;
  bool findOnly = true;
  CKVFindReplaceDialog* dialog = nullptr;  // the open dialog, or none
  // Set once the dialog has run a search or replacement; its histories and options are then
  // written when it goes.
  bool dialogUsed = false;
};
FindState& SharedState();

// Ctrl+F (`findOnly`) or Ctrl+H over a text: a new search sequence starts; an open dialog of the
// same kind turns to `text` and comes forward, one of the other kind is closed; "Find what" is
// filled from the selection or the word at the caret ("Populate Find What"), else from the
// remembered find text. Result texts pass `findOnly`.
void OpenFindReplace(wxStyledTextCtrl* text, CChildFrame* frame, bool findOnly);

// F3 (next) and Shift+F3 (previous) in a text.
void FindNextOrPrevious(wxStyledTextCtrl* text, CChildFrame* frame, bool previous);

// Find Next and Find Previous are offered: the text is not empty and a find text is known.
bool CanFindNext(wxStyledTextCtrl* text, CChildFrame* frame);

// A button of the open dialog.
void OnDialogAction(CKVFindReplaceDialog& dialog, CKVFindReplaceDialog::Action action);

// "Finished searching for: " with the text: an information box when "Display Info Messages" is
// on, else a beep and the main status text.
void ReportNotFound(CChildFrame* frame, const std::string& sought);

// An open dialog that covers the text's selection moves off it.
void MoveDialogOffSelection(wxStyledTextCtrl* text);

// The search sequence of a text starts afresh with the next search.
void RestartSequence(wxStyledTextCtrl* text);

}  // namespace kvfind
