/*
 * Shows the full text of one grid cell and steps through the rows of its column. The position
 * starts at the grid's current cell; OnNext and OnPrevious change the row, then ShowCell loads the
 * text and UpdateButtons takes the grid along and enables the buttons. The column does not change
 * while stepping, so the title is set once. The wrap choice is read on opening and written back by
 * the destructor. The grid is used through a plain pointer and must outlive the stepping.
 */
#include "results/ui/GridViewContentsDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <malloc.h>

#include "platform/text/Utf8.h"
#include "platform/text/ui/WxText.h"
#include "results/ResultViewRules.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ValueTextView.h"

CGridViewContentsDlg::CGridViewContentsDlg(wxWindow* parent, CMSHFlexGrid* grid)
    : wxDialog(parent, wxID_ANY, "View Contents", wxDefaultPosition, wxSize(560, 420),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_grid(grid) {
  // Row 0 is the header and column 0 the row numbers, so a current cell at 0, 0 opens as 1, 1.
  m_nRow = std::max<long>(1, grid->GetCurrentRow());
  m_nCol = std::max<long>(1, grid->GetCurrentCol());
  const std::string name = ColumnNameWithoutMark(grid->Store()->HeaderName(static_cast<int>(m_nCol)));
  SetTitle(WxFromUtf8(name) + " - View Contents");
  m_bWrap = ReadViewContentsWrap();

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY, "&Field value:"), 0, wxLEFT | wxRIGHT | wxTOP, 10);
  m_value = new CValueTextView(this);
  top->Add(m_value, 1, wxEXPAND | wxALL, 10);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  m_next = new wxButton(this, wxID_ANY, "&Next");
  m_previous = new wxButton(this, wxID_ANY, "&Previous");
  m_wrapBox = new wxCheckBox(this, wxID_ANY, "&Word wrap");
  m_wrapBox->SetValue(m_bWrap);
  buttons->Add(m_next, 0, wxRIGHT, 6);
  buttons->Add(m_previous, 0, wxRIGHT, 12);
  buttons->Add(m_wrapBox, 0, wxALIGN_CENTER_VERTICAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, wxID_CANCEL, "Close"), 0);
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  top->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 6);
  SetSizer(top);
  SetEscapeId(wxID_CANCEL);

  m_next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNext(); });
  m_previous->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPrevious(); });
  m_wrapBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnWrap(); });
  ShowCell();
  UpdateButtons();
}

CGridViewContentsDlg::~CGridViewContentsDlg() {
  // An exception leaving a destructor would end the program, so a failed write just loses the wrap
  // choice.
  try {
    WriteViewContentsWrap(m_bWrap);
  } catch (...) {
  }
  // A value may be many megabytes, and its rows many small blocks: they go now, and the memory
  // they leave free in the heap goes back to the system.
  m_value->ReleaseValue();
  malloc_trim(0);
}

// OnWrap comes here too, so a change of wrapping fetches the text again and sets it with the new
// choice.
void CGridViewContentsDlg::ShowCell() {
  // The whole value: a long value shows a reference in the grid, never here.
  m_value->SetValue(kv::ToValidUtf8(m_grid->FullText(m_nRow, static_cast<int>(m_nCol))), m_bWrap);
  Layout();
}

void CGridViewContentsDlg::UpdateButtons() {
  // The grid scrolls only when the row is out of view, so it does not jump at each step.
  if (!m_grid->IsRowVisible(m_nRow)) m_grid->SetFirstVisibleRow(m_nRow);
  m_grid->SetCurrentRow(m_nRow);
  // The count includes the header: with a count of 5 the last row is 4, and 4 + 1 < 5 fails there.
  const bool next = m_nRow + 1 < m_grid->GetRowCount();
  const bool previous = m_nRow > 1;
  m_next->Enable(next);
  m_previous->Enable(previous);
  // A button that has just been disabled cannot keep the focus, so it goes to the one that still
  // works; with a single row neither gets it.
  if (!next && previous) m_previous->SetFocus();
  if (!previous && next) m_next->SetFocus();
}

void CGridViewContentsDlg::OnNext() {
  // Checked here as well, because the method is public and can be called without the button.
  if (m_nRow + 1 >= m_grid->GetRowCount()) return;
  ++m_nRow;
  ShowCell();
  UpdateButtons();
}

void CGridViewContentsDlg::OnPrevious() {
  if (m_nRow <= 1) return;
  --m_nRow;
  ShowCell();
  UpdateButtons();
}

void CGridViewContentsDlg::OnWrap() {
  m_bWrap = m_wrapBox->GetValue();
  ShowCell();
}
