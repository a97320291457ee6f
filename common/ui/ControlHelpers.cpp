/*
 * Carries out small operations on list, tree, combo and editor controls for their callers. Text
 * comes in and goes out as UTF-8 strings, converted where it meets a control, and editor positions
 * are byte offsets into the control's text. The sorter borrows every row's item data for its
 * lifetime, and the modal helper keeps its state in the caller's struct between the entering and
 * the leaving call. A null list, tree, combo or editor is accepted and nothing is done.
 */
#include "common/ui/ControlHelpers.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dc.h>
#include <wx/dcscreen.h>
#include <wx/stc/stc.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "common/StringHelpers.h"
#include "platform/registry/Profile.h"
#include "platform/text/Utf8.h"

namespace {
wxString U(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }
std::string S(const wxString& s) { return std::string(s.utf8_str()); }

// The mask lets a byte that was read as a negative int be tested as 128 to 255. The underscore and
// the blanks are settled before the shared separator test, so they do not depend on it.
bool IsEditWordByte(int c) {
  const auto u = static_cast<unsigned>(c) & 0xFFu;
  if (u == '_') return true;
  if (u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == 0) return false;
  return !IsWordSeparator(static_cast<char>(u));
}

int wxCALLBACK CompareRows(wxIntPtr a, wxIntPtr b, wxIntPtr ascending) {
  // The list passes each row's item data, which points to a key only while a CListCtrlSorter is
  // alive on that list.
  const auto* ra = reinterpret_cast<const wxString*>(a);
  const auto* rb = reinterpret_cast<const wxString*>(b);
  const int c = ra->CmpNoCase(*rb);
  return ascending ? c : -c;
}
}  // namespace

// ---- list controls

int InsertListViewRow(const std::string& rowText, wxListCtrl* list, int image, int position) {
  if (list == nullptr) return -1;
  std::vector<std::string> fields;
  size_t pos = 0;
  // Only text closed by a bar becomes a field: "a|b|c" gives a and b, and "|x|" gives an empty
  // item with x as subitem 1.
  for (;;) {
    const size_t bar = rowText.find('|', pos);
    if (bar == std::string::npos) break;
    fields.push_back(rowText.substr(pos, bar - pos));
    pos = bar + 1;
  }
  if (fields.empty()) return -1;
  const long at = position < 0 ? list->GetItemCount() : position;
  const long row = image == -1 ? list->InsertItem(at, U(fields[0]))
                               : list->InsertItem(at, U(fields[0]), image);
  if (row < 0) return -1;
  for (size_t i = 1; i < fields.size(); ++i) {
    list->SetItem(row, static_cast<int>(i), U(fields[i]));
  }
  return static_cast<int>(row);
}

bool HasMultipleSelectedItems(wxListCtrl* list) {
  if (list == nullptr) return false;
  const long first = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  return first >= 0 && list->GetNextItem(first, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) >= 0;
}

std::string GetListRowClipboardText(wxListCtrl* list) {
  if (list == nullptr) return {};
  const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (row < 0) return {};
  std::string text;
  const int columns = std::max(1, list->GetColumnCount());
  for (int c = 0; c < columns; ++c) {
    text += S(list->GetItemText(row, c));
    text += '\t';
  }
  // Trimming takes the last tab and also those of empty trailing columns: "x" followed by two
  // empty cells gives just "x".
  return TrimRight(text);
}

void CopyListItemToClipboard(wxListCtrl* list) {
  try {
    const std::string text = GetListRowClipboardText(list);
    if (text.empty()) return;
    wxClipboardLocker lock;
    if (!lock) return;
    // The clipboard takes ownership of the data object, so it is not deleted here; Flush asks for
    // the text to outlive the program.
    wxTheClipboard->SetData(new wxTextDataObject(U(text)));
    wxTheClipboard->Flush();
  } catch (...) {
  }
}

void GetListContextMenuPoint(wxPoint& screenPoint, wxListCtrl* list) {
  if (list == nullptr || screenPoint != wxPoint(-1, -1)) return;
  const wxRect client = list->GetClientRect();
  wxPoint centre(client.x + client.width / 2, client.y + client.height / 2);
  const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  wxRect r;
  if (row >= 0 && list->GetItemRect(row, r, wxLIST_RECT_BOUNDS)) {
    // A row can be wider than the view: for a 900 pixel row at x 0 in a 300 pixel client area the
    // centre becomes 150, where 450 would be rejected as outside.
    r.width = std::min(r.width, client.width);
    const wxPoint rowCentre(r.x + r.width / 2, r.y + r.height / 2);
    if (client.Contains(rowCentre)) centre = rowCentre;
  }
  screenPoint = list->ClientToScreen(centre);
}

void SendListContextMenu(wxListCtrl* list, const wxPoint& screenPoint) {
  if (list == nullptr || list->GetParent() == nullptr) return;
  wxContextMenuEvent event(wxEVT_CONTEXT_MENU, list->GetId(), screenPoint);
  event.SetEventObject(list);
  // Goes straight to the parent's handlers, with the list as event object so that they can tell
  // which control it concerns.
  list->GetParent()->GetEventHandler()->ProcessEvent(event);
}

// Each record is allocated on its own because the rows hold its address, which must not move. The
// list must outlive the sorter, and no row may be added before the last Sort: the comparison would
// read its item data as a key pointer.
CListCtrlSorter::CListCtrlSorter(wxListCtrl* list, int column) : m_list(list) {
  if (m_list == nullptr) return;
  const int count = m_list->GetItemCount();
  m_rows.reserve(count);
  for (int i = 0; i < count; ++i) {
    auto* row = new Row{m_list->GetItemText(i, column), m_list->GetItemData(i)};
    m_rows.push_back(row);
    m_list->SetItemPtrData(i, reinterpret_cast<wxUIntPtr>(&row->key));
  }
}

// A row deleted meanwhile simply finds no match, and item data that is no key pointer is left
// alone. The records are freed only after the rows have stopped pointing to them.
CListCtrlSorter::~CListCtrlSorter() {
  if (m_list != nullptr) {
    // Rows have moved: find each one's record by the key pointer it carries.
    const int count = m_list->GetItemCount();
    for (int i = 0; i < count; ++i) {
      const wxUIntPtr data = m_list->GetItemData(i);
      for (Row* row : m_rows) {
        if (reinterpret_cast<wxUIntPtr>(&row->key) == data) {
          m_list->SetItemPtrData(i, row->data);
          break;
        }
      }
    }
  }
  for (Row* row : m_rows) delete row;
}

void CListCtrlSorter::Sort(bool ascending) {
  if (m_list == nullptr) return;
  // The toolkit's sort drops the selection and the focus; they stay with their rows, as a user
  // of a sorted list expects. Each row is known by the key pointer it carries meanwhile.
  const long states = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  // Key addresses are unique, so rows with equal text are still told apart after the sort.
  std::vector<std::pair<wxUIntPtr, long>> marked;
  const int count = m_list->GetItemCount();
  for (int i = 0; i < count; ++i)
    if (const long state = m_list->GetItemState(i, states); state != 0) marked.push_back({m_list->GetItemData(i), state});
  m_list->SortItems(CompareRows, ascending ? 1 : 0);
  for (int i = 0; i < count && !marked.empty(); ++i) {
    const wxUIntPtr data = m_list->GetItemData(i);
    for (const auto& [row, state] : marked)
      if (row == data) m_list->SetItemState(i, state, states);
  }
}

// ---- tree controls

wxTreeItemId SelectTreeItemAt(wxTreeCtrl* tree, const wxPoint& clientPoint) {
  if (tree == nullptr) return wxTreeItemId();
  int flags = 0;
  const wxTreeItemId item = tree->HitTest(clientPoint, flags);
  if (!item.IsOk()) return item;
  if (flags & wxTREE_HITTEST_ONITEMBUTTON) return item;
  tree->SelectItem(item);
  return item;
}

wxTreeItemId SelectTreeItemAtCursor(wxTreeCtrl* tree) {
  if (tree == nullptr) return wxTreeItemId();
  return SelectTreeItemAt(tree, tree->ScreenToClient(wxGetMousePosition()));
}

// ---- combo-box histories

void LoadComboHistory(const std::string& name, wxComboBox* combo, const std::string& section) {
  if (combo == nullptr || name.empty()) return;
  for (int i = 0; i < kComboHistorySize; ++i) {
    const std::string value = kv::GetProfileString(section, name + "_" + std::to_string(i), "");
    if (value.empty()) continue;
    // Skipped empty slots must not push the index past the end: with _0 empty and _1 set, an empty
    // combo gets the value at 0, not 1.
    const unsigned at = std::min<unsigned>(static_cast<unsigned>(i), combo->GetCount());
    combo->Insert(U(value), at);
  }
}

void SaveComboHistory(const std::string& text, wxComboBox* combo, const std::string& section,
                      const std::string& name) {
  if (combo == nullptr || name.empty()) return;
  const wxString wanted = U(text);
  for (unsigned i = 0; i < combo->GetCount();) {
    if (combo->GetString(i).IsSameAs(wanted, false)) {
      combo->Delete(i);
    } else {
      ++i;
    }
  }
  // Inserted before the trim, so a full list grows to 22 and loses its last, oldest entry. Empty
  // text adds nothing, but the list is still written.
  if (!text.empty()) combo->Insert(wanted, 0);
  while (combo->GetCount() > static_cast<unsigned>(kComboHistorySize)) {
    combo->Delete(combo->GetCount() - 1);
  }
  // All entries in one rewrite of the store.
  std::vector<std::string> entries;
  for (unsigned i = 0; i < combo->GetCount(); ++i) entries.push_back(S(combo->GetString(i)));
  const auto path = kv::reg::SplitKeyPath(kv::ProfileSectionKey(section));
  kv::ProfileStore().Edit([&](kv::reg::Key& root) {
    kv::reg::Key& key = root.Create(path);
    for (size_t i = 0; i < entries.size(); ++i) {
      key.SetValue(name + "_" + std::to_string(i), kv::reg::Value::String(entries[i]));
    }
    return true;
  });
}

// ---- editor controls

std::string GetRichEditSelText(wxStyledTextCtrl* edit) {
  if (edit == nullptr) return {};
  return S(edit->GetSelectedText());
}

int GetSelectionLength(wxStyledTextCtrl* edit) {
  if (edit == nullptr) return 0;
  return edit->GetSelectionEnd() - edit->GetSelectionStart();
}

bool IsCaretAtBrace(wxStyledTextCtrl* edit) {
  if (edit == nullptr || edit->GetSelectionStart() != edit->GetSelectionEnd()) return false;
  static const char kBraces[] = "{}()[]<>";
  const int caret = edit->GetCurrentPos();
  auto isBrace = [&](int pos) {
    if (pos < 0 || pos >= edit->GetLength()) return false;
    const int c = edit->GetCharAt(pos) & 0xFF;
    return c != 0 && std::strchr(kBraces, c) != nullptr;
  };
  return isBrace(caret) || (caret > 0 && isBrace(caret - 1));
}

// Walks from bracket to bracket: one of the same kind raises depth, a partner lowers it, and the
// partner that takes it below 0 is the answer. In "((a))" from position 0, the bracket at 1 makes
// depth 1, the partner at 3 makes it 0 and the one at 4 makes it -1, so the caret goes to 4.
// Brackets inside quoted text count too.
bool MatchBrace(wxStyledTextCtrl* edit) {
  if (edit == nullptr) return false;
  // Raw bytes keep string indexes equal to editor positions; in converted text they would drift
  // apart after a non-ASCII character.
  const wxCharBuffer raw = edit->GetTextRaw();
  const std::string text(raw.data() ? raw.data() : "", raw.data() ? raw.length() : 0);
  const int length = static_cast<int>(text.size());
  if (length == 0) return false;
  static const char kOpen[] = "([{<";
  static const char kClose[] = ")]}>";
  auto isBrace = [](char c) { return c != 0 && (std::strchr(kOpen, c) || std::strchr(kClose, c)); };
  int pos = std::clamp(edit->GetSelectionEnd(), 0, length);
  if (pos == length) --pos;
  if (!isBrace(text[pos]) && pos > 0) --pos;
  if (!isBrace(text[pos])) return false;
  const char self = text[pos];
  const char* open = std::strchr(kOpen, self);
  const bool forward = open != nullptr;
  // Both tables list the kinds in the same order, so the index in one finds the partner in the
  // other: "[" and "]" are both at 1.
  const char partner = forward ? kClose[open - kOpen] : kOpen[std::strchr(kClose, self) - kClose];
  int depth = 0;
  int at = pos;
  for (;;) {
    // The nearest partner and the nearest bracket like the first one, in the search direction.
    int match = -1, same = -1;
    if (forward) {
      const auto m = text.find(partner, at + 1);
      const auto b = text.find(self, at + 1);
      match = m == std::string::npos ? -1 : static_cast<int>(m);
      same = b == std::string::npos ? -1 : static_cast<int>(b);
      if (match < 0) return false;
      if (same >= 0 && same < match) {
        ++depth;
        at = same;
        continue;
      }
    } else {
      // At 0 nothing is left to search, and at - 1 would wrap to npos and make rfind start again
      // from the end.
      if (at == 0) return false;
      const auto m = text.rfind(partner, at - 1);
      const auto b = text.rfind(self, at - 1);
      match = m == std::string::npos ? -1 : static_cast<int>(m);
      same = b == std::string::npos ? -1 : static_cast<int>(b);
      if (match < 0) return false;
      if (same >= 0 && same > match) {
        ++depth;
        at = same;
        continue;
      }
    }
    at = match;
    if (--depth < 0) break;
  }
  edit->SetSelection(at, at);
  edit->SetCurrentPos(at);
  edit->SetAnchor(at);
  return true;
}

void SetRichEditTabStops(wxStyledTextCtrl* edit, int tabSize) {
  if (edit == nullptr || tabSize <= 0) return;
  edit->SetTabWidth(tabSize);
}

void SetRichEditTabStops(wxStyledTextCtrl* edit, const wxFont&, int tabSize) {
  SetRichEditTabStops(edit, tabSize);
}

void SelectEditLine(int position, wxStyledTextCtrl* edit, int n) {
  if (edit == nullptr) return;
  const int first = edit->LineFromPosition(std::clamp(position, 0, edit->GetLength()));
  // From line index 4 with n 3 the target is 4 + 3 - 1 = 6; past the last line, the last one is
  // taken.
  const int line = std::min(first + std::max(n, 1) - 1, std::max(0, edit->GetLineCount() - 1));
  const int start = edit->PositionFromLine(line);
  const int end = edit->GetLineEndPosition(line);
  edit->GotoPos(start);
  edit->SetSelection(start, end);
}

void SetOrAppendText(bool append, const std::string& text, wxStyledTextCtrl* edit) {
  if (edit == nullptr) return;
  const bool readOnly = edit->GetReadOnly();
  // A read-only control refuses changes made from code too, so the flag is lifted for the edit and
  // put back at the end.
  edit->SetReadOnly(false);
  const int length = edit->GetLength();
  const int anchor = edit->GetAnchor();
  const int caret = edit->GetCurrentPos();
  if (anchor == caret && caret == length) {
    if (append) {
      edit->AppendText(U(text));
      edit->GotoPos(edit->GetLength());
    } else {
      edit->SetText(U(text));
      if (caret != 0) edit->GotoPos(edit->GetLength());
    }
  } else {
    const int firstVisible = edit->GetFirstVisibleLine();
    if (append) {
      edit->AppendText(U(text));
    } else {
      edit->SetText(U(text));
    }
    const int newLength = edit->GetLength();
    // New text may be shorter: an anchor at 50 becomes 20 when the text is now 20 long. The scroll
    // position is restored last because setting the selection may scroll.
    edit->SetSelection(std::min(anchor, newLength), std::min(caret, newLength));
    edit->SetFirstVisibleLine(firstVisible);
  }
  edit->SetReadOnly(readOnly);
}

// Repeats the control's target search, narrowing the range after each hit that is not a whole
// word. A negative or too large `to` means the end of the text, and reversed bounds are swapped.
// `matchEnd` is written only on success.
int FindRichEditText(wxStyledTextCtrl* edit, const std::string& text, int from, int to,
                     bool matchCase, bool wholeWord, bool upward, int* matchEnd) {
  if (edit == nullptr || text.empty()) return -1;
  const int length = edit->GetLength();
  if (to < 0 || to > length) to = length;
  from = std::clamp(from, 0, length);
  if (from > to) std::swap(from, to);
  const wxString sought = U(text);
  const int flags = matchCase ? wxSTC_FIND_MATCHCASE : 0;
  const int savedStart = edit->GetTargetStart();
  const int savedEnd = edit->GetTargetEnd();
  edit->SetSearchFlags(flags);
  int found = -1;
  int lo = from, hi = to;
  while (lo <= hi) {
    if (upward) {
      // A target whose start lies after its end makes the control search backwards, so the last
      // match comes first.
      edit->SetTargetStart(hi);
      edit->SetTargetEnd(lo);
    } else {
      edit->SetTargetStart(lo);
      edit->SetTargetEnd(hi);
    }
    const int at = edit->SearchInTarget(sought);
    if (at < 0) break;
    const int hitEnd = edit->GetTargetEnd();
    bool whole = true;
    if (wholeWord) {
      const char before = at > 0 ? static_cast<char>(edit->GetCharAt(at - 1)) : '\0';
      const char after = hitEnd < length ? static_cast<char>(edit->GetCharAt(hitEnd)) : '\0';
      whole = (at == 0 || IsWordSeparator(before)) && IsWordSeparator(after);
    }
    if (whole) {
      found = at;
      if (matchEnd) *matchEnd = hitEnd;
      break;
    }
    // Downward, the next try starts one byte after the rejected hit's start; upward, it must end
    // before that hit's end. Either way the range shrinks, so the loop ends.
    if (upward) {
      hi = hitEnd - 1;
      if (hi < lo) break;
    } else {
      lo = at + 1;
    }
  }
  edit->SetTargetStart(savedStart);
  edit->SetTargetEnd(savedEnd);
  return found;
}

std::string GetEditLineText(wxStyledTextCtrl* edit, int position) {
  if (edit == nullptr) return {};
  const int line = edit->LineFromPosition(std::clamp(position, 0, edit->GetLength()));
  const int start = edit->PositionFromLine(line);
  const int end = edit->GetLineEndPosition(line);
  return S(edit->GetTextRange(start, end));
}

std::string EditLineColText(wxStyledTextCtrl* edit) {
  if (edit == nullptr) return {};
  const int start = std::min(edit->GetSelectionStart(), edit->GetSelectionEnd());
  const int end = std::max(edit->GetSelectionStart(), edit->GetSelectionEnd());
  const int caretLineStart = edit->PositionFromLine(edit->LineFromPosition(edit->GetCurrentPos()));
  std::size_t col = 0;
  if (end > caretLineStart) {
    const char* bytes = edit->GetRangePointer(caretLineStart, end - caretLineStart);
    // With the caret after "né" at the start of a line, 3 bytes count as 2 characters and the pane
    // shows Col 3. The pointer leads into the control's own buffer, so it is used at once.
    if (bytes) col = kv::CountUtf8CodePoints(std::string_view(bytes, static_cast<std::size_t>(end - caretLineStart)));
  }
  return "Ln " + std::to_string(edit->LineFromPosition(start) + 1) + ", Col " + std::to_string(col + 1);
}

// The character at the selection's start decides: a line break or the end of the text collapses
// the selection there, a word byte grows it to the word's edges, and another character selects the
// one after the selection's end.
bool SelectWordAtCaret(wxStyledTextCtrl* edit) {
  if (edit == nullptr) return false;
  try {
    const int length = edit->GetLength();
    int start = edit->GetSelectionStart();
    int end = edit->GetSelectionEnd();
    if (start >= length) {
      edit->SetSelection(start, start);
      return true;
    }
    const int c = edit->GetCharAt(start) & 0xFF;
    if (c == '\r' || c == '\n') {
      edit->SetSelection(start, start);
    } else if (IsEditWordByte(c)) {
      while (start > 0 && IsEditWordByte(edit->GetCharAt(start - 1))) --start;
      if (end < start) end = start;
      while (end < length && IsEditWordByte(edit->GetCharAt(end))) ++end;
      edit->SetSelection(start, end);
    } else if (end < length) {
      edit->SetSelection(end, edit->PositionAfter(end));
    }
    return true;
  } catch (...) {
    return false;
  }
}

// ---- other

void TwipsToPixels(wxDC& dc, wxRect& rect) {
  const wxSize ppi = dc.GetPPI();
  auto conv = [](int v, int dpi) { return static_cast<int>((static_cast<long long>(v) * dpi) / 1440); };
  // Edges are converted instead of sizes, so rectangles that touch in twips still touch in pixels.
  // At 96 dpi, left 100 and width 100 give edges 6 and 13, a width of 7; the width alone would
  // give 6.
  const int left = conv(rect.GetLeft(), ppi.x);
  const int right = conv(rect.GetLeft() + rect.GetWidth(), ppi.x);
  const int top = conv(rect.GetTop(), ppi.y);
  const int bottom = conv(rect.GetTop() + rect.GetHeight(), ppi.y);
  rect = wxRect(left, top, right - left, bottom - top);
}

bool IsHighDpiDisplay() {
  wxScreenDC dc;
  return dc.IsOk() && dc.GetPPI().x > 96;
}

void EnterOrLeaveModalState(wxWindow* window, ModalStateSave& saved, bool leave) {
  wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  if (!leave) {
    saved.focus = wxWindow::FindFocus();
    // Read before the disabling below, since `window` may be the main window itself.
    saved.mainEnabled = main == nullptr || main->IsEnabled();
    if (window) window->Disable();
    return;
  }
  // A window other than the main one is enabled whatever its state was before; the main one gets
  // its saved state back.
  if (window) window->Enable(window == main ? saved.mainEnabled : true);
  if (saved.focus) saved.focus->SetFocus();
  if (main) main->Enable(saved.mainEnabled);
}

bool SetExplorerTheme(wxWindow* window, bool on) { return window != nullptr; }
