/*
 * Pushes new option values into one open query window, part by part: editor, result panes,
 * explorer tree and the frame's own members. A part that the window does not have at the moment is
 * skipped, while the frame's members are still set. Tab width, millisecond accuracy and explorer
 * visibility are compared with the present state first, so an unchanged value causes no work
 * there.
 */
#include "querywin/ui/QueryWindowOptions.h"

#include <sql.h>
#include <sqlext.h>

#include <wx/stc/stc.h>
#include <wx/treectrl.h>

#include "common/ui/ControlHelpers.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "explorer/ui/SchemaView.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameExplorer.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/ResultViewFonts.h"
#include "results/ui/ResultPanes.h"

namespace kvqw {

void ApplyEditorOptions(CChildFrame& f, int tabSize, int undoLimit, bool wordWrap) {
  CQryView* editor = f.m_pQryView;
  if (!editor) return;
  if (tabSize != editor->m_nTabSize) {
    editor->m_nTabSize = tabSize;
    SetRichEditTabStops(editor, editor->StyleGetFont(wxSTC_STYLE_DEFAULT), tabSize);
  }
  SetEditorUndoLimit(undoLimit, editor);
  if (wordWrap) {
    editor->SetWordWrapOn();
  } else {
    editor->SetWrapMode(wxSTC_WRAP_NONE);
  }
}

void ApplyResultsOptions(CChildFrame& f, const ResultsWindowOptions& o) {
  ResultPanes* panes = f.Panes();
  wxStyledTextCtrl* text = panes ? panes->Text() : nullptr;
  if (text && text->GetTabWidth() != o.textTabSize) SetRichEditTabStops(text, SharedResultTextFont(), o.textTabSize);

  f.m_bTrimTrailingWsc = o.trimTrailingWsc;
  // The run data holds its own copy of the flag, so it is set beside the frame's whenever run data
  // exists.
  if (std::shared_ptr<QueryRunData> data = f.RunData()) data->m_bTrimTrailingWsc = o.trimTrailingWsc;
  f.m_bBeep = o.beep;
  f.m_bAutoAdjustColWidth = o.autoAdjustColWidth;
  if (o.msAccuracy != f.m_bMsAccuracy) {
    f.m_bMsAccuracy = o.msAccuracy;
    if (QueryExecution* exec = f.Execution()) exec->SetMsAccuracy(o.msAccuracy);
    f.SizeExecTimePane();
  }
  f.m_nPageFileLimit = o.pageFileLimit;
  if (panes) panes->SetPageFileLimit(o.pageFileLimit);

  if (text) {
    if (o.textWordWrap) {
      // Wrapped text has nothing to scroll to sideways; an offset left from the unwrapped state
      // would keep the start of the lines out of view.
      text->SetXOffset(0);
      text->SetWrapMode(wxSTC_WRAP_WORD);
    } else {
      text->SetWrapMode(wxSTC_WRAP_NONE);
    }
  }
}

void ApplyExplorerOptions(CChildFrame& f, bool includeColNamesInSql, bool showLines, bool fullRowSelect,
                          bool hide) {
  if (CSchemaView* view = GetObjectExplorer(f)) {
    view->m_bIncludeColNamesInSql = includeColNamesInSql;
    view->ModifyTreeStyle(wxTR_NO_LINES, !showLines);
    // Full-row highlight gives way to lines: with showLines and fullRowSelect both true,
    // wxTR_NO_LINES and wxTR_FULL_ROW_HIGHLIGHT are both cleared.
    view->ModifyTreeStyle(wxTR_FULL_ROW_HIGHLIGHT, fullRowSelect && !showLines);
  }
  if (!f.m_bDisconnected) {
    if (hide && f.m_bObjectExplorerVisible)
      f.SetObjectExplorerVisible(false);
    else if (!hide && !f.m_bObjectExplorerVisible)
      f.SetObjectExplorerVisible(true);
  }
}

void ApplyExplorerTheme(CChildFrame& f, bool on) {
  if (CSchemaView* view = GetObjectExplorer(f)) SetExplorerTheme(view, on);
}

}  // namespace kvqw
