#pragma once
// A read-only view of one value, however long. The text is laid out once into rows (wrapped to
// the view's width or not) and only the rows on screen are drawn, so a value of tens of
// megabytes, even in a single line, shows at once with memory little above its own size: the
// toolkit's text views lay out a whole line at a time and take minutes and gigabytes for such a
// line. The user scrolls (a horizontal scroll bar when the rows are not wrapped), selects with
// the mouse or the keys and copies; the context menu is a read-only box's.
#include <wx/font.h>
#include <wx/window.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "results/ValueTextLayout.h"

class wxDC;

class CValueTextView : public wxWindow {
 public:
  explicit CValueTextView(wxWindow* parent, wxWindowID id = wxID_ANY);
  ~CValueTextView() override;

  // Shows `text` (valid UTF-8), wrapped to the view's width or not, from its start with the
  // caret there.
  void SetValue(std::string text, bool wrap);
  // Lets go of the value and its rows.
  void ReleaseValue();
  std::string_view Value() const { return m_text; }
  bool IsWrapping() const { return m_wrap; }

  // Selection and caret as byte offsets into the value.
  void SetSelection(std::size_t from, std::size_t to);
  std::pair<std::size_t, std::size_t> GetSelection() const;
  std::size_t Caret() const { return m_caret; }
  std::string SelectedText() const;
  void SelectAll();
  // Puts the selection on the clipboard.
  void Copy();

  // --- what is on screen (tests read it)
  std::size_t RowCount();
  std::string RowText(std::size_t row);
  std::size_t FirstVisibleRow();
  // Rows that fit into the view.
  std::size_t PageRows() const;
  // Pixels the rows are scrolled to the left.
  std::int64_t ScrollX() const { return m_scrollX; }
  // Pixels from a row's start to its end, and of the widest row.
  std::int64_t RowWidth(std::size_t row);
  std::int64_t WidestRow();
  // Pixels a row may take before it wraps (0 when not wrapping).
  int WrapWidth();

  bool AcceptsFocus() const override { return true; }
  bool AcceptsFocusFromKeyboard() const override { return true; }

 private:
  void EnsureLayout();
  void UpdateScrollbars();
  void ScrollToRow(std::int64_t row);
  void ScrollToX(std::int64_t x);
  void ShowCaret();
  int TextWidth() const;
  std::size_t HitTest(const wxPoint& point);
  void MoveCaret(std::size_t to, bool extend);
  void MoveRows(std::int64_t rows, bool extend);
  std::pair<std::size_t, std::size_t> WordAround(std::size_t offset) const;
  std::size_t WordLeft(std::size_t offset) const;
  std::size_t WordRight(std::size_t offset) const;
  void DrawRow(wxDC& dc, std::size_t row, int y, const wxColour& fg, const wxColour& selBg, const wxColour& selFg);
  void ShowContextMenu(const wxPoint& point);

  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnScroll(wxScrollWinEvent& event);
  void OnWheel(wxMouseEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnKey(wxKeyEvent& event);

  std::string m_text;
  ValueTextLayout m_layout;
  std::unique_ptr<GlyphWidths> m_widths;
  wxFont m_font;
  int m_rowHeight = 1;
  bool m_wrap = false;
  bool m_stale = true;      // the rows are to be laid out again before they are used
  int m_layoutWidth = -1;   // the wrap width the rows were laid out for
  std::size_t m_firstRow = 0;
  std::int64_t m_scrollX = 0;
  std::size_t m_anchor = 0;  // the selection runs from the anchor to the caret
  std::size_t m_caret = 0;
  std::int64_t m_wantedX = -1;  // where Up and Down keep the caret
  bool m_dragging = false;
};
