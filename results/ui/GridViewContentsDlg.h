#pragma once
// View Contents: the whole value of a grid cell (also a long value the grid shows shortened),
// with Next and Previous through the rows of its column and a word-wrap choice that is kept.
// The value shows in a view that draws only what is on screen, so a value of many megabytes
// opens at once; text that is not valid UTF-8 shows each undecodable byte as U+FFFD.
#include <wx/dialog.h>

class CMSHFlexGrid;
class CValueTextView;
class wxButton;
class wxCheckBox;

class CGridViewContentsDlg : public wxDialog {
 public:
  // The grid's current cell is shown.
  CGridViewContentsDlg(wxWindow* parent, CMSHFlexGrid* grid);
  ~CGridViewContentsDlg() override;

  void OnNext();
  void OnPrevious();
  void OnWrap();

  // --- what is shown (tests read it)
  long m_nRow = 1;
  long m_nCol = 1;
  bool m_bWrap = false;
  // The value, its rows wrapped to the box or not (with a horizontal scroll bar then).
  CValueTextView* m_value = nullptr;
  wxButton* m_next = nullptr;
  wxButton* m_previous = nullptr;
  wxCheckBox* m_wrapBox = nullptr;
  // The box that shows the value.
  CValueTextView* ShownBox() const { return m_value; }

 private:
  void ShowCell();
  void UpdateButtons();
  CMSHFlexGrid* m_grid;
};
