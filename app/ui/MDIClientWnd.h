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

  // Shows the area while no query window is open and keeps it over the whole notebook.
  void Refit();
  // The logo's top-left corner in this window's coordinates.
  wxPoint GetLogoPosition() const;
  const wxBitmap& GetLogo() const { return m_logo; }
  bool IsHighDpi() const { return m_bHighDpi; }

  void ShowContextMenu(const wxPoint& clientPoint);
  // The context menu, with the commands of the active query window when there is one.
  static wxMenu* BuildContextMenu(bool withActiveQueryWindow);

 private:
  void OnPaint(wxPaintEvent& event);
  void OnRightUp(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);

  CMainFrame* m_pFrame;
  wxBitmap m_logo;
  bool m_bHighDpi = false;
};
