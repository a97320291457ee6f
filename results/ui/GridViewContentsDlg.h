#pragma once
// View Contents: the whole value of a grid cell (also a long value the grid shows shortened),
// with Next and Previous through the rows of its column and a word-wrap choice that is kept.
#include <wx/dialog.h>

class CMSHFlexGrid;
class wxButton;
class wxCheckBox;
class wxTextCtrl;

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
  wxTextCtrl* m_plain = nullptr;     // without wrapping
  wxTextCtrl* m_wrapping = nullptr;  // wrapped
  wxButton* m_next = nullptr;
  wxButton* m_previous = nullptr;
  wxCheckBox* m_wrapBox = nullptr;
  // The text box that is shown.
  wxTextCtrl* ShownBox() const { return m_bWrap ? m_wrapping : m_plain; }

 private:
  void ShowCell();
  void UpdateButtons();
  CMSHFlexGrid* m_grid;
};
