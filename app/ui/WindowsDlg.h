#pragma once
// The Windows dialog: every open query window with its data source and file name; the user
// activates one, saves or closes several, or arranges a chosen set. Rows carry their windows,
// so the actions reach the windows the user chose also after the list was sorted.
#include <wx/dialog.h>

#include <string>
#include <vector>

class CMainFrame;
class IQueryWindow;
class wxButton;
class wxListCtrl;
class wxListEvent;

class CWindowsDlg : public wxDialog {
 public:
  explicit CWindowsDlg(CMainFrame* frame);

  // Control and context-menu command ids.
  enum {
    kActivate = 3,
    kSave = 5,
    kCloseWindows = 6,
    kCascade = 1095,
    kTileHorizontally = 1017,
    kTileVertically = 32892 - 30000,
    kMinimize = 1091,
    kList = 1111,
    kMenuActivate = 195,
    kMenuSave,
    kMenuClose,
    kMenuCascade,
    kMenuTileHorizontally,
    kMenuTileVertically,
    kMenuMinimize,
  };

  void FillList();
  void SelectActiveWindow();
  int GetSelectedCount() const;
  void UpdateButtons();
  wxListCtrl* List() const { return m_list; }
  // The windows of the selected rows, in list order.
  std::vector<IQueryWindow*> SelectedWindows() const;

  void OnActivate();
  void OnSave();
  void OnCloseWindows();
  // 0 cascade, 1 tile horizontally (rows), 2 tile vertically (side by side).
  void OnArrange(int how);
  void SortByColumn(int column);

 private:
  void OnContextMenu(wxContextMenuEvent& event);
  void OnCharHook(wxKeyEvent& event);
  bool Exists(IQueryWindow* window) const;

  CMainFrame* m_pMainFrame;
  wxListCtrl* m_list = nullptr;
  bool m_bSortAscending = true;
};
