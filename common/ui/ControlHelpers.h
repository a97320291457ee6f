#pragma once
// Helpers the dialogs and views use on list, tree, combo and editor controls. Editor positions
// are wxStyledTextCtrl positions.
#include <wx/listctrl.h>
#include <wx/treectrl.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

class wxComboBox;
class wxDC;
class wxStyledTextCtrl;
class wxWindow;

// ---- list controls (report view)

// Inserts a row from "|"-ended fields: the first is the item, the next ones subitems 1, 2, ...;
// text after the last "|" is ignored. `image` -1 for none, `position` -1 for the end. The new
// row's index, or -1 (nothing inserted) when the text holds no "|".
int InsertListViewRow(const std::string& rowText, wxListCtrl* list, int image, int position);

// At least two rows are selected.
bool HasMultipleSelectedItems(wxListCtrl* list);

// The first selected row as the clipboard gets it: every column's text followed by a tab, the
// whole trimmed on the right. Empty when nothing is selected.
std::string GetListRowClipboardText(wxListCtrl* list);
// Puts that text on the clipboard; every failure is swallowed.
void CopyListItemToClipboard(wxListCtrl* list);

// For a keyboard invocation (-1, -1): the centre of the first selected row in screen
// coordinates, or of the client area when no row is selected or the row's centre lies outside
// it. Other points are left alone.
void GetListContextMenuPoint(wxPoint& screenPoint, wxListCtrl* list);

// Hands a list's right-click to its parent as a context-menu request at `screenPoint`.
void SendListContextMenu(wxListCtrl* list, const wxPoint& screenPoint);

// Orders a list's rows by the text of one column, compared case-insensitively. While the
// sorter lives every row's item data points to its key; the destructor gives them back.
class CListCtrlSorter {
 public:
  CListCtrlSorter(wxListCtrl* list, int column);
  ~CListCtrlSorter();
  CListCtrlSorter(const CListCtrlSorter&) = delete;
  CListCtrlSorter& operator=(const CListCtrlSorter&) = delete;
  void Sort(bool ascending);

 private:
  struct Row {
    wxString key;
    wxUIntPtr data;
  };
  wxListCtrl* m_list;
  std::vector<Row*> m_rows;
};

// ---- tree controls

// Selects and answers the item under the mouse cursor; on the item's expand button the item is
// answered without being selected. An invalid id when there is none.
wxTreeItemId SelectTreeItemAtCursor(wxTreeCtrl* tree);
// The same at a point in client coordinates.
wxTreeItemId SelectTreeItemAt(wxTreeCtrl* tree, const wxPoint& clientPoint);

// ---- combo-box histories kept in the profile ("<name>_0" .. "<name>_20", newest first)

inline constexpr int kComboHistorySize = 21;
void LoadComboHistory(const std::string& name, wxComboBox* combo, const std::string& section);
// Moves `text` to the top (dropping entries equal to it in any case), keeps 21 entries, and
// writes them back.
void SaveComboHistory(const std::string& text, wxComboBox* combo, const std::string& section,
                      const std::string& name);

// ---- editor controls

std::string GetRichEditSelText(wxStyledTextCtrl* edit);
int GetSelectionLength(wxStyledTextCtrl* edit);
// Nothing selected and the character after (else before) the caret is one of "{}()[]<>".
bool IsCaretAtBrace(wxStyledTextCtrl* edit);
// Puts the caret just before the bracket that pairs with the one at (or just before) the end
// of the selection; only the two characters of that pair are counted. False when nothing moved.
bool MatchBrace(wxStyledTextCtrl* edit);
// Tab stops every `tabSize` average character widths.
void SetRichEditTabStops(wxStyledTextCtrl* edit, int tabSize);
// The editor measures tabs in its own characters; the font is given for the callers' sake.
void SetRichEditTabStops(wxStyledTextCtrl* edit, const wxFont& font, int tabSize);
// Selects the whole n-th line (counted from 1; below 1 counts as 1) from the line that holds
// `position`.
void SelectEditLine(int position, wxStyledTextCtrl* edit, int n);
// Replaces or extends the text while keeping the user's selection and first visible line; with
// the caret at the end and nothing selected, the caret follows the new end.
void SetOrAppendText(bool append, const std::string& text, wxStyledTextCtrl* edit);
// Position of the first match in [from, to) (searching down) or the last one (upward); -1 when
// there is none. Whole words follow IsWholeWordAt. `matchEnd`, when given, receives where the
// match ends (case-insensitive matches of other scripts may differ in length from `text`).
int FindRichEditText(wxStyledTextCtrl* edit, const std::string& text, int from, int to,
                     bool matchCase, bool wholeWord, bool upward, int* matchEnd = nullptr);
// The line that holds `position`, without its line break.
std::string GetEditLineText(wxStyledTextCtrl* edit, int position);
// The status pane's "Ln %d, Col %d" of an editor: the line of the selection's start and the
// characters from the start of the caret's line to the selection's end, both from 1. Reads the
// control's text in place, so that a caret far out on a very long line costs one byte scan.
std::string EditLineColText(wxStyledTextCtrl* edit);
// Extends an empty selection to the word around the caret (or the single character after it
// when that is no word character); false for a null control.
bool SelectWordAtCaret(wxStyledTextCtrl* edit);

// ---- other

// Converts a rectangle from twips (1440 per inch) to the context's pixels, in place.
void TwipsToPixels(wxDC& dc, wxRect& rect);
bool IsHighDpiDisplay();

// Around a blocking call: with leave false, saves the focus and the main window's enabled state
// and disables `window`; with leave true, enables `window` again, gives the focus back when the
// saved window still exists and restores the main window's state.
struct ModalStateSave {
  wxWeakRef<wxWindow> focus;
  bool mainEnabled = true;
};
void EnterOrLeaveModalState(wxWindow* window, ModalStateSave& saved, bool leave);

// Lists and trees take the desktop theme's look as they are; nothing to switch here. False for a
// missing window.
bool SetExplorerTheme(wxWindow* window, bool on);
