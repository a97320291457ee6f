#pragma once
// The lower pane of a query window: the messages text of the run, or one of the result grids
// the run produced (one per result set). It answers the workers' grid requests on the UI
// thread, keeps the window's grid list, count, current grid and pane caption, navigates
// between grids, toggles between the messages and the current grid, and clears, hides and
// destroys the grids.
//
// The messages text and the grids shown are children of the result view; the one shown fills
// it. A grid made after the run's first one waits in a hidden holder until it is first shown,
// so that a run of thousands of result sets does not leave thousands of windows in the view,
// whose every layout, tab-order update and paint would go through them all.
#include <sql.h>
#include <sqlext.h>

#include <type_traits>  // before the weak reference, which uses it

#include <wx/weakref.h>
#include <wx/window.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exec/ExecWindowHost.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "results/ui/MSHFlexGrid.h"

class wxStyledTextCtrl;

// What the panes need of their query window.
class IResultPaneOwner {
 public:
  virtual ~IResultPaneOwner() = default;
  virtual bool IsOutputVisible() const = 0;
  // Shows the output row when it is hidden.
  virtual void ShowOutputRow() = 0;
  // The result-info status pane.
  virtual void SetResultInfoText(const std::string& text) = 0;
  // Status pane 0 of the window, also as its tip.
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void ActivateResultPane() = 0;
  // After a failed step: the window to the front, panes repainted, focus to the active pane.
  virtual void BringToFront() = 0;
  virtual bool IsInPrintPreview() const { return false; }
  virtual void ClosePrintPreview() {}
  // The configured grid font (size 0: none) and the default face and size.
  virtual GridFontSetting GridFont() const { return {}; }
  virtual std::string DefaultGridFace() const { return {}; }
  virtual double DefaultGridPoints() const { return 0; }
  // The application's low-memory flag, set for good.
  virtual void SetLowMemory() {}
};

class ResultPanes : public IRunPanes {
 public:
  ResultPanes(wxWindow* view, wxStyledTextCtrl* text, std::shared_ptr<QueryRunData> data,
              IResultPaneOwner& owner);
  ~ResultPanes();

  // Text measuring for the workers follows the font of each new grid.
  void SetHost(std::shared_ptr<ExecWindowHost> host) { m_host = std::move(host); }
  // The window left its run to its workers and goes on with a new run data: the grids of the
  // old run go, and the panes read the new one from now on.
  void SetRunData(std::shared_ptr<QueryRunData> data);
  // Called with each new grid once its creation settings are applied.
  void SetGridCreatedHook(std::function<void(CMSHFlexGrid&)> hook) { m_gridCreated = std::move(hook); }

  // --- the workers' grid requests (UI thread)
  long OnCreateResultGrid(int columns);
  long OnSetGridRows(std::int64_t rows, int memoryStop);
  long OnResultGridFilled(int filled, GridStore* grid);
  long OnShowResults();

  // --- grid bookkeeping
  int GridCount() const { return m_nGridCount; }
  int CurrentGrid() const { return m_nCurrentGrid; }
  CMSHFlexGrid* Grid(int number) const;  // 1-based; null when there is none
  CMSHFlexGrid* ActiveGrid() const { return m_pActiveGrid; }
  int MaxGridRows() const { return m_nMaxGridRows; }
  // Data rows of a grid as the caption counts them.
  long GridDataRows(CMSHFlexGrid* grid) const;

  // --- the caption of the lower pane (also the result-info pane's text)
  const std::string& Caption() const { return m_strResultCaption; }
  void SetCaption(const std::string& caption);  // shown in the result-info pane
  bool CaptionIsMessages() const;
  bool CaptionIsGrid() const;
  static std::string GridCaption(int number, int count, long rows, long cols);
  // The caption of the grid shown (grid 1 when none was navigated to) with its rows now;
  // empty when that grid is not shown.
  std::string CurrentGridCaption() const;
  // Results in text: the view shows `text` in place of what it held; its line count. A text the
  // view cannot hold whole (memory has run out) is shortened to what it can.
  int ShowTextResults(std::string text) override;
  int TextLineCount() const;

  // --- navigation (each does nothing while a fatal grid error blocks the pane)
  bool CanPrevious() const;
  bool CanNext() const;
  bool CanGoTo() const;
  void OnPrevious();
  void OnNext();
  void OnFirst();
  void OnLast();
  // The number entered in the Go To Grid dialog: 0 or less is 1, more than the count the last.
  void GoToGrid(int number);
  // The Messages toggle and its menu state.
  bool CanToggleMessages() const;
  bool IsMessagesChecked() const;
  void OnMessagesOrResultsGrid();

  // --- showing
  void ShowResultPane(CMSHFlexGrid* grid, int number);
  void ShowCurrentResultsGrid();
  void ShowMessagesPane();
  void RefreshMessagesText();
  void SaveMessagesSelection();
  void ShowResultsAfterStep(bool refreshOnly);
  bool SelectErrorText();

  // --- clearing
  void ClearResults(bool destroy);
  void DestroyResultGrids();
  void HideResultGrids();
  void ClearAllResultGrids();

  bool MemoryStopShown() const { return m_bMemoryStopShown; }
  void SetMemoryStopShown(bool shown) { m_bMemoryStopShown = shown; }
  void SetPageFileLimit(int limit) { m_nPageFileLimit = limit; }
  int PageFileLimit() const { return m_nPageFileLimit; }
  void ClearMessagesShown() { m_nMessagesShown = 0; }
  wxStyledTextCtrl* Text() const { return m_text; }

 private:
  bool Fatal() const { return m_data->m_queryContext.bFatalGridError.load(); }
  CMSHFlexGrid* FindGrid(GridStore* store) const;
  void LayOut();
  void OnViewSize(wxSizeEvent& event);
  void FitOverView(wxWindow* w);
  // Puts the text into the text view; false, with the view emptied, when it could not take it.
  bool SetViewText(const std::string& text);
  // A new, empty document for the text view, with the settings of the one it had.
  void RenewTextDocument();
  // The hidden window a new grid that is not shown yet goes into; a new one when it is full.
  wxWindow* Holder();
  // Moves a grid from its holder into the view before it is shown.
  void BringIntoView(CMSHFlexGrid* grid);
  void ReportStepFailure(const std::string& addition);
  void UpdateMeasuring(CMSHFlexGrid& grid);

  wxWindow* m_view;
  wxWeakRef<wxWindow> m_viewAlive;
  wxStyledTextCtrl* m_text;
  std::shared_ptr<QueryRunData> m_data;
  IResultPaneOwner& m_owner;
  std::shared_ptr<ExecWindowHost> m_host;
  std::function<void(CMSHFlexGrid&)> m_gridCreated;

  wxWeakRef<wxWindow> m_holder;  // the holder new grids go into
  std::vector<CMSHFlexGrid*> m_gridList;
  CMSHFlexGrid* m_pFilling = nullptr;  // created, not yet registered
  CMSHFlexGrid* m_pActiveGrid = nullptr;
  int m_nGridCount = 0;
  int m_nCurrentGrid = 0;
  bool m_bGridAddPending = false;
  int m_nMaxGridRows = 0x7FFFFFFE;
  int m_nMessagesSelStart = -1;
  int m_nMessagesSelEnd = -1;
  std::string m_strResultCaption;
  // The size of the text the pane shows (the messages, or the text results during a run): a
  // refresh puts a text in only when it has grown past it.
  std::size_t m_nMessagesShown = 0;
  bool m_bMemoryStopShown = false;
  int m_nPageFileLimit = 92;
  int m_nGridRowHeightPx = -1;
};
