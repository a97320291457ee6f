#pragma once
// The Go To dialogs. "Go To" is the program's one modeless dialog that moves the active query
// window to a line of its SQL editor or result text, or to a row of the result grid shown;
// with an empty field its buttons step to the next or previous line. "Go To Grid" asks, modally,
// which result grid of a window to show.
#include <wx/dialog.h>

#include <string>

class CChildFrame;
class CMSHFlexGrid;
class wxAuiMDIParentFrame;
class wxButton;
class wxStyledTextCtrl;
class wxTextCtrl;

class CGoToLineDlg : public wxDialog {
 public:
  // The window is made at once, hidden, with the main frame as parent.
  explicit CGoToLineDlg(wxAuiMDIParentFrame* mainFrame);

  // Centred over the main frame, shown and active (the main frame's Go to Line command).
  void ShowActive();

  void OnGoTo();
  void OnPrevious();
  void OnLineChange();

  wxTextCtrl* LineField() const { return m_edit; }
  wxButton* GoToButton() const { return m_goTo; }
  wxButton* PreviousButton() const { return m_previous; }

  bool m_bPrevious = false;
  bool m_bNext = false;

 private:
  // What the dialog acts on: the active query window's editor, result text or shown grid.
  struct Target {
    CChildFrame* frame = nullptr;
    wxStyledTextCtrl* text = nullptr;
    CMSHFlexGrid* grid = nullptr;
  };
  Target FindTarget() const;
  void OnActivate(wxActivateEvent& event);
  // The field shows where the target stands; the controls are enabled when there is one.
  void FillFromTarget();
  void SetField(const std::string& text, bool select);
  void GoToLine(const Target& target, int n);
  void GoToRow(const Target& target, int n);

  wxAuiMDIParentFrame* m_mainFrame;
  wxTextCtrl* m_edit = nullptr;
  wxButton* m_goTo = nullptr;
  wxButton* m_previous = nullptr;
};

class CGoToGridDlg : public wxDialog {
 public:
  // Starts at the current grid (1 when there is none).
  CGoToGridDlg(wxWindow* parent, int currentGrid);

  wxTextCtrl* GridField() const { return m_edit; }
  int m_nGrid = 1;

 private:
  void OnOK(wxCommandEvent& event);
  wxTextCtrl* m_edit = nullptr;
};

// The query window's Go to Grid command: asks for the number and shows that grid (clamped to
// the window's grids).
void RunGoToGridDialog(CChildFrame& frame);
