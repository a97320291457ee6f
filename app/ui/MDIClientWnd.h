#pragma once
#include <wx/bitmap.h>
#include <wx/window.h>

class CMainFrame;
class wxMenu;

// The grey area behind the query windows: a plain grey background with the product logo in
// its bottom-right corner, and a context menu with the new-query, open-file and recent
// connection commands. It lies over the frame's notebook while no query window is open
// (a query window's tab covers the whole notebook).
class CMDIClientWnd : public wxWindow {
 public:
  CMDIClientWnd(wxWindow* notebook, CMainFrame* frame);

  // Shows the area while no query window is open and hides it once one is, keeping it over the
  // whole notebook. Called when the windows change and when the program is idle, never from
  // within the notebook's layout: hiding a child while the toolkit lays out its parent leaves
  // the notebook waiting for a layout that never comes, and the query windows' panes stay
  // where they were (blank) until the main window is resized.
  void Refit();
  // The logo's top-left corner in this window's coordinates.
  wxPoint GetLogoPosition() const;
  const wxBitmap& GetLogo() const { return m_logo; }
  bool IsHighDpi() const { return m_bHighDpi; }

  void ShowContextMenu(const wxPoint& clientPoint);
  // The context menu, with the commands of the active query window when there is one.
  static wxMenu* BuildContextMenu(bool withActiveQueryWindow);

 private:
  // Follows the notebook's size while the area is shown.
  void FitToNotebook();
  void OnPaint(wxPaintEvent& event);
  void OnRightUp(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);

  CMainFrame* m_pFrame;
  wxBitmap m_logo;
  bool m_bHighDpi = false;
};
