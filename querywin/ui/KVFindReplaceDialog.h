#pragma once
// The program's one modeless find and replace dialog: "Find" (find what, match case, match
// whole word, direction) or "Replace" (find what, replace with, match case, match whole word,
// and "Search in" the active document or the selection). Both keep their histories and
// options under "General\Find". It searches the text it was opened over (an SQL editor or a
// result text); the shared find (TextFinder.h) does the work of its buttons.
#include <type_traits>  // before the weak reference, which uses it

#include <wx/dialog.h>
#include <wx/weakref.h>

class wxButton;
class wxCheckBox;
class wxComboBox;
class wxRadioButton;
class wxStyledTextCtrl;
class CChildFrame;

class CKVFindReplaceDialog : public wxDialog {
 public:
  enum class Action { FindNext, Replace, ReplaceAll };

  CKVFindReplaceDialog() = default;
  ~CKVFindReplaceDialog() override;

  // Makes the window (parent: the main frame). Match case and whole word come from the
  // settings; the direction is down for Replace, else as the setting "Direction" says. The
  // combo boxes hold their histories, showing `findWhat` (the newest entry when empty) and
  // `replaceWith`, wholly selected.
  bool Create(bool findOnly, const wxString& findWhat, const wxString& replaceWith, wxWindow* parent);

  // The text the dialog searches and its query window.
  void SetTarget(wxStyledTextCtrl* text, CChildFrame* frame);
  wxStyledTextCtrl* Target() const { return m_target.get(); }
  CChildFrame* TargetFrame() const;

  wxString FindWhat() const;
  wxString ReplaceWith() const;
  void SetFindWhat(const wxString& text);
  bool MatchCase() const;
  bool WholeWord() const;
  bool SearchDown() const;
  void SetSearchDown(bool down);
  // "Search in": the selection (only while the selection spans lines) or the active document.
  bool SelectionScope() const;
  void SetScopeControls(bool selection);
  // The current find (and replace) text moves to the top of its list.
  void UpdateHistoryLists();

  // Centres the dialog over its owner, shows it and makes it the active window.
  void ShowActive();
  // Moves the dialog off a rectangle of the screen when it covers it.
  void MoveOff(const wxRect& screenRect);

  wxButton* FindNextButton() const { return m_findNext; }
  wxButton* ReplaceButton() const { return m_replace; }
  wxButton* ReplaceAllButton() const { return m_replaceAll; }
  wxComboBox* FindCombo() const { return m_findCombo; }
  wxComboBox* ReplaceCombo() const { return m_replaceCombo; }
  wxCheckBox* MatchCaseBox() const { return m_matchCase; }
  wxCheckBox* WholeWordBox() const { return m_wholeWord; }
  wxRadioButton* UpButton() const { return m_up; }
  wxRadioButton* DownButton() const { return m_down; }
  wxRadioButton* DocumentButton() const { return m_document; }
  wxRadioButton* SelectionButton() const { return m_selection; }

  bool m_bSelectionScope = false;
  bool m_bFindOnly = true;

 private:
  void SyncButtons();
  void OnAction(Action action);
  void OnActivate(wxActivateEvent& event);
  void OnClose(wxCloseEvent& event);
  void SaveSettingsIfUsed();

  wxWeakRef<wxStyledTextCtrl> m_target;
  wxWeakRef<wxWindow> m_frame;
  wxComboBox* m_findCombo = nullptr;
  wxComboBox* m_replaceCombo = nullptr;
  wxCheckBox* m_matchCase = nullptr;
  wxCheckBox* m_wholeWord = nullptr;
  wxRadioButton* m_up = nullptr;
  wxRadioButton* m_down = nullptr;
  wxRadioButton* m_document = nullptr;
  wxRadioButton* m_selection = nullptr;
  wxButton* m_findNext = nullptr;
  wxButton* m_replace = nullptr;
  wxButton* m_replaceAll = nullptr;
  bool m_saved = false;
};
