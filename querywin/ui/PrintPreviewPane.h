#pragma once
// A print preview shown inside a query window in place of its panes: the page navigation and
// zoom bar with its Print and Close buttons above the page. The window keeps its menus and keys,
// so that Print and Save act on the pane being previewed.
#include <wx/panel.h>

#include <functional>

class wxPrintPreview;
class wxPreviewControlBar;
class wxPreviewCanvas;

class CPrintPreviewPane : public wxPanel {
 public:
  // Takes the preview; `onClose` runs when the user closes the preview (Close, Escape),
  // `onPrint` when the user asks to print what is previewed (Print, Enter).
  CPrintPreviewPane(wxWindow* parent, wxPrintPreview* preview, std::function<void()> onClose,
                    std::function<void()> onPrint);
  ~CPrintPreviewPane() override;

  wxPrintPreview* Preview() const { return m_preview; }
  wxPreviewControlBar* ControlBar() const { return m_bar; }
  wxPreviewCanvas* Canvas() const { return m_canvas; }
  // Pages of the document previewed (known once the first page is drawn).
  int PageCount() const;

 private:
  void RequestClose();
  void RequestPrint();

  wxPrintPreview* m_preview;
  wxPreviewControlBar* m_bar = nullptr;
  wxPreviewCanvas* m_canvas = nullptr;
  std::function<void()> m_onClose;
  std::function<void()> m_onPrint;
  int m_shownMaxPage = 0;
};
