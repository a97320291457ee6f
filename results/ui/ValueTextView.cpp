/*
 * Shows a text value read-only in a fixed-pitch font, with its own row layout, scrolling, caret,
 * selection and copying. The anchor and the caret are byte offsets into the text, and the layout
 * turns offsets into rows and pixel places and back. SetValue only marks the layout stale;
 * EnsureLayout builds it when a paint, a query or a key first needs it, and again when the wrap
 * width changes. Mouse and key handlers work out a new caret offset and pass it through MoveCaret
 * to ShowCaret, which scrolls it into view and repaints. The scroll state is the first row and, in
 * unwrapped text, a horizontal pixel offset.
 */
#include "results/ui/ValueTextView.h"

#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <algorithm>
#include <climits>

#include "results/ui/ResultClipboard.h"

namespace {

constexpr int kMargin = 3;     // pixels left of the text
constexpr int kMinWrapChars = 16;  // rows never wrap narrower than this many characters

// Scrollbars take int, while rows and pixel widths are counted in 64 bits. Negative values become
// 0 and 3,000,000,000 becomes 1,073,741,823.
int ClampInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, 0, INT_MAX / 2)); }

// Classes of characters for word moves and double-clicks: blanks, word characters, the rest.
int CharClass(char32_t cp) {
  if (cp == ' ' || cp == '\t') return 0;
  // Every code point from 0x80 up counts as a word character, so accented letters do not split a
  // word.
  if (cp == '_' || cp >= 0x80 || (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z'))
    return 1;
  // Line ends are a class of their own: a word never runs across one, and the word moves, which
  // skip only class 0, stop at it. CR and LF share the class, so a CR LF pair is one run.
  if (cp == '\n' || cp == '\r') return 3;
  return 2;
}

}  // namespace

CValueTextView::CValueTextView(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxHSCROLL | wxBORDER_THEME) {
  // With this style the system does not erase the background before a paint, which avoids flicker;
  // OnPaint must therefore fill the whole client area itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // A fixed-pitch face: a value's characters line up as the data has them, and a row is as
  // wide as the sum of its characters.
  m_font = wxFont(wxFontInfo(parent->GetFont().GetFractionalPointSize()).Family(wxFONTFAMILY_TELETYPE));
  SetFont(m_font);
  int w = 0, h = 0;
  GetTextExtent("Xg", &w, &h, nullptr, nullptr, &m_font);
  // Never 0, because PageRows and HitTest divide by the row height.
  m_rowHeight = std::max(h, 1);
  // Characters are measured in the same font that OnPaint selects, so the places the layout
  // computes match what is drawn.
  m_widths = std::make_unique<GlyphWidths>(
      [this](char32_t cp) {
        int cw = 0, ch = 0;
        GetTextExtent(wxString(wxUniChar(static_cast<wxUint32>(cp))), &cw, &ch, nullptr, nullptr, &m_font);
        return cw;
      },
      8);
  SetInitialSize(wxSize(200, 100));

  Bind(wxEVT_PAINT, &CValueTextView::OnPaint, this);
  Bind(wxEVT_SIZE, &CValueTextView::OnSize, this);
  for (auto type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
                    wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK,
                    wxEVT_SCROLLWIN_THUMBRELEASE})
    Bind(type, &CValueTextView::OnScroll, this);
  Bind(wxEVT_MOUSEWHEEL, &CValueTextView::OnWheel, this);
  for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MOTION})
    Bind(type, &CValueTextView::OnMouse, this);
  // The capture is already gone when this arrives, so only the drag is ended and nothing is
  // released.
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_dragging = false; });
  Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
    wxPoint p = e.GetPosition();
    // A menu asked for by the keyboard has no position and opens at the top left corner; a mouse
    // position comes in screen coordinates.
    p = p == wxDefaultPosition ? wxPoint(kMargin, kMargin) : ScreenToClient(p);
    ShowContextMenu(p);
  });
  Bind(wxEVT_KEY_DOWN, &CValueTextView::OnKey, this);
  // The caret is drawn only with the focus and the selection's colours depend on it, so gaining or
  // losing it repaints the view.
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
    Refresh();
    e.Skip();
  });
  Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    Refresh();
    e.Skip();
  });
}

CValueTextView::~CValueTextView() = default;

// --- the value

void CValueTextView::SetValue(std::string text, bool wrap) {
  m_text = std::move(text);
  m_wrap = wrap;
  // Offsets and scroll places belong to the old text and would point anywhere in the new one. A
  // wanted x of -1 means that no column is remembered for vertical moves.
  m_anchor = m_caret = 0;
  m_firstRow = 0;
  m_scrollX = 0;
  m_wantedX = -1;
  // Laid out when first drawn, at the size the view is shown with.
  m_stale = true;
  Refresh();
}

void CValueTextView::ReleaseValue() {
  // Assigning a new string, unlike clear(), normally gives the memory of a large value back. The
  // stale mark makes the next use lay out the empty text.
  m_text = std::string();
  m_layout = ValueTextLayout();
  m_anchor = m_caret = 0;
  m_firstRow = 0;
  m_stale = true;
}

// The width rows wrap at. A client area 300 pixels wide gives 300 - 6 - 1 = 293; one of 100 pixels
// with characters 8 wide gives the minimum, 16 * 8 = 128, so a very narrow view cuts rows off at
// its edge.
int CValueTextView::TextWidth() const {
  return std::max(GetClientSize().x - 2 * kMargin - 1, kMinWrapChars * std::max(GetCharWidth(), 1));
}

// Must run before the layout is read. Unwrapped text has the width 0 at any window size, so
// resizing such a view never lays it out again.
void CValueTextView::EnsureLayout() {
  const int width = m_wrap ? TextWidth() : 0;
  if (!m_stale && width == m_layoutWidth) return;
  // The row at the top stays at the top when the rows change.
  const std::size_t top = m_stale || m_layout.RowCount() == 0 ? 0 : m_layout.RowStart(std::min(m_firstRow, m_layout.RowCount() - 1));
  m_layout.Build(m_text, *m_widths, width);
  // Both are set before UpdateScrollbars: showing or hiding a scrollbar can change the client size
  // and bring OnSize, which calls this method again.
  m_layoutWidth = width;
  m_stale = false;
  // The top is kept as a text offset because row numbers change with the width. If row 10 began at
  // offset 400 and the wider layout has that offset in row 5, row 5 becomes the first.
  m_firstRow = m_layout.RowOf(top);
  if (m_wrap) m_scrollX = 0;
  UpdateScrollbars();
}

// --- what is shown

std::size_t CValueTextView::RowCount() {
  EnsureLayout();
  return m_layout.RowCount();
}

// The row's bytes without its line end; empty for a row past the last.
std::string CValueTextView::RowText(std::size_t row) {
  EnsureLayout();
  if (row >= m_layout.RowCount()) return {};
  return m_text.substr(m_layout.RowStart(row), m_layout.RowEnd(row) - m_layout.RowStart(row));
}

std::size_t CValueTextView::FirstVisibleRow() {
  EnsureLayout();
  return m_firstRow;
}

// Whole rows only, and at least one: a height of 105 with rows of 20 gives 5, though OnPaint also
// draws the part of a sixth.
std::size_t CValueTextView::PageRows() const {
  return static_cast<std::size_t>(std::max(1, GetClientSize().y / m_rowHeight));
}

std::int64_t CValueTextView::RowWidth(std::size_t row) {
  EnsureLayout();
  if (row >= m_layout.RowCount()) return 0;
  return m_layout.XOf(row, m_layout.RowEnd(row), *m_widths);
}

std::int64_t CValueTextView::WidestRow() {
  EnsureLayout();
  return m_layout.MaxWidth();
}

// 0 when the text is not wrapped.
int CValueTextView::WrapWidth() {
  EnsureLayout();
  return m_layoutWidth;
}

// --- selection

void CValueTextView::SetSelection(std::size_t from, std::size_t to) {
  // Offsets past the end are cut to the text's size. `from` may be greater than `to`: the caret
  // then stands at the start of the selection, and GetSelection puts the two in order.
  m_anchor = std::min(from, m_text.size());
  m_caret = std::min(to, m_text.size());
  m_wantedX = -1;
  ShowCaret();
}

std::pair<std::size_t, std::size_t> CValueTextView::GetSelection() const {
  return {std::min(m_anchor, m_caret), std::max(m_anchor, m_caret)};
}

std::string CValueTextView::SelectedText() const {
  const auto [from, to] = GetSelection();
  return m_text.substr(from, to - from);
}

void CValueTextView::SelectAll() {
  m_anchor = 0;
  m_caret = m_text.size();
  // Only a repaint, not ShowCaret: selecting everything leaves the view where it is instead of
  // jumping to the end.
  Refresh();
}

void CValueTextView::Copy() {
  const auto [from, to] = GetSelection();
  // With nothing selected the clipboard keeps what it has.
  if (from < to) PutResultsOnClipboard(SelectedText());
}

// --- scrolling

void CValueTextView::UpdateScrollbars() {
  const std::size_t rows = m_layout.RowCount();
  const std::size_t page = PageRows();
  // The last page stays full: 100 rows with 30 to a page allow row 70 as the highest first row.
  // After a resize or a new layout the first row is pulled back to that.
  const std::size_t lastTop = rows > page ? rows - page : 0;
  m_firstRow = std::min(m_firstRow, lastTop);
  SetScrollbar(wxVERTICAL, ClampInt(static_cast<std::int64_t>(m_firstRow)), ClampInt(static_cast<std::int64_t>(page)),
               ClampInt(static_cast<std::int64_t>(rows)));
  if (m_wrap) {
    m_scrollX = 0;
    // A range of 0 hides the bar; wrapped text has nothing to scroll sideways.
    SetScrollbar(wxHORIZONTAL, 0, 0, 0);
  } else {
    const int view = std::max(GetClientSize().x, 1);
    // The widest row, both margins and two spare pixels. ScrollToX uses the same sum, and the two
    // must stay alike or the thumb and the text would reach different ends.
    const std::int64_t range = m_layout.MaxWidth() + 2 * kMargin + 2;
    m_scrollX = std::clamp<std::int64_t>(m_scrollX, 0, std::max<std::int64_t>(range - view, 0));
    SetScrollbar(wxHORIZONTAL, ClampInt(m_scrollX), view, ClampInt(range));
  }
}

void CValueTextView::ScrollToRow(std::int64_t row) {
  EnsureLayout();
  const std::int64_t rows = static_cast<std::int64_t>(m_layout.RowCount());
  const std::int64_t page = static_cast<std::int64_t>(PageRows());
  // Any row number may be passed; callers rely on the clamp. With 100 rows and 30 to a page, -5
  // gives 0 and 999 gives 70.
  m_firstRow = static_cast<std::size_t>(std::clamp<std::int64_t>(row, 0, std::max<std::int64_t>(rows - page, 0)));
  SetScrollPos(wxVERTICAL, ClampInt(static_cast<std::int64_t>(m_firstRow)));
  Refresh();
}

void CValueTextView::ScrollToX(std::int64_t x) {
  if (m_wrap) return;
  const std::int64_t range = m_layout.MaxWidth() + 2 * kMargin + 2;
  m_scrollX = std::clamp<std::int64_t>(x, 0, std::max<std::int64_t>(range - GetClientSize().x, 0));
  SetScrollPos(wxHORIZONTAL, ClampInt(m_scrollX));
  Refresh();
}

void CValueTextView::ShowCaret() {
  EnsureLayout();
  const std::size_t row = m_layout.RowOf(m_caret);
  const std::size_t page = PageRows();
  // Scrolls no further than needed: a row above the view becomes the first, a row below it the
  // last whole one. With 30 rows to a page, row 45 makes row 16 the first.
  if (row < m_firstRow)
    ScrollToRow(static_cast<std::int64_t>(row));
  else if (row >= m_firstRow + page)
    ScrollToRow(static_cast<std::int64_t>(row - page + 1));
  if (!m_wrap) {
    const std::int64_t x = m_layout.XOf(row, m_caret, *m_widths);
    const int view = GetClientSize().x - 2 * kMargin;
    // Sideways the caret lands well inside the view, so that typing along with the arrow keys does
    // not scroll at each step. In a view of 600, a caret at 1000 that is out to the right scrolls
    // to 1000 - 400 = 600; one at 500 that is out to the left scrolls to 500 - 200 = 300.
    if (x < m_scrollX)
      ScrollToX(x - view / 3);
    else if (x > m_scrollX + view - 2)
      ScrollToX(x - view * 2 / 3);
  }
  Refresh();
}

void CValueTextView::OnScroll(wxScrollWinEvent& event) {
  const bool vertical = event.GetOrientation() == wxVERTICAL;
  // Vertical positions count rows, horizontal ones pixels; a sideways line step is four
  // characters.
  const std::int64_t line = vertical ? 1 : 4 * std::max(GetCharWidth(), 1);
  // A page step keeps one row (or one sideways step) of the previous page in view.
  const std::int64_t page = vertical ? std::max<std::int64_t>(static_cast<std::int64_t>(PageRows()) - 1, 1)
                                     : std::max<std::int64_t>(GetClientSize().x - line, 1);
  std::int64_t pos = vertical ? static_cast<std::int64_t>(m_firstRow) : m_scrollX;
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_SCROLLWIN_TOP)
    pos = 0;
  else if (type == wxEVT_SCROLLWIN_BOTTOM)
    pos = INT64_MAX / 2;
  else if (type == wxEVT_SCROLLWIN_LINEUP)
    pos -= line;
  else if (type == wxEVT_SCROLLWIN_LINEDOWN)
    pos += line;
  else if (type == wxEVT_SCROLLWIN_PAGEUP)
    pos -= page;
  else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
    pos += page;
  else
    pos = event.GetPosition();
  // The position may be out of range here, as for a jump to the bottom; both methods clamp it.
  if (vertical)
    ScrollToRow(pos);
  else
    ScrollToX(pos);
}

void CValueTextView::OnWheel(wxMouseEvent& event) {
  // The delta is the divisor below.
  if (event.GetWheelDelta() == 0) return;
  const int notches = event.GetWheelRotation() / event.GetWheelDelta();
  // The signs differ because a horizontal wheel counts positive to the right, while turning a
  // vertical wheel away from the user is positive and means up, or left with Shift.
  if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL || event.ShiftDown())
    ScrollToX(m_scrollX + (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL ? 1 : -1) * notches * 4 * GetCharWidth());
  else
    ScrollToRow(static_cast<std::int64_t>(m_firstRow) - notches * std::max(event.GetLinesPerAction(), 1));
}

void CValueTextView::OnSize(wxSizeEvent& event) {
  event.Skip();
  // A hidden view is not laid out at a size it may never be shown with; the first paint does it.
  if (!IsShownOnScreen() || GetClientSize().x <= 0) return;
  EnsureLayout();
  // Needed even when the layout was kept: a change of height alters the rows in a page and the
  // highest first row.
  UpdateScrollbars();
  Refresh();
}

// --- drawing

void CValueTextView::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  EnsureLayout();
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
  dc.Clear();
  dc.SetFont(m_font);
  const wxColour fg = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  // Without the focus the selection stays, in the colours of an inactive one.
  const bool focused = HasFocus();
  const wxColour selBg = wxSystemSettings::GetColour(focused ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNFACE);
  const wxColour selFg = focused ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT) : fg;
  const int height = GetClientSize().y;
  for (std::size_t row = m_firstRow, y = 0; row < m_layout.RowCount() && static_cast<int>(y) < height;
       ++row, y += static_cast<std::size_t>(m_rowHeight))
    DrawRow(dc, row, static_cast<int>(y), fg, selBg, selFg);
  if (HasFocus()) {
    const std::size_t row = m_layout.RowOf(m_caret);
    // One row more than a page, since the partly visible row at the bottom is drawn and can hold
    // the caret.
    if (row >= m_firstRow && row < m_firstRow + PageRows() + 1) {
      const std::int64_t x = kMargin + m_layout.XOf(row, m_caret, *m_widths) - m_scrollX;
      const int y = static_cast<int>(row - m_firstRow) * m_rowHeight;
      if (x >= 0 && x < GetClientSize().x) {
        dc.SetPen(wxPen(fg));
        dc.DrawLine(static_cast<int>(x), y, static_cast<int>(x), y + m_rowHeight);
      }
    }
  }
}

// Draws the row's visible text in the normal colour, then fills the selected part and draws the
// same text again over it, clipped to that box. A selection edge therefore never shifts a
// character.
void CValueTextView::DrawRow(wxDC& dc, std::size_t row, int y, const wxColour& fg, const wxColour& selBg,
                             const wxColour& selFg) {
  const std::size_t start = m_layout.RowStart(row);
  const std::size_t end = m_layout.RowEnd(row);
  const int width = GetClientSize().x;
  // Only the characters in view are drawn: in a row of millions of characters that is a few
  // hundred. Runs between tabs are drawn at the places the layout gives them.
  const auto [first, firstX] = m_layout.CharAt(row, std::max<std::int64_t>(m_scrollX - kMargin, 0), *m_widths);
  auto drawRuns = [&](const wxColour& colour) {
    dc.SetTextForeground(colour);
    wxString run;
    std::int64_t runX = firstX, x = firstX;
    auto flush = [&] {
      if (!run.empty()) dc.DrawText(run, static_cast<int>(kMargin + runX - m_scrollX), y);
      run.clear();
    };
    for (std::size_t at = first; at < end && kMargin + x - m_scrollX < width;) {
      char32_t cp;
      const std::size_t n = ValueTextLayout::Decode(m_text, at, cp);
      const int w = m_widths->Advance(cp, x);
      // A tab draws nothing but ends the run, so the text after it starts at its own x. In "ab",
      // tab, "cd" two strings are drawn, the second where the tab's advance ends.
      if (cp == '\t') {
        flush();
      } else {
        if (run.empty()) runX = x;
        // Only the drawing goes through Shown; copying takes the value's own bytes.
        run += wxUniChar(static_cast<wxUint32>(GlyphWidths::Shown(cp)));
      }
      x += w;
      at += n;
    }
    flush();
  };
  drawRuns(fg);

  // The selected part: its background, and its characters again in the selection's colour. A
  // selected line end shows as a blank's width after the row.
  const auto [from, to] = GetSelection();
  // A row that ends by wrapping ends exactly where the next begins; bytes between the two are a
  // line end. For "abc" and CR LF at offset 0 the row ends at 3 and the next starts at 5, so a
  // selection from 3 to 5 marks only the line end.
  const bool lineEnd = row + 1 < m_layout.RowCount() && end < m_layout.RowStart(row + 1);
  const std::size_t s0 = std::max(from, start), s1 = std::min(to, end);
  const bool endSelected = lineEnd && from <= end && to > end;
  if (s0 >= s1 && !endSelected) return;
  std::int64_t x0 = m_layout.XOf(row, s0, *m_widths), x1 = s0 < s1 ? m_layout.XOf(row, s1, *m_widths) : x0;
  if (endSelected) x1 += std::max(GetCharWidth(), 1);
  // Cut to the view while still in 64 bits: in a very long row the places may not fit the int
  // coordinates of the rectangle.
  const std::int64_t left = std::max<std::int64_t>(kMargin + x0 - m_scrollX, 0);
  const std::int64_t right = std::min<std::int64_t>(kMargin + x1 - m_scrollX, width);
  if (left >= right) return;
  const wxRect box(static_cast<int>(left), y, static_cast<int>(right - left), m_rowHeight);
  dc.SetBrush(wxBrush(selBg));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(box);
  wxDCClipper clip(dc, box);
  drawRuns(selFg);
}

// --- mouse and keys

std::size_t CValueTextView::HitTest(const wxPoint& point) {
  EnsureLayout();
  if (m_layout.RowCount() == 0) return 0;
  // Rounds down for points above the view too. With rows of 20 pixels, y = -1 and y = -20 both
  // give the row before the first; plain division would give the first row for -1, and a drag just
  // above the view would not scroll it.
  const std::int64_t rowIndex =
      static_cast<std::int64_t>(m_firstRow) + (point.y >= 0 ? point.y / m_rowHeight : -1 - (-point.y - 1) / m_rowHeight);
  const std::size_t row = static_cast<std::size_t>(
      std::clamp<std::int64_t>(rowIndex, 0, static_cast<std::int64_t>(m_layout.RowCount()) - 1));
  const std::int64_t x = std::max<std::int64_t>(point.x - kMargin + m_scrollX, 0);
  auto [at, atX] = m_layout.CharAt(row, x, *m_widths);
  if (at < m_layout.RowEnd(row)) {
    char32_t cp;
    const std::size_t n = ValueTextLayout::Decode(m_text, at, cp);
    // A point past the middle of a character means the place after it: in a character 8 wide, 4
    // pixels in stays before it and 5 goes after.
    if (x - atX > m_widths->Advance(cp, atX) / 2) at += n;
  }
  return at;
}

// Without `extend` the anchor follows and the selection collapses; with it the anchor stays and
// the selection grows or shrinks. The wanted x is left alone, so callers that move sideways clear
// it first.
void CValueTextView::MoveCaret(std::size_t to, bool extend) {
  m_caret = std::min(to, m_text.size());
  if (!extend) m_anchor = m_caret;
  ShowCaret();
}

void CValueTextView::MoveRows(std::int64_t rows, bool extend) {
  EnsureLayout();
  const std::size_t row = m_layout.RowOf(m_caret);
  // The x is taken at the first vertical move and kept for the following ones: from x 200 through
  // a row only 50 wide, the caret is back at 200 in the next long row.
  if (m_wantedX < 0) m_wantedX = m_layout.XOf(row, m_caret, *m_widths);
  const std::int64_t target =
      std::clamp<std::int64_t>(static_cast<std::int64_t>(row) + rows, 0, static_cast<std::int64_t>(m_layout.RowCount()) - 1);
  const std::int64_t wanted = m_wantedX;
  MoveCaret(m_layout.CharAt(static_cast<std::size_t>(target), wanted, *m_widths).first, extend);
  m_wantedX = wanted;
}

// The run of characters of one class around an offset, as start and end. In "foo = bar" offset 1
// gives 0 to 3 and offset 4, the sign, gives 4 to 5.
std::pair<std::size_t, std::size_t> CValueTextView::WordAround(std::size_t offset) const {
  // Also keeps size() - 1 below from wrapping round.
  if (m_text.empty()) return {0, 0};
  offset = std::min(offset, m_text.size() - 1);
  char32_t cp;
  ValueTextLayout::Decode(m_text, offset, cp);
  const int kind = CharClass(cp);
  std::size_t from = offset, to = offset;
  while (from > 0) {
    const std::size_t p = ValueTextLayout::Previous(m_text, from);
    ValueTextLayout::Decode(m_text, p, cp);
    if (CharClass(cp) != kind) break;
    from = p;
  }
  while (to < m_text.size()) {
    const std::size_t n = ValueTextLayout::Decode(m_text, to, cp);
    if (CharClass(cp) != kind) break;
    to += n;
  }
  return {from, to};
}

// In "foo bar" followed by two blanks, the end at 9 first moves back to 7, and the word before it
// starts at 4.
std::size_t CValueTextView::WordLeft(std::size_t offset) const {
  char32_t cp;
  // Back over blanks, then over the word (or run of signs) before them.
  while (offset > 0) {
    const std::size_t p = ValueTextLayout::Previous(m_text, offset);
    ValueTextLayout::Decode(m_text, p, cp);
    if (CharClass(cp) != 0) break;
    offset = p;
  }
  if (offset == 0) return 0;
  return WordAround(ValueTextLayout::Previous(m_text, offset)).first;
}

// In "foo", two blanks, "bar" offset 0 goes to 3 and then over the blanks to 5. From a blank, the
// run passed first is the blanks themselves.
std::size_t CValueTextView::WordRight(std::size_t offset) const {
  if (offset >= m_text.size()) return m_text.size();
  // Over the word (or run of signs) here, then over the blanks after it.
  std::size_t at = WordAround(offset).second;
  char32_t cp;
  while (at < m_text.size()) {
    const std::size_t n = ValueTextLayout::Decode(m_text, at, cp);
    if (CharClass(cp) != 0) break;
    at += n;
  }
  return at;
}

void CValueTextView::OnMouse(wxMouseEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_LEFT_DOWN) {
    SetFocus();
    m_wantedX = -1;
    MoveCaret(HitTest(event.GetPosition()), event.ShiftDown());
    m_dragging = true;
    // With the capture, moves outside the window still arrive, so a drag can go on past its edge
    // and scroll.
    if (!HasCapture()) CaptureMouse();
  } else if (type == wxEVT_LEFT_DCLICK) {
    const auto [from, to] = WordAround(HitTest(event.GetPosition()));
    // The anchor is set first, because MoveCaret with `extend` leaves it and so selects the word
    // from its start to its end.
    m_anchor = from;
    MoveCaret(to, true);
  } else if (type == wxEVT_MOTION && m_dragging && event.LeftIsDown()) {
    MoveCaret(HitTest(event.GetPosition()), true);
  } else if (type == wxEVT_LEFT_UP) {
    m_dragging = false;
    if (HasCapture()) ReleaseMouse();
  }
  event.Skip(type == wxEVT_LEFT_DOWN);
}

void CValueTextView::OnKey(wxKeyEvent& event) {
  const bool shift = event.ShiftDown();
  const bool ctrl = event.ControlDown();
  EnsureLayout();
  const std::size_t row = m_layout.RowCount() > 0 ? m_layout.RowOf(m_caret) : 0;
  const auto [from, to] = GetSelection();
  switch (event.GetKeyCode()) {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
      m_wantedX = -1;
      // A plain arrow key first collapses a selection to the side it points to: with 3 to 8
      // selected, Left goes to 3 and Right to 8, without a further step.
      if (!shift && !ctrl && from < to)
        MoveCaret(from, false);
      else
        MoveCaret(ctrl ? WordLeft(m_caret) : ValueTextLayout::Previous(m_text, m_caret), shift);
      return;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT: {
      m_wantedX = -1;
      if (!shift && !ctrl && from < to) {
        MoveCaret(to, false);
      } else if (ctrl) {
        MoveCaret(WordRight(m_caret), shift);
      } else if (m_caret < m_text.size()) {
        char32_t cp;
        std::size_t n = ValueTextLayout::Decode(m_text, m_caret, cp);
        // Over a CR LF line end at once.
        if (cp == '\r' && m_caret + 1 < m_text.size() && m_text[m_caret + 1] == '\n') n = 2;
        MoveCaret(m_caret + n, shift);
      }
      return;
    }
    case WXK_UP:
    case WXK_NUMPAD_UP:
      MoveRows(-1, shift);
      return;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
      MoveRows(1, shift);
      return;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
      MoveRows(-static_cast<std::int64_t>(PageRows()), shift);
      return;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
      MoveRows(static_cast<std::int64_t>(PageRows()), shift);
      return;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
      m_wantedX = -1;
      // Home and End work on the shown row, which in wrapped text may be just part of a line; with
      // Ctrl they go to the ends of the text.
      MoveCaret(ctrl || m_layout.RowCount() == 0 ? 0 : m_layout.RowStart(row), shift);
      return;
    case WXK_END:
    case WXK_NUMPAD_END:
      m_wantedX = -1;
      MoveCaret(ctrl || m_layout.RowCount() == 0 ? m_text.size() : m_layout.RowEnd(row), shift);
      return;
    case WXK_INSERT:
      if (ctrl) {
        Copy();
        return;
      }
      break;
    case 'A':
      if (ctrl && !shift) {
        SelectAll();
        return;
      }
      break;
    case 'C':
      if (ctrl && !shift) {
        Copy();
        return;
      }
      break;
    default:
      break;
  }
  // Keys not used here go on to the default handling.
  event.Skip();
}

void CValueTextView::ShowContextMenu(const wxPoint& point) {
  wxMenu menu;
  menu.Append(wxID_UNDO, "&Undo");
  menu.AppendSeparator();
  menu.Append(wxID_CUT, "Cu&t");
  menu.Append(wxID_COPY, "&Copy");
  menu.Append(wxID_PASTE, "&Paste");
  menu.Append(wxID_DELETE, "&Delete");
  menu.AppendSeparator();
  menu.Append(wxID_SELECTALL, "Select &All");
  // A read-only box: nothing to undo, cut, paste or delete.
  for (int id : {wxID_UNDO, wxID_CUT, wxID_PASTE, wxID_DELETE}) menu.Enable(id, false);
  const auto [from, to] = GetSelection();
  menu.Enable(wxID_COPY, from < to);
  menu.Enable(wxID_SELECTALL, !m_text.empty());
  // Returns the chosen id directly instead of sending a menu command, so no handler is bound for
  // the items; closing the menu without a choice matches neither branch.
  const int chosen = GetPopupMenuSelectionFromUser(menu, point);
  if (chosen == wxID_COPY)
    Copy();
  else if (chosen == wxID_SELECTALL)
    SelectAll();
}
