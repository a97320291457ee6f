#pragma once
// The SQL editor of a query window: plain text in one font shared by all editors, no
// colouring. The text is held as the UTF-8 of the document; line ends stay as they came.
#include <wx/stc/stc.h>

#include <string>

#include "querywin/SqlText.h"
#include "querywin/UndoSteps.h"

namespace kv::textcmd {
struct Outcome;
}

class CChildFrame;
class CKorvaneDoc;

class CQryView : public wxStyledTextCtrl {
 public:
  CQryView(wxWindow* parent, CChildFrame* frame, CKorvaneDoc* doc);

  // Replaces the whole text without an undo step and marks it unmodified. New lines typed
  // afterwards use the line end the text already has.
  void LoadText(const std::string& utf8, kv::sqltext::LineEnd lineEnd);
  std::string GetUtf8Text() const;
  std::string GetUtf8Selection() const;
  // The bytes from `from` to `to` (positions, clamped to the text).
  std::string GetUtf8Range(int from, int to) const;

  // Re-applies the shared editor font, keeping selection and modified state.
  void ApplyEditorFont();
  void SetWordWrapOn();
  void SelectLineAndActivate(int line, int position);
  // Line and column of the status pane ("Ln %d, Col %d"), worked out again only after the
  // caret, the selection or the text changed.
  wxString LineColText() const;

  // Undo and redo within the editor's undo limit ("Max Undo Limit"): an undo step older than
  // the last `UndoLimit()` steps is not taken back.
  void Undo() override;
  void Redo() override;
  bool CanUndo() const override;
  bool CanRedo() const override;
  void EmptyUndoBuffer() override;
  int UndoLimit() const { return m_undoSteps.Limit(); }

  void OnWordWrap();
  void OnEditorFont();
  void OnEditClearAll();

  // --- text commands (QryViewText.cpp); each acts on a non-empty selection
  void ChangeSelectionCase(bool upper);
  void TabifySelection(bool tabify);
  // Indent (comment false, add true), outdent, "--" comment (comment, add) and its removal.
  void ModifySelectedLines(bool comment, bool add);
  void BlockCommentSelection();
  void UncommentSelection();
  void OnMatchBrace();
  bool HasSelection() const;

  // --- printing (QryViewPrint.cpp): the print dialog offers the selection when it holds more
  // than white space; Print Direct prints at once (the selection, when there is one).
  void OnFilePrint();
  void OnFilePrintDirect();
  void OnFilePrintPreview();
  bool m_bPrintDirect = false;

  // --- find and replace (QryViewText.cpp)
  void OnEditFindReplace(bool findOnly);
  void FindNextOrPrevious(bool previous);

  // What a Find in Files run looked for, to show one of its hits in this editor.
  struct FindInFilesSearch {
    std::string findWhat;
    bool matchCase = false;
    bool wholeWord = false;
    bool fileNamesOnly = false;
  };
  struct FoundHit {
    bool found = false;
    int line = 0;  // the line of the hit, from 1
  };
  // Selects the hit on `line` (from 1) or the first one after it (the first in the text when the
  // run listed file names only) and makes the search the one F3 repeats; word wrap goes off so
  // lines are the file's lines. Nothing is selected when the text holds none.
  FoundHit GoToLineAndFind(int line, const FindInFilesSearch& search);

  // The one font of all editors, made by the first editor (with the program's preferred face
  // when no font is stored).
  static wxFont& SharedFont(const wxString& preferredFace = wxString());

  CKorvaneDoc* m_pQueryDoc = nullptr;
  int m_nTabSize = 4;
  CChildFrame* m_pFrame;

 private:
  friend int SetEditorUndoLimit(int limit, CQryView* view);
  void OnKeyDown(wxKeyEvent& event);
  void OnModified(wxStyledTextEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnFocus(wxFocusEvent& event);
  // The control keeps its sideways scroll when it grows: an editor scrolled while it was narrow
  // (a tiled window with its caret at the end of a long line) would go on hiding the start of
  // every line. Once the lines in view fit, it shows them from column 1 again.
  void OnSize(wxSizeEvent& event);
  void OnCommand(wxCommandEvent& event);
  void OnUpdateCommand(wxUpdateUIEvent& event);
  void BindTextCommands();
  void BindPrintCommands();
  void OnTextCommand(wxCommandEvent& event);
  void OnUpdateTextCommand(wxUpdateUIEvent& event);
  // Tab and Shift+Tab over a selection; true when the key was taken.
  bool HandleTextCommandKey(wxKeyEvent& event);
  // Makes the outcome's edits (each an undoable step) and selection.
  void ApplyOutcome(const kv::textcmd::Outcome& outcome, bool longWork);

  bool loading_ = false;
  bool m_markPending = false;
  kv::UndoSteps m_undoSteps;
  // Rises with every change of the text, so that what was worked out from it is known stale.
  unsigned long m_textVersion = 0;
  struct LineColKey {
    int anchor = -1;
    int caret = -1;
    unsigned long textVersion = 0;
    bool operator==(const LineColKey&) const = default;
  };
  mutable LineColKey m_lineColKey;
  mutable wxString m_lineColText;
};

// Sets the editor's undo limit and returns the limit it took.
int SetEditorUndoLimit(int limit, CQryView* view);
