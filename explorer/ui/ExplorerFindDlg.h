#pragma once
// The dialogs of Find in the object explorer: "Find in Object Explorer" (the text with its
// history and three options, shared by every explorer and kept in the settings) and the
// "Searching Object Explorer..." progress window with its elapsed time and Stop, which Expand
// All shows too, with how far its walk has come.
#include <wx/dialog.h>
#include <wx/timer.h>

#include <chrono>
#include <memory>
#include <string>

#include "explorer/ExplorerFind.h"

class wxButton;
class wxCheckBox;
class wxGauge;
class wxComboBox;
class wxStaticText;
class wxWindowDisabler;
class ServerWaitKeepsInput;

// The find text and options of every explorer (read from "Options\Object Explorer\Find" once).
ExplorerFindOptions& SharedExplorerFindOptions();

class CEditDatabaseObjFindDlg : public wxDialog {
 public:
  // prefill: the text put into "Find what" (else the newest history entry).
  CEditDatabaseObjFindDlg(wxWindow* parent, const std::string& prefill);

  // Read after OK (also written to the settings and the history).
  ExplorerFindOptions m_options;

  wxComboBox* m_comboFind = nullptr;
  wxCheckBox* m_chkMatchCase = nullptr;
  wxCheckBox* m_chkWholeWord = nullptr;
  wxCheckBox* m_chkColumns = nullptr;
  wxButton* m_btnFindNext = nullptr;

 private:
  void OnTextChange();
  void OnOK();
};

// The text "Find what" is prefilled with from a node's label: cut before the first ";", else
// before " (", else before " ["; every "@" removed; trimmed.
std::string FindTextFromLabel(const std::string& label);

class CSearchProgressDlg : public wxDialog {
 public:
  // With showProgress the window also has a line and a bar for ShowProgress.
  explicit CSearchProgressDlg(wxWindow* parent, const wxString& title = "Searching Object Explorer...",
                              bool showProgress = false);
  ~CSearchProgressDlg() override;

  bool m_bStop = false;
  wxButton* m_btnStop = nullptr;
  wxStaticText* m_staticElapsed = nullptr;
  wxStaticText* m_staticProgress = nullptr;
  wxGauge* m_gauge = nullptr;

  // Where a walk over the tree is: the node whose children it goes through and the number of
  // the child it is at, of how many.
  void ShowProgress(const wxString& where, int at, int total);

  // Stop (or Esc): the search ends at its next node.
  void OnStop();
  // Gives the program its input back and goes.
  void CloseAndDestroy();

 private:
  void OnTimer(wxTimerEvent& event);
  wxTimer m_timer;
  std::chrono::steady_clock::time_point m_start;
  std::unique_ptr<wxWindowDisabler> m_disabler;
  // The window keeps taking input while a fill of the walk waits on the server.
  std::unique_ptr<ServerWaitKeepsInput> m_keepsInput;
};
