#pragma once
// "Find in Grid": the text to look for in a result grid (with its history), whether the whole
// cell must match, whether case matters, and whether the search walks by rows or by columns.
// Its options are kept in "Options\Results\Grid\Find"; its own default walk is by columns.
#include <wx/dialog.h>

#include <string>

class wxButton;
class wxCheckBox;
class wxComboBox;
class wxRadioButton;

class CEditGridFindDlg : public wxDialog {
 public:
  // `initial`: the text proposed (the current cell's text); empty proposes the newest history
  // entry.
  CEditGridFindDlg(wxWindow* parent, const std::string& initial);

  // The confirmed choices (read after wxID_OK).
  std::string m_strFind;
  bool m_bWholeCell = false;
  bool m_bMatchCase = false;
  bool m_bByRows = false;

  wxComboBox* m_findCtrl = nullptr;
  wxCheckBox* m_matchCaseCtrl = nullptr;
  wxCheckBox* m_wholeCellCtrl = nullptr;
  wxRadioButton* m_rowsCtrl = nullptr;
  wxRadioButton* m_colsCtrl = nullptr;
  wxButton* m_findNext = nullptr;

 private:
  void OnTextChange();
  void OnFindNext();
};
