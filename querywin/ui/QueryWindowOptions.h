#pragma once
// How an open query window takes new option values when the user changes them in the option
// dialogs: its editor, its result view, its explorer and the members of the window that own
// them. The main frame calls these for every window after a dialog's OK.
class CChildFrame;

namespace kvqw {

// The editor's tab size (its tab stops set again only when it changed), undo limit and word wrap.
void ApplyEditorOptions(CChildFrame& f, int tabSize, int undoLimit, bool wordWrap);

struct ResultsWindowOptions {
  int textTabSize = 4;
  bool textWordWrap = false;
  bool trimTrailingWsc = true;
  bool beep = false;
  bool autoAdjustColWidth = false;
  bool msAccuracy = true;
  int pageFileLimit = 92;
};
void ApplyResultsOptions(CChildFrame& f, const ResultsWindowOptions& o);

// The explorer's SQL and tree style; a window that is not disconnected also hides or shows its
// explorer column.
void ApplyExplorerOptions(CChildFrame& f, bool includeColNamesInSql, bool showLines, bool fullRowSelect,
                          bool hide);
void ApplyExplorerTheme(CChildFrame& f, bool on);

}  // namespace kvqw
