/*
 * Gives the general grid control the look of a result grid and the units its callers use.
 * ApplyCreationSettings sets colours, font, starting rows and column alignment in one batch.
 * Widths and heights come and go in twips and are converted with the resolution of the screen,
 * while MeasuredCharWidths reports text widths in pixels and keeps the last measure until the cell
 * font changes.
 */
#include "results/ui/MSHFlexGrid.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

#include "platform/text/ui/WxText.h"

namespace {
// 1440 twips make an inch: 96 pixels per inch give 15, 144 give 10. An unknown resolution counts
// as 15, and the result is at least 1 because SetColWidth divides by it.
int TwipsPerPixel(int ppi) { return ppi > 0 ? std::max(1440 / ppi, 1) : 15; }
}  // namespace

CMSHFlexGrid::CMSHFlexGrid(wxWindow* parent, std::shared_ptr<GridStore> store, const wxRect& rect,
                           wxWindowID id)
    : GridCtrl(parent, id, std::move(store), rect.GetPosition(), rect.GetSize()) {}

void CMSHFlexGrid::ApplyCreationSettings(const GridFontSetting& font,
                                         const std::string& defaultFace, double defaultPoints) {
  BeginBatch();
  const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  SetBackColor(window);
  SetSecondBackColor(window);
  SetGridLineColour(wxColour(0xC0, 0xC0, 0xC0));
  SetCellHighlightPenWidth(1);
  SetCellHighlightROPenWidth(1);

  wxFont f = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  if (font.sizeCy != 0) {
    f = FontFromSetting(font, f);
  } else if (!defaultFace.empty()) {
    f.SetFaceName(wxString::FromUTF8(defaultFace));
    // The default size counts by its whole part: 9.75 sets 9 points, while 0.5 leaves the system
    // font's size.
    if (std::trunc(defaultPoints) != 0) f.SetPointSize(static_cast<int>(defaultPoints));
  }
  SetGridFont(f);

  // Shape: the header row and the row-number column fixed, 2 rows to begin with.
  SetRowCount(2);
  // The row-number column is not among the attribute columns, so grid column c is attribute column
  // c - 1; with 4 columns, attributes 0 to 2 are set.
  for (int c = 1; c < ColCount(); ++c) {
    wxGridCellAttr* attr = new wxGridCellAttr;
    attr->SetAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    attr->SetOverflow(false);
    SetColAttr(c - 1, attr);
  }
  EndBatch();
}

CharWidths CMSHFlexGrid::MeasuredCharWidths() {
  const wxFont font = GetDefaultCellFont();
  if (m_measuredFont.IsOk() && font == m_measuredFont) return m_charWidths;
  wxClientDC dc(GetGridWindow());
  dc.SetFont(font);
  CharWidths& widths = m_charWidths;
  // A run of one character measures its advance to a sixteenth of a pixel.
  constexpr int kRun = 16;
  // The stored widths are those of the whole run, to be divided by the scale: 116 with scale 16
  // means 7.25 pixels a character.
  widths.scale = kRun;
  for (int c = 32; c < 128; ++c)
    widths.ascii[static_cast<std::size_t>(c)] = dc.GetTextExtent(wxString(static_cast<wxChar>(c), kRun)).x;
  widths.other = dc.GetTextExtent(wxString(wxUniChar(0xD6), kRun)).x;
  // The cell draws its text one pixel in from each side, left of the grid line; a header
  // label two pixels in.
  widths.padding = 6;
  m_measuredFont = font;
  return widths;
}

wxFont CMSHFlexGrid::FontFromSetting(const GridFontSetting& font, wxFont f) {
  if (!font.faceName.empty()) f.SetFaceName(wxString::FromUTF8(font.faceName));
  // A size of 97500 gives 9.75 points.
  if (font.sizeCy != 0) f.SetFractionalPointSize(static_cast<double>(font.sizeCy) / 10000.0);
  // Bold raises the weight to at least 700: 400 becomes 700 and 900 stays. Without bold, a weight
  // of 0 becomes 1, the lowest that wxFont takes.
  f.SetNumericWeight(font.bold ? std::max(font.weight, 700) : std::max(font.weight, 1));
  f.SetStyle(font.italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
  f.SetUnderlined(font.underline);
  return f;
}

void CMSHFlexGrid::SetBackColor(const wxColour& colour) { SetDefaultCellBackgroundColour(colour); }

void CMSHFlexGrid::SetSecondBackColor(const wxColour& colour) {
  // The area past the last row and column.
  if (GetGridWindow()) GetGridWindow()->SetBackgroundColour(colour);
}

void CMSHFlexGrid::SetColWidth(long col, long twips) {
  const int tpp = TwipsPerPixelX();
  // Rounds up to whole pixels: at 15 twips a pixel, 100 twips become 7 pixels, which GetColWidth
  // reports as 105. Negative widths become 0.
  SetColWidthPx(static_cast<int>(col), static_cast<int>((std::max(twips, 0L) + tpp - 1) / tpp));
}

wxString CMSHFlexGrid::GetCellText(long row, long col) const {
  return WxFromUtf8(CellText(row, static_cast<int>(col)));
}

void CMSHFlexGrid::RefreshControl() {
  ForceRefresh();
  Update();
}

int CMSHFlexGrid::TwipsPerPixelX() const {
  // wxClientDC wants a window it may change; here it is used just to read the resolution.
  wxClientDC dc(const_cast<CMSHFlexGrid*>(this));
  return TwipsPerPixel(dc.GetPPI().x);
}

int CMSHFlexGrid::TwipsPerPixelY() const {
  wxClientDC dc(const_cast<CMSHFlexGrid*>(this));
  return TwipsPerPixel(dc.GetPPI().y);
}
