/*
 * Runs find and replace on styled text controls through one shared FindState and one shared search
 * sequence. Keys and dialog buttons enter by FindNextOrPrevious and OnDialogAction, which first
 * bring the state up to date from the settings or the dialog and then search, select the match and
 * move the dialog off it, or report a miss. OpenFindReplace creates, reuses or exchanges the
 * single dialog. Positions and lengths are UTF-8 byte counts throughout, so std::string sizes can
 * be added to control positions directly. Code that changes the text must adjust or restart the
 * sequence, since it works with positions.
 */
#include "querywin/ui/TextFinder.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/stc/stc.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

#include "common/ui/ControlHelpers.h"
#include "common/ui/MessageBox.h"
#include "common/ui/WarningBeep.h"
#include "platform/registry/Profile.h"
#include "querywin/Profile.h"
#include "querywin/TextCommands.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/QryView.h"

namespace kvfind {
namespace {

constexpr const char* kFindSection = "General\\Find";

// The search sequence belongs to the text it was made on; another text starts its own.
struct Sequence {
  // Becomes null when the control is destroyed, so a later control at the same address does not
  // inherit the old sequence.
  wxWeakRef<wxStyledTextCtrl> text;
  kv::textfind::FindSequence seq;
};

Sequence& SharedSequence() {
  static Sequence s;
  return s;
}

// Only one sequence is kept: searching text A, then B, then A again starts A afresh. The reset
// happens on the lookup itself, so even RestartSequence makes its text the current one.
kv::textfind::FindSequence& SequenceOf(wxStyledTextCtrl* text) {
  Sequence& s = SharedSequence();
  if (s.text.get() != text) {
    s.text = text;
    s.seq = {};
  }
  return s.seq;
}

// Without a frame or a shell the struct's defaults apply: populate "Find what", show message
// boxes, keep the dialog open, and no remembered text.
TextFindSettings Settings(CChildFrame* frame) {
  return frame && frame->Shell() ? frame->Shell()->FindSettings() : TextFindSettings{};
}

void SetStatus(CChildFrame* frame, const wxString& text) {
  if (frame) frame->SetMainStatus(text);
}

std::string SelectedText(wxStyledTextCtrl* text) {
  const int a = text->GetSelectionStart(), b = text->GetSelectionEnd();
  if (a == b) return {};
  return text->GetTextRange(a, b).utf8_string();
}

// The mask undoes sign extension of a char. Bytes from 0x80 up count as word bytes, which keeps
// multi-byte UTF-8 characters whole: "é" is C3 A9, and both bytes pass.
bool IsWordByte(int c) {
  c &= 0xFF;
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

// Extends an empty selection to the word (letters, digits and "_") around the caret; false
// when the caret touches no word.
bool SelectWordAroundCaret(wxStyledTextCtrl* text) {
  if (text->GetSelectionStart() != text->GetSelectionEnd()) return false;
  const int length = text->GetLength();
  // Both ends start at the caret and grow outwards. In "abc de" a caret at 1 or at 3 selects 0 to
  // 3, since touching the end of a word is enough.
  int start = text->GetCurrentPos(), end = start;
  while (start > 0 && IsWordByte(text->GetCharAt(start - 1))) --start;
  while (end < length && IsWordByte(text->GetCharAt(end))) ++end;
  if (start == end) return false;
  text->SetSelection(start, end);
  return true;
}

// Where a match lies on the screen, for moving the dialog off it.
wxRect MatchScreenRect(wxStyledTextCtrl* text, int start, int end) {
  const wxPoint a = text->PointFromPosition(start);
  const wxPoint b = text->PointFromPosition(end);
  const int height = text->TextHeight(text->LineFromPosition(start));
  // A match that ends on a lower display line can have b.x left of a.x; the minimum of 8 keeps the
  // width positive. The height covers the first line only.
  wxRect r(a, wxSize(std::max(b.x - a.x, 8), height));
  r.SetPosition(text->ClientToScreen(r.GetPosition()));
  return r;
}

bool SameText(const std::string& a, const std::string& b, bool matchCase) {
  if (matchCase) return a == b;
  return kv::textcmd::ToLowerUtf8(a) == kv::textcmd::ToLowerUtf8(b);
}

// The next occurrence of the shared find text from the selection, selected and scrolled into
// view; false after a miss (which ends the search sequence).
bool FindInControl(wxStyledTextCtrl* text, bool down) {
  FindState& state = SharedState();
  wxBusyCursor wait;
  int matchEnd = -1;
  // The sequence chooses the ranges and the lambda searches one of them, so it may run more than
  // once for a find. A hit that reaches outside its range counts as a miss, and matchEnd is
  // written only for an accepted hit.
  const int hit = SequenceOf(text).Next(
      text->GetLength(), text->GetSelectionStart(), text->GetSelectionEnd(), down,
      static_cast<int>(state.findWhat.size()), [&](int from, int to, bool up) {
        int end = -1;
        const int at = FindRichEditText(text, state.findWhat, from, to, state.matchCase, state.wholeWord, up, &end);
        if (at < from || end > to) return -1;
        matchEnd = end;
        return at;
      });
  if (hit < 0) return false;
  text->SetSelection(hit, matchEnd);
  text->EnsureCaretVisible();
  return true;
}

// A report of the find: an information box when "Display Info Messages" is on, else a beep and
// the main status text; `message` builds the text for either form.
template <class Message>
void Report(CChildFrame* frame, Message message) {
  const bool box = Settings(frame).displayInfoMessages;
  const std::string text = message(box);
  if (box) {
    KvMessageBox(wxString::FromUTF8(text), wxOK | wxICON_INFORMATION);
  } else {
    WarningBeep();
    SetStatus(frame, wxString::FromUTF8(text));
  }
}

void ReportReplaced(CChildFrame* frame, int count) {
  Report(frame, [count](bool box) { return kv::textfind::ReplacedMessage(count, box); });
}

void FindNext(wxStyledTextCtrl* text, CChildFrame* frame) {
  FindState& state = SharedState();
  if (FindInControl(text, state.down)) MoveDialogOffSelection(text);
  else ReportNotFound(frame, state.findWhat);
}

// Replaces the selection when it is the sought text, then finds the next occurrence.
void ReplaceSelection(wxStyledTextCtrl* text, CChildFrame* frame) {
  FindState& state = SharedState();
  const int a = text->GetSelectionStart(), b = text->GetSelectionEnd();
  // The first Replace often meets a selection that is not the sought text; it then changes nothing
  // and only finds. The next press replaces what that find selected.
  if (a != b && SameText(SelectedText(text), state.findWhat, state.matchCase)) {
    text->ReplaceSelection(wxString::FromUTF8(state.replaceWith));
    // Reports the change in length at the old start: "abc" replaced by "de" gives 2 - 3 = -1.
    // Without it the sequence would go on with positions from before the edit.
    SequenceOf(text).TextChanged(a, static_cast<int>(state.replaceWith.size()) - (b - a));
  }
  FindNext(text, frame);
}

void ReplaceAll(wxStyledTextCtrl* text, CChildFrame* frame, bool selectionScope) {
  FindState& state = SharedState();
  wxBusyCursor wait;
  const int start = text->GetSelectionStart(), end = text->GetSelectionEnd();
  const std::string& find = state.findWhat;
  const std::string& replace = state.replaceWith;
  int count = 0;
  if (selectionScope) {
    // Probing first leaves the document and its undo history untouched when the selection holds no
    // match.
    if (FindRichEditText(text, find, start, end, state.matchCase, state.wholeWord, false) < 0) {
      ReportNotFound(frame, find);
      return;
    }
    std::string selected = SelectedText(text);
    // The work is done on a copy and written back by a single replacement, which is one undo step
    // without explicit grouping.
    count = kv::textfind::ReplaceAllInText(selected, find, replace, {state.matchCase, state.wholeWord});
    text->ReplaceSelection(wxString::FromUTF8(selected));
    // The passage is selected again at its new length, so another Replace All covers the same
    // passage.
    text->SetSelection(start, start + static_cast<int>(selected.size()));
    MoveDialogOffSelection(text);
  } else {
    // Every replacement is one undoable change together; the search runs from where the
    // selection began to the end, then from the start up to there.
    int caret = start;
    text->BeginUndoAction();
    {
      // The inner block ends the redraw lock before the not-found report below can open a box.
      wxWindowUpdateLocker noRedraw(text);
      count = kv::textfind::ReplaceAllWrapping(
          start, text->GetLength(),
          [&](int from, int to, int& matchEnd) {
            const int at = FindRichEditText(text, find, from, to, state.matchCase, state.wholeWord, false, &matchEnd);
            // The end check refuses a match that starts inside the range but runs past it, such as
            // one lying across the starting point on the wrapped pass.
            return at >= 0 && matchEnd <= to ? at : -1;
          },
          [&](int at, int matchEnd) {
            text->SetTargetRange(at, matchEnd);
            const int inserted = text->ReplaceTarget(wxString::FromUTF8(replace));
            // Keeps the end of the latest replacement, where the caret is put afterwards: 4 bytes
            // inserted at 10 leave it at 14. The inserted length is also returned, as later
            // positions shift by it.
            caret = at + inserted;
            return inserted;
          });
    }
    text->EndUndoAction();
    if (count == 0) {
      ReportNotFound(frame, find);
      return;
    }
    // The edits moved the text under the positions the sequence had stored.
    SequenceOf(text).Restart();
    text->SetSelection(caret, caret);
    text->EnsureCaretVisible();
    // Replace All is taken back in one step, yet the undo limit grows to its number of
    // replacements, on this editor and in the setting, as that many single replacements need.
    const int limit = kv::AppProfile().GetInt("Options\\Editor", "Max Undo Limit", kv::UndoSteps::kMaxLimit);
    // The stored limit only grows: with 100 stored, 250 replacements write 250 and 40 write
    // nothing. The editor's own limit is compared separately below, and the cast leaves result
    // texts out.
    if (count > limit) kv::AppProfile().WriteInt("Options\\Editor", "Max Undo Limit", count);
    if (auto* editor = dynamic_cast<CQryView*>(text); editor && count > editor->UndoLimit())
      SetEditorUndoLimit(count, editor);
  }
  ReportReplaced(frame, count);
}

}  // namespace

FindState& SharedState() {
  static FindState state;
  return state;
}

void RestartSequence(wxStyledTextCtrl* text) { SequenceOf(text).Restart(); }

void MoveDialogOffSelection(wxStyledTextCtrl* text) {
  FindState& state = SharedState();
  // A dialog hidden after a find stays registered in the state, so being shown is tested as well.
  if (!state.dialog || !state.dialog->IsShown()) return;
  state.dialog->MoveOff(MatchScreenRect(text, text->GetSelectionStart(), text->GetSelectionEnd()));
}

void ReportNotFound(CChildFrame* frame, const std::string& sought) {
  Report(frame, [&sought](bool box) { return kv::textfind::NotFoundMessage(sought, box); });
}

void OpenFindReplace(wxStyledTextCtrl* text, CChildFrame* frame, bool findOnly) {
  if (!text) return;
  FindState& state = SharedState();
  RestartSequence(text);
  if (state.dialog) {
    if (state.dialog->m_bFindOnly == findOnly) {
      state.dialog->SetTarget(text, frame);
      state.dialog->ShowActive();
      return;
    }
    // One dialog cannot serve both kinds, so the old one is closed and its pointer dropped before
    // the other is built.
    CKVFindReplaceDialog* old = state.dialog;
    old->Close();
    state.dialog = nullptr;
  }
  const TextFindSettings settings = Settings(frame);
  std::string findWhat;
  if (settings.populateFindWhat) {
    findWhat = SelectedText(text);
    if (findWhat.empty() && SelectWordAroundCaret(text)) findWhat = SelectedText(text);
  }
  const bool multiline = findWhat.find_first_of("\r\n") != std::string::npos;
  // A selection over several lines is not used as find text. With "a\nb" selected the remembered
  // text is offered instead, and in the replace dialog the selection becomes the scope.
  if (multiline || !settings.populateFindWhat || findWhat.empty()) findWhat = settings.findWhat;

  auto* dialog = new CKVFindReplaceDialog();
  if (!findOnly) dialog->m_bSelectionScope = multiline;
  wxWindow* parent = wxGetTopLevelParent(text);
  if (!dialog->Create(findOnly, wxString::FromUTF8(findWhat), wxString::FromUTF8(state.replaceWith), parent)) {
    delete dialog;
    state.dialog = nullptr;
    return;
  }
  dialog->SetTarget(text, frame);
  // A dialog whose text goes away goes with it.
  wxWeakRef<CKVFindReplaceDialog> alive(dialog);
  // The handler can outlive the dialog, hence the weak reference. Destroy events of child windows
  // also travel up to here, so the event's object is checked, and a dialog since turned to another
  // text is left open.
  text->Bind(wxEVT_DESTROY, [alive, text](wxWindowDestroyEvent& event) {
    event.Skip();
    if (event.GetEventObject() == text && alive && alive->Target() == text) alive->Close();
  });
  state.dialog = dialog;
  state.findOnly = findOnly;
  dialog->ShowActive();
}

bool CanFindNext(wxStyledTextCtrl* text, CChildFrame* frame) {
  if (!text || text->GetLength() == 0) return false;
  // The settings count too, because FindNextOrPrevious loads the remembered text when the shared
  // one is empty.
  return !SharedState().findWhat.empty() || !Settings(frame).findWhat.empty();
}

void FindNextOrPrevious(wxStyledTextCtrl* text, CChildFrame* frame, bool previous) {
  if (!text) return;
  try {
    SetStatus(frame, "");
    if (text->GetLength() == 0) return;
    FindState& state = SharedState();
    // Runs until a find text is known, so F3 works before any dialog was opened; case and whole
    // word come from the same settings.
    if (state.findWhat.empty()) {
      const TextFindSettings settings = Settings(frame);
      state.findWhat = settings.findWhat;
      state.matchCase = settings.matchCase;
      state.wholeWord = settings.wholeWord;
    }
    if (state.findWhat.empty()) return;
    state.down = !previous;
    if (CKVFindReplaceDialog* dialog = state.dialog) {
      // The open dialog's fields win over the shared state, but an empty "Find what" keeps the
      // previous text so that F3 can still repeat it.
      if (!dialog->FindWhat().empty()) state.findWhat = dialog->FindWhat().utf8_string();
      state.matchCase = dialog->MatchCase();
      state.wholeWord = dialog->WholeWord();
      // A find-only dialog is given the new direction itself; in the other cases it goes to the
      // profile as 1 for down and 0 for up.
      if (dialog->m_bFindOnly) dialog->SetSearchDown(state.down);
      else kv::WriteProfileInt(kFindSection, "Direction", state.down ? 1 : 0);
    } else {
      kv::WriteProfileInt(kFindSection, "Direction", state.down ? 1 : 0);
    }
    FindNext(text, frame);
  } catch (...) {
    KvMessageBox("An unknown error has occurred.", wxOK | wxICON_ERROR);
  }
}

void OnDialogAction(CKVFindReplaceDialog& dialog, CKVFindReplaceDialog::Action action) {
  CChildFrame* frame = dialog.TargetFrame();
  wxStyledTextCtrl* text = dialog.Target();
  SetStatus(frame, "");
  if (!text) {
    dialog.Close();
    return;
  }
  try {
    FindState& state = SharedState();
    state.findWhat = dialog.FindWhat().utf8_string();
    state.matchCase = dialog.MatchCase();
    state.wholeWord = dialog.WholeWord();
    state.down = dialog.SearchDown();
    // A find-only dialog leaves the replacement text of an earlier replace dialog in place.
    if (!dialog.m_bFindOnly) state.replaceWith = dialog.ReplaceWith().utf8_string();
    switch (action) {
      case CKVFindReplaceDialog::Action::FindNext:
        // Hidden before the search, so the dialog does not cover the match and need not be moved.
        if (dialog.m_bFindOnly && Settings(frame).closeFindDialog) dialog.Hide();
        FindNext(text, frame);
        break;
      case CKVFindReplaceDialog::Action::Replace:
        ReplaceSelection(text, frame);
        break;
      case CKVFindReplaceDialog::Action::ReplaceAll:
        state.down = true;
        ReplaceAll(text, frame, dialog.SelectionScope());
        break;
    }
    state.dialogUsed = true;
    // An action can show a message box first, so the lists are refreshed only if this dialog is
    // still the registered one.
    if (state.dialog == &dialog) dialog.UpdateHistoryLists();
  } catch (...) {
    KvMessageBox("An unknown error has occurred.", wxOK | wxICON_ERROR);
  }
}

}  // namespace kvfind
