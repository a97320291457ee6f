/*
 * Runs the SQL editor of a query window on top of the styled text control, adding the program's
 * own font, keys, undo limit, context menu and commands. Text enters whole through LoadText, which
 * is silent and leaves nothing to undo, or by edits, which reach OnModified; that counts undo
 * steps, moves the text version on and has the document mark its title. The font is one object
 * shared by the editors, while the step counter and the control's undo buffer belong to each view
 * and must be cleared together.
 */
#include "querywin/ui/QryView.h"

#include <wx/clipbrd.h>
#include <wx/fontdlg.h>
#include <wx/fontenum.h>
#include <wx/menu.h>
#include <wx/dcscreen.h>
#include <wx/settings.h>

#include <algorithm>

#include "common/LogFont.h"
#include "common/ui/ClipboardState.h"
#include "common/ui/CommandState.h"
#include "common/ui/ControlHelpers.h"
#include "common/ui/FontDialog.h"
#include "common/ui/LogFontWx.h"
#include "querywin/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/CommandMenu.h"
#include "querywin/ui/CommandRouting.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QueryWindowIds.h"

namespace {

constexpr const char* kEditor = "Options\\Editor";
constexpr const char* kEditorFont = "Options\\Editor\\Font";
// The constructor sets this mask and LoadText restores it after its silent load, so both must use
// the same value.
constexpr int kModEvents = wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT;

// The stored font, else the program's preferred editor face (empty: "Courier New").
wxFont MakeEditorFont(const wxString& preferredFace) {
  kv::LogFont lf;
  lf.height = kv::AppProfile().GetInt(kEditorFont, "Height", 0);
  // A height of 0 stands for "no font stored", which is why OnEditorFont does not write a font of
  // that height.
  const bool stored = lf.height != 0;
  if (stored) {
    kv::ReadLogFont(kEditorFont, lf);
  } else {
    const wxSize ppi = wxScreenDC().GetPPI();
    // Ten points in pixels, rounded to the nearest by adding half of 72: at 96 pixels per inch,
    // (960 + 36) / 72 gives 13, so the height is -13, the same as when the resolution is unknown.
    lf.height = ppi.y > 0 ? -((10 * ppi.y + 36) / 72) : -13;
    lf.weight = 400;
    lf.pitchAndFamily = kv::kFixedPitchModern;
    lf.faceName = preferredFace.empty() ? std::string("Courier New") : preferredFace.utf8_string();
  }
  wxFont font = kv::FontFromLogFont(lf);
  // A face the machine lacks falls back to the closest fixed-pitch one; so does a default face
  // that is not fixed-pitch after all.
  if (!font.IsOk() || !wxFontEnumerator::IsValidFacename(wxString::FromUTF8(lf.faceName)) ||
      (!stored && !font.IsFixedWidth())) {
    // Keeps the size, weight and slant of the wanted font as far as they are known; a weight of
    // 600 or more counts as bold.
    wxFontInfo info(font.IsOk() ? font.GetPointSize() : 10);
    info.Family(wxFONTFAMILY_TELETYPE);
    if (lf.weight >= 600) info.Bold();
    if (lf.italic) info.Italic();
    font = wxFont(info);
  }
  return font;
}

}  // namespace

// The font is made on the first call and kept, so `preferredFace` matters only until a valid font
// exists. The reference lets OnEditorFont replace the font for the views that read it afterwards.
wxFont& CQryView::SharedFont(const wxString& preferredFace) {
  static wxFont font;
  if (!font.IsOk()) font = MakeEditorFont(preferredFace);
  return font;
}

CQryView::CQryView(wxWindow* parent, CChildFrame* frame, CKorvaneDoc* doc)
    : wxStyledTextCtrl(parent, wxID_ANY), m_pFrame(frame) {
  kv::IProfile& p = kv::AppProfile();
  SetCodePage(wxSTC_CP_UTF8);
  SetLexer(wxSTC_LEX_NULL);
  UsePopUp(wxSTC_POPUP_NEVER);
  SetMarginWidth(1, 0);
  // StyleClearAll copies the default style to all the others, so the font has to be set before it;
  // in the other order the remaining styles would keep their old font.
  StyleSetFont(wxSTC_STYLE_DEFAULT,
               SharedFont(frame && frame->Shell() ? frame->Shell()->PreferredEditorFace() : wxString()));
  StyleClearAll();
  SetWrapMode(p.GetInt(kEditor, "WrapWord", 0) == 1 ? wxSTC_WRAP_WORD : wxSTC_WRAP_NONE);

  m_nTabSize = p.GetInt(kEditor, "Tab Size", 4);
  if (m_nTabSize < 1 || m_nTabSize > 64) {
    m_nTabSize = 4;
    p.WriteInt(kEditor, "Tab Size", 4);
  }
  SetTabWidth(m_nTabSize);
  // Only insertions and deletions are notified: the control's other notifications (before each
  // change, styles, markers) would each carry the changed text for nobody.
  SetModEventMask(kModEvents);
  SetUseTabs(true);
  SetEOLMode(wxSTC_EOL_LF);
  // Keys the window or its commands own; the editor must not act on them itself.
  CmdKeyClear('D', wxSTC_KEYMOD_CTRL);
  CmdKeyClear('L', wxSTC_KEYMOD_CTRL);
  CmdKeyClear('L', wxSTC_KEYMOD_CTRL | wxSTC_KEYMOD_SHIFT);
  CmdKeyClear('T', wxSTC_KEYMOD_CTRL);
  CmdKeyClear('T', wxSTC_KEYMOD_CTRL | wxSTC_KEYMOD_SHIFT);
  CmdKeyClear('R', wxSTC_KEYMOD_CTRL);
  CmdKeyClear('N', wxSTC_KEYMOD_CTRL);
  CmdKeyClear('O', wxSTC_KEYMOD_CTRL);
  CmdKeyClear('S', wxSTC_KEYMOD_CTRL);
  // Undo and redo keys go through the editor's own Undo and Redo (OnKeyDown), which keep to the
  // undo limit; the control would take back any step it holds.
  CmdKeyClear('Z', wxSTC_KEYMOD_CTRL);
  CmdKeyClear('Y', wxSTC_KEYMOD_CTRL);
  CmdKeyClear(wxSTC_KEY_BACK, wxSTC_KEYMOD_ALT);
  CmdKeyClear(wxSTC_KEY_BACK, wxSTC_KEYMOD_ALT | wxSTC_KEYMOD_SHIFT);
  m_undoSteps.SetLimit(kv::UndoSteps::LimitFromSetting(p.GetInt(kEditor, "Max Undo Limit", kv::UndoSteps::kMaxLimit)));
  // Text of the whole limit the document allows.
  ClearAll();
  // This class's own version, which also resets the step counter; the clearing above must not be
  // something the user can undo.
  EmptyUndoBuffer();
  SetSavePoint();

  Bind(wxEVT_KEY_DOWN, &CQryView::OnKeyDown, this);
  // A Ctrl or Ctrl+Alt key that no command took never types a control character.
  Bind(wxEVT_CHAR, [](wxKeyEvent& event) {
    const int ch = event.GetUnicodeKey();
    if (event.ControlDown() && ch != WXK_NONE && (ch < ' ' || ch == 0x7F)) return;
    event.Skip();
  });
  Bind(wxEVT_STC_MODIFIED, &CQryView::OnModified, this);
  Bind(wxEVT_CONTEXT_MENU, &CQryView::OnContextMenu, this);
  Bind(wxEVT_SET_FOCUS, &CQryView::OnFocus, this);
  Bind(wxEVT_SIZE, &CQryView::OnSize, this);
  for (int id : {qwid::kEditCut, qwid::kEditCopy, qwid::kEditPaste, qwid::kEditSelectAll,
                 qwid::kEditClearAll, qwid::kWordWrap, qwid::kEditorFont}) {
    Bind(wxEVT_MENU, &CQryView::OnCommand, this, id);
    Bind(wxEVT_UPDATE_UI, &CQryView::OnUpdateCommand, this, id);
  }
  BindTextCommands();
  BindPrintCommands();
  // Set last: until then OnModified leaves the document alone, so nothing done during construction
  // can mark the title.
  m_pQueryDoc = doc;
}

void CQryView::LoadText(const std::string& utf8, kv::sqltext::LineEnd lineEnd) {
  // A load is no edit: no change notifications, each of which would carry (and convert) the
  // whole old or new text.
  loading_ = true;
  SetModEventMask(0);
  ClearAll();
  AppendTextRaw(utf8.data(), static_cast<int>(utf8.size()));
  SetModEventMask(kModEvents);
  // OnModified, which normally counts the version up, is not notified during a load. Without this
  // step LineColText could return text cached for the old content when the caret is at the same
  // position.
  ++m_textVersion;
  loading_ = false;
  // The mode decides which line break later typing inserts; it does not convert the text just
  // loaded.
  switch (lineEnd) {
    case kv::sqltext::LineEnd::CrLf: SetEOLMode(wxSTC_EOL_CRLF); break;
    case kv::sqltext::LineEnd::Cr: SetEOLMode(wxSTC_EOL_CR); break;
    case kv::sqltext::LineEnd::Lf: SetEOLMode(wxSTC_EOL_LF); break;
  }
  // The history goes after the text is in, or Undo would bring the previous document back. The
  // save point then makes the loaded text count as unmodified.
  EmptyUndoBuffer();
  SetSavePoint();
  GotoPos(0);
}

// Positions are bytes, not characters, and are forced into the text: with a length of 10, -5 to 50
// becomes 0 to 10, and 8 to 3 becomes 8 to 8, which is empty. The control's pointer holds only
// until its next call that changes the text, hence the copy.
std::string CQryView::GetUtf8Range(int from, int to) const {
  from = std::clamp(from, 0, GetLength());
  to = std::clamp(to, from, GetLength());
  if (from == to) return {};
  // The control's own bytes, copied once.
  const char* bytes = GetRangePointer(from, to - from);
  return bytes ? std::string(bytes, static_cast<size_t>(to - from)) : std::string();
}

std::string CQryView::GetUtf8Text() const { return GetUtf8Range(0, GetLength()); }

std::string CQryView::GetUtf8Selection() const {
  const int a = GetSelectionStart(), b = GetSelectionEnd();
  return GetUtf8Range(std::min(a, b), std::max(a, b));
}

void CQryView::ApplyEditorFont() {
  // A change of font is no edit, so text that was unmodified before must be so afterwards, and
  // modified text must not get a save point.
  const bool modified = IsModified();
  const int a = GetSelectionStart(), b = GetSelectionEnd();
  StyleSetFont(wxSTC_STYLE_DEFAULT, SharedFont());
  StyleClearAll();
  SetSelection(a, b);
  if (!modified) SetSavePoint();
  Refresh();
}

void CQryView::SetWordWrapOn() {
  // Wrapped lines need no sideways scroll; an offset left from before would keep their beginnings
  // out of view.
  SetXOffset(0);
  SetWrapMode(wxSTC_WRAP_WORD);
}

void CQryView::OnWordWrap() {
  if (GetWrapMode() == wxSTC_WRAP_NONE) {
    SetWordWrapOn();
  } else {
    SetWrapMode(wxSTC_WRAP_NONE);
  }
}

void CQryView::OnEditClearAll() {
  // Deleting the selection is an ordinary edit that Undo can take back, unlike the replacement in
  // LoadText.
  SelectAll();
  Clear();
  if (m_pFrame) m_pFrame->SetMainStatus("");
}

void CQryView::OnEditorFont() {
  const std::optional<wxFont> picked = ChooseFontDialog(this, "Editor Font", SharedFont());
  if (!picked) return;
  const wxFont chosen = *picked;
  // The shared font must change first, because ApplyEditorFont reads it in each editor it is
  // called on.
  SharedFont() = chosen;
  if (m_pFrame) m_pFrame->ForEachEditor([](CQryView* v) { v->ApplyEditorFont(); });
  const kv::LogFont lf = kv::LogFontFromFont(chosen);
  if (lf.height != 0) kv::WriteLogFont(lf, kEditorFont);
}

void CQryView::SelectLineAndActivate(int line, int position) {
  if (m_pFrame) m_pFrame->SetMainStatus("");
  // `line` counts from 1, starting at the line that holds `position`. If that is line index 4,
  // then 1 selects index 4 and 3 selects index 6 (4 + 3 - 1). The selection stops before the line
  // break.
  const int first = LineFromPosition(position) + line - 1;
  SetSelection(PositionFromLine(first), GetLineEndPosition(first));
  EnsureCaretVisible();
  if (m_pFrame) m_pFrame->ActivateEditorPane();
}

wxString CQryView::LineColText() const {
  // The status panes ask on every idle turn; the column costs a scan of the caret's line.
  const LineColKey key{GetAnchor(), GetCurrentPos(), m_textVersion};
  if (key != m_lineColKey || m_lineColText.empty()) {
    m_lineColText = wxString::FromUTF8(EditLineColText(const_cast<CQryView*>(this)));
    m_lineColKey = key;
  }
  return m_lineColText;
}

// Returning without Skip consumes the key; Skip at the end hands it to the control. The text
// commands get their turn before undo, word wrap, Shift+Tab and Escape, so a key they take goes no
// further.
void CQryView::OnKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  const bool ctrl = event.ControlDown();
  const bool shift = event.ShiftDown();
  const bool alt = event.AltDown();
  if (ctrl) {
    // The control's own formatting shortcuts never act.
    if ((key == 'I' && !shift) || (shift && (key == 'L' || key == 'Y'))) return;
  }
  if (HandleTextCommandKey(event)) return;
  // Ctrl+Z and Alt+Backspace undo; Ctrl+Y, Ctrl+Shift+Z and Alt+Shift+Backspace redo.
  if ((ctrl && !alt && key == 'Z') || (alt && !ctrl && key == WXK_BACK)) {
    if (shift) Redo();
    else Undo();
    return;
  }
  if (ctrl && !alt && !shift && key == 'Y') {
    Redo();
    return;
  }
  if (!ctrl && !alt && key == WXK_F7) {
    OnWordWrap();
    return;
  }
  // Shift+Tab without a selection deletes one space or tab before the caret. It is consumed even
  // when there is neither, so the control's own handling never runs; with a selection the key goes
  // on to the control.
  if (!ctrl && !alt && key == WXK_TAB && shift && GetSelectionStart() == GetSelectionEnd()) {
    const int pos = GetCurrentPos();
    if (pos > 0) {
      const int ch = GetCharAt(pos - 1);
      if (ch == ' ' || ch == '\t') {
        SetSelection(pos - 1, pos);
        ReplaceSelection("");
      }
    }
    return;
  }
  if (!ctrl && key == WXK_ESCAPE && m_pFrame && m_pFrame->HandleEscape()) return;
  event.Skip();
}

void CQryView::Undo() {
  if (CanUndo()) wxStyledTextCtrl::Undo();
}

void CQryView::Redo() {
  if (CanRedo()) wxStyledTextCtrl::Redo();
}

// Both must agree: the counter stands for the undo limit, the control for what it really holds. At
// a count of 0 undo is refused even if the control still has older steps.
bool CQryView::CanUndo() const { return m_undoSteps.UndoCount() > 0 && wxStyledTextCtrl::CanUndo(); }

bool CQryView::CanRedo() const { return wxStyledTextCtrl::CanRedo(); }

void CQryView::EmptyUndoBuffer() {
  wxStyledTextCtrl::EmptyUndoBuffer();
  m_undoSteps.Cleared();
}

// Without a view the limit comes back as given; otherwise the result is the limit the view reports
// after the change.
int SetEditorUndoLimit(int limit, CQryView* view) {
  if (!view) return limit;
  view->m_undoSteps.SetLimit(limit);
  return view->UndoLimit();
}

void CQryView::OnModified(wxStyledTextEvent& event) {
  event.Skip();
  // The control marks the first change of each new undo step, and the last change of each
  // step it takes back or makes again.
  const int type = event.GetModificationType();
  ++m_textVersion;
  // Counts steps, not changes. A step made of three changes is notified three times when undone,
  // but only the last notification carries wxSTC_LASTSTEPINUNDOREDO, so the counter moves by one.
  if ((type & wxSTC_PERFORMED_USER) && (type & wxSTC_STARTACTION)) {
    m_undoSteps.Recorded();
  } else if (type & wxSTC_LASTSTEPINUNDOREDO) {
    if (type & wxSTC_PERFORMED_UNDO) m_undoSteps.Undone();
    else if (type & wxSTC_PERFORMED_REDO) m_undoSteps.Redone();
  }
  if (loading_ || !m_pQueryDoc || m_pQueryDoc->m_bTitleMarked || m_markPending) return;
  // The title is marked once the change is complete: retitling repaints the window at once,
  // which must not happen in the middle of the control's own change (nor lay out a very long
  // line an extra time).
  m_markPending = true;
  CallAfter([this] {
    m_markPending = false;
    // Asked again here because an undo or a load may have brought the text back to its save point
    // since the call was queued. m_markPending keeps a burst of changes down to one queued call.
    if (m_pQueryDoc && IsModified()) m_pQueryDoc->MarkModified();
  });
}

void CQryView::OnFocus(wxFocusEvent& event) {
  event.Skip();
  if (m_pFrame) m_pFrame->OnEditorFocus();
}

void CQryView::OnSize(wxSizeEvent& event) {
  event.Skip();
  // Drops a leftover sideways scroll once the lines in view fit without it. PointFromPosition
  // gives places already shifted by the scroll, so the offset is added back: a line end at 350
  // with an offset of 200 really lies at 550, plus the caret's width, and in a client area 700
  // wide the offset goes to 0.
  if (GetXOffset() <= 0 || GetWrapMode() != wxSTC_WRAP_NONE) return;
  // Where the end of the widest line in view lies with no sideways scroll, caret included.
  int right = 0;
  const int first = GetFirstVisibleLine();
  for (int display = first; display <= first + LinesOnScreen(); ++display) {
    const int line = DocLineFromVisible(display);
    if (line >= GetLineCount()) break;
    right = std::max(right, PointFromPosition(GetLineEndPosition(line)).x);
  }
  right += GetXOffset() + GetCaretWidth();
  if (right <= GetClientSize().x - GetMarginRight()) SetXOffset(0);
}

void CQryView::OnContextMenu(wxContextMenuEvent& event) {
  // The default position means the menu was asked for by key, so it opens at the end of the
  // selection. A click inside the selection keeps it, so that Cut and Copy act on it; elsewhere
  // the caret moves to the click. Both ways `pt` ends in client coordinates for Popup.
  wxPoint pt = event.GetPosition();
  if (pt == wxDefaultPosition) {
    pt = PointFromPosition(GetSelectionEnd());
  } else {
    pt = ScreenToClient(pt);
    const int pos = PositionFromPoint(pt);
    const int a = GetSelectionStart(), b = GetSelectionEnd();
    if (!(a != b && pos >= a && pos < b)) GotoPos(pos);
  }
  const bool hasSel = GetSelectionStart() != GetSelectionEnd();
  const bool empty = GetTextLength() == 0;
  const bool running = m_pFrame && m_pFrame->m_bExecuting;
  const bool fif = m_pFrame && m_pFrame->m_bFindInFilesRunning;
  const bool connected = m_pFrame && m_pFrame->IsConnected();
  CommandMenu menu;
  menu.Append(qwid::kEditCut, kvcmd::LabelWithKeys("Cu&t", qwid::kEditCut), hasSel);
  menu.Append(qwid::kEditCopy, kvcmd::LabelWithKeys("&Copy", qwid::kEditCopy), hasSel);
  menu.Append(qwid::kEditPaste, kvcmd::LabelWithKeys("&Paste", qwid::kEditPaste), CanPaste());
  menu.AppendSeparator();
  menu.Append(qwid::kEditSelectAll, kvcmd::LabelWithKeys("&Select All", qwid::kEditSelectAll), !empty);
  menu.AppendSeparator();
  CommandMenu& conn = menu.AppendSubMenu("Connect&ion");
  conn.Append(qwid::kReconnect, kvcmd::LabelWithKeys("&Reconnect", qwid::kReconnect), !running);
  conn.Append(qwid::kDisconnect, kvcmd::LabelWithKeys("&Disconnect", qwid::kDisconnect), connected && !running);
  conn.AppendSeparator();
  CommandMenu& change = conn.AppendSubMenu("&Change Connection");
  change.Append(qwid::kChangeConnection, kvcmd::LabelWithKeys("(&Default)...", qwid::kChangeConnection), !running);
  change.Append(qwid::kChangeConnectionString, kvcmd::LabelWithKeys("Connection &String...", qwid::kChangeConnectionString), !running);
  menu.AppendSeparator();
  const bool canRun = !empty && !running && !fif;
  menu.Append(qwid::kParse, kvcmd::LabelWithKeys("P&arse", qwid::kParse), canRun);
  // Disabled for a connection that lacks native SQL, but still offered while disconnected.
  // `connected` is true only when there is a frame, so m_pFrame needs no check of its own.
  menu.Append(qwid::kRetrieveNativeSql, kvcmd::LabelWithKeys("Retrieve Native S&QL", qwid::kRetrieveNativeSql),
              canRun && !(connected && !m_pFrame->m_bHasSQLNativeSql));
  menu.AppendSeparator();
  menu.Append(qwid::kExecute, kvcmd::LabelWithKeys("&Execute", qwid::kExecute), canRun);
  CommandMenu& save = menu.AppendSubMenu("Execute and Sa&ve As");
  save.Append(qwid::kExportFiles, kvcmd::LabelWithKeys("&Export Files...", qwid::kExportFiles), canRun);
  save.Append(qwid::kHtmlFiles, kvcmd::LabelWithKeys("&HTML Files...", qwid::kHtmlFiles), canRun);
  menu.Append(qwid::kCancelQuery, kvcmd::LabelWithKeys("Cancel Exec&uting Query", qwid::kCancelQuery), m_pFrame && m_pFrame->CanCancelQuery());
  menu.AppendSeparator();
  const bool pending = m_pFrame && m_pFrame->HasPendingTransaction();
  CommandMenu& txn = menu.AppendSubMenu("Tra&nsactions");
  txn.Append(qwid::kCommit, kvcmd::LabelWithKeys("&Commit", qwid::kCommit), pending);
  txn.Append(qwid::kRollback, kvcmd::LabelWithKeys("&Rollback", qwid::kRollback), pending);
  txn.AppendSeparator();
  const bool anyPending = m_pFrame && m_pFrame->Shell() && m_pFrame->Shell()->AnyPendingTransaction();
  txn.Append(qwid::kCommitAll, kvcmd::LabelWithKeys("C&ommit All", qwid::kCommitAll), anyPending);
  txn.Append(qwid::kRollbackAll, kvcmd::LabelWithKeys("Ro&llback All", qwid::kRollbackAll), anyPending);
  menu.AppendSeparator();
  menu.Append(qwid::kCurrentConnectionOptions, kvcmd::LabelWithKeys("Current Connection &Options...", qwid::kCurrentConnectionOptions), connected && !running);
  menu.AppendOpenConnections();
  menu.Popup(this, pt);
}

// The cases here and in OnUpdateCommand match the ids bound in the constructor; a new command
// needs an entry in all three places.
void CQryView::OnCommand(wxCommandEvent& event) {
  switch (event.GetId()) {
    case qwid::kEditCut: Cut(); break;
    case qwid::kEditCopy: Copy(); break;
    case qwid::kEditPaste: Paste(); break;
    case qwid::kEditSelectAll: SelectAll(); break;
    case qwid::kEditClearAll: OnEditClearAll(); break;
    case qwid::kWordWrap: OnWordWrap(); break;
    case qwid::kEditorFont: OnEditorFont(); break;
    default: event.Skip();
  }
}

void CQryView::OnUpdateCommand(wxUpdateUIEvent& event) {
  const bool hasSel = GetSelectionStart() != GetSelectionEnd();
  switch (event.GetId()) {
    case qwid::kEditCut:
    case qwid::kEditCopy: event.Enable(hasSel); break;
    case qwid::kEditPaste:
      // Idle updates recur constantly, so they make do with the cached clipboard answer; other
      // updates ask afresh.
      event.Enable(kvcmd::IsIdleUpdate() ? ClipboardOffersTextCached() : CanPaste());
      break;
    case qwid::kEditSelectAll:
    case qwid::kEditClearAll: event.Enable(GetTextLength() > 0); break;
    case qwid::kWordWrap:
      event.Enable(true);
      event.Check(GetWrapMode() != wxSTC_WRAP_NONE);
      break;
    case qwid::kEditorFont: event.Enable(true); break;
    default: event.Skip();
  }
}
