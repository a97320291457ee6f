// The editor's text commands (case, tabify, indent, comments, match brace) and its find and
// replace commands, with their menu states and keys.
#include <wx/utils.h>
#include <wx/wupdlock.h>

#include <optional>

#include "common/ui/ControlHelpers.h"
#include "platform/registry/Profile.h"
#include "querywin/TextCommands.h"
#include "querywin/TextFind.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "querywin/ui/TextFinder.h"

namespace {

// Selections longer than this show a wait cursor while a command works on them.
constexpr int kLongSelection = 20000;

// Commands that need a selection. BindTextCommands binds each one and OnUpdateTextCommand greys
// them through its default branch, so a new entry needs only its case in OnTextCommand; without
// that the event is skipped.
const int kSelectionCommands[] = {qwid::kMakeUppercase,   qwid::kMakeLowercase,     qwid::kTabifySelection,
                                  qwid::kUntabifySelection, qwid::kIncreaseIndent,  qwid::kDecreaseIndent,
                                  qwid::kCommentDashes,     qwid::kCommentBlock,      qwid::kUncommentSelection};

}  // namespace

bool CQryView::HasSelection() const { return GetSelectionStart() != GetSelectionEnd(); }

void CQryView::BindTextCommands() {
  for (int id : kSelectionCommands) {
    Bind(wxEVT_MENU, &CQryView::OnTextCommand, this, id);
    Bind(wxEVT_UPDATE_UI, &CQryView::OnUpdateTextCommand, this, id);
  }
  // These do not depend on a selection, so they have their own cases in OnUpdateTextCommand.
  for (int id : {qwid::kMatchBrace, qwid::kEditFind, qwid::kEditReplace, qwid::kEditFindNext,
                 qwid::kEditFindPrevious}) {
    Bind(wxEVT_MENU, &CQryView::OnTextCommand, this, id);
    Bind(wxEVT_UPDATE_UI, &CQryView::OnUpdateTextCommand, this, id);
  }
}

void CQryView::OnTextCommand(wxCommandEvent& event) {
  switch (event.GetId()) {
    case qwid::kMakeUppercase: ChangeSelectionCase(true); break;
    case qwid::kMakeLowercase: ChangeSelectionCase(false); break;
    case qwid::kTabifySelection: TabifySelection(true); break;
    case qwid::kUntabifySelection: TabifySelection(false); break;
    case qwid::kIncreaseIndent: ModifySelectedLines(false, true); break;
    case qwid::kDecreaseIndent: ModifySelectedLines(false, false); break;
    case qwid::kCommentDashes: ModifySelectedLines(true, true); break;
    case qwid::kCommentBlock: BlockCommentSelection(); break;
    case qwid::kUncommentSelection: UncommentSelection(); break;
    case qwid::kMatchBrace: OnMatchBrace(); break;
    case qwid::kEditFind: OnEditFindReplace(true); break;
    case qwid::kEditReplace: OnEditFindReplace(false); break;
    case qwid::kEditFindNext: FindNextOrPrevious(false); break;
    case qwid::kEditFindPrevious: FindNextOrPrevious(true); break;
    // An id without a case is passed on, so another handler can still take it.
    default: event.Skip();
  }
}

void CQryView::OnUpdateTextCommand(wxUpdateUIEvent& event) {
  switch (event.GetId()) {
    case qwid::kMatchBrace: event.Enable(IsCaretAtBrace(this)); break;
    case qwid::kEditFind:
    case qwid::kEditReplace: event.Enable(GetLength() > 0); break;
    case qwid::kEditFindNext:
    case qwid::kEditFindPrevious: event.Enable(kvfind::CanFindNext(this, m_pFrame)); break;
    default: event.Enable(HasSelection()); break;
  }
}

bool CQryView::HandleTextCommandKey(wxKeyEvent& event) {
  // Tab and Shift+Tab indent and outdent the selected lines; without a selection Tab types a
  // tab as usual. (The other keys of these commands are the key table's.)
  if (event.GetKeyCode() == WXK_TAB && !event.ControlDown() && !event.AltDown() && HasSelection()) {
    // Shift picks the direction: Tab passes add as true and indents, Shift+Tab passes false and
    // outdents. True is returned even when no line changes, so the key does not go on to replace
    // the selection with a tab.
    ModifySelectedLines(false, !event.ShiftDown());
    return true;
  }
  return false;
}

// Edits are applied in list order with their positions used as given, so each must fit the text
// left by the ones before it: an edit at 10 that adds 2 bytes moves what stood at 20 to 22. An
// outcome without changes leaves text, selection and scroll position alone.
void CQryView::ApplyOutcome(const kv::textcmd::Outcome& outcome, bool longWork) {
  if (!outcome.Changed()) return;
  // Optional, so that the wait cursor exists only for long work and then lasts until the return.
  std::optional<wxBusyCursor> wait;
  if (longWork) wait.emplace();
  {
    wxWindowUpdateLocker noRedraw(this);
    for (const kv::textcmd::Edit& edit : outcome.edits) {
      // ReplaceTarget deletes and then inserts; the group makes both one undo step.
      BeginUndoAction();
      SetTargetRange(edit.position, edit.position + edit.length);
      ReplaceTarget(wxString::FromUTF8(edit.text));
      EndUndoAction();
    }
    // Set after the last edit, so these positions are taken in the changed text.
    SetSelection(outcome.selStart, outcome.selEnd);
  }
  EnsureCaretVisible();
}

void CQryView::ChangeSelectionCase(bool upper) {
  if (!HasSelection()) return;
  const std::string text = GetUtf8Text();
  ApplyOutcome(kv::textcmd::ChangeCase(text, GetSelectionStart(), GetSelectionEnd(), upper), false);
}

void CQryView::TabifySelection(bool tabify) {
  if (!HasSelection()) return;
  const int a = GetSelectionStart(), b = GetSelectionEnd();
  const std::string text = GetUtf8Text();
  // The length is in bytes and the test is strict: 20000 shows no wait cursor, 20001 does.
  ApplyOutcome(kv::textcmd::Tabify(text, a, b, m_nTabSize, tabify), b - a > kLongSelection);
}

void CQryView::ModifySelectedLines(bool comment, bool add) {
  if (!HasSelection()) return;
  const int a = GetSelectionStart(), b = GetSelectionEnd();
  // comment picks the pair and add the direction: (true, false) gives Uncomment, (false, true)
  // gives Indent.
  const kv::textcmd::LineOp op = comment ? (add ? kv::textcmd::LineOp::Comment : kv::textcmd::LineOp::Uncomment)
                                         : (add ? kv::textcmd::LineOp::Indent : kv::textcmd::LineOp::Outdent);
  const std::string text = GetUtf8Text();
  ApplyOutcome(kv::textcmd::ModifySelectedLines(text, a, b, op, m_nTabSize), b - a > kLongSelection);
}

void CQryView::BlockCommentSelection() {
  if (!HasSelection()) return;
  const int a = GetSelectionStart(), b = GetSelectionEnd();
  const std::string text = GetUtf8Text();
  ApplyOutcome(kv::textcmd::BlockComment(text, a, b), b - a > kLongSelection);
}

void CQryView::UncommentSelection() {
  if (!HasSelection()) return;
  const int a = GetSelectionStart(), b = GetSelectionEnd();
  const std::string text = GetUtf8Text();
  ApplyOutcome(kv::textcmd::Uncomment(text, a, b, m_nTabSize), b - a > kLongSelection);
}

void CQryView::OnMatchBrace() {
  wxBusyCursor wait;
  if (MatchBrace(this)) EnsureCaretVisible();
}

void CQryView::OnEditFindReplace(bool findOnly) { kvfind::OpenFindReplace(this, m_pFrame, findOnly); }

void CQryView::FindNextOrPrevious(bool previous) { kvfind::FindNextOrPrevious(this, m_pFrame, previous); }

CQryView::FoundHit CQryView::GoToLineAndFind(int line, const FindInFilesSearch& search) {
  FoundHit result;
  if (m_pFrame) m_pFrame->SetMainStatus("");
  int start = -1, end = -1;
  {
    wxWindowUpdateLocker noRedraw(this);
    SetWrapMode(wxSTC_WRAP_NONE);
    const int length = GetLength();
    // Tells whether the text holds a match at all; for a run that listed file names only, this
    // first match is already the result.
    start = FindRichEditText(this, search.findWhat, 0, length, search.matchCase, search.wholeWord, false, &end);
    if (start >= 0 && !search.fileNamesOnly) {
      const std::string text = GetUtf8Text();
      start = kv::textfind::FindFromLine(text, search.findWhat, line, {search.matchCase, search.wholeWord});
      // FindFromLine yields only a start, so the search is repeated from there to get the matching
      // end; the earlier end belongs to the first match in the text.
      if (start >= 0) FindRichEditText(this, search.findWhat, start, length, search.matchCase, search.wholeWord, false, &end);
    }
  }
  // Done once the locker is gone, and also when nothing was found, because the wrap mode may have
  // changed either way.
  Refresh();
  if (start < 0) return result;
  SetSelection(start, end);
  EnsureCaretVisible();
  result.found = true;
  // LineFromPosition counts from 0, so a hit in the first line gives 1.
  result.line = LineFromPosition(start) + 1;

  // F3 goes on with this search.
  kvfind::FindState& state = kvfind::SharedState();
  state.findWhat = search.findWhat;
  state.matchCase = search.matchCase;
  state.wholeWord = search.wholeWord;
  state.findOnly = true;
  kvfind::RestartSequence(this);
  kv::WriteProfileInt("General\\Find", "Match Case", search.matchCase ? 1 : 0);
  kv::WriteProfileInt("General\\Find", "Match Whole Word Only", search.wholeWord ? 1 : 0);
  if (CKVFindReplaceDialog* dialog = state.dialog) {
    // A file-names run closes an open find dialog; otherwise the dialog stays and is moved so that
    // it does not cover the hit just selected.
    if (search.fileNamesOnly) {
      state.dialogUsed = true;
      dialog->Close();
    } else {
      kvfind::MoveDialogOffSelection(this);
    }
  }
  if (m_pFrame) m_pFrame->ActivateEditorPane();
  return result;
}
