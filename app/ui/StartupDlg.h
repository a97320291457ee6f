#pragma once
// "Application Startup": the user picks what the program shows when it starts without a
// command line; OK stores the choice under "Customize\Application Startup".
#include <wx/dialog.h>
#include <wx/treectrl.h>

class CMainFrame;
class wxButton;

class CCustomizeApplicationStartup : public wxDialog {
 public:
  explicit CCustomizeApplicationStartup(CMainFrame* mainFrame);

  wxTreeCtrl* Tree() const { return m_pTree; }
  wxButton* OkButton() const { return m_pOk; }
  // The item data of an item: 0 to 4 as stored, -1 for the "DSN-less" Logins folder.
  int ItemValue(const wxTreeItemId& item) const;
  // Finds the item of a stored value (-1 the folder, 1 the stored driver name), selects it
  // and, for the folder, expands it; false when there is none.
  bool SelectStartupItem(int value);
  wxTreeItemId FindItemByText(const wxString& text) const;
  // The selected item; invalid when none is.
  wxTreeItemId SelectedItem() const;

 private:
  void FillTree();
  void OnSelectionChanged(wxTreeEvent& event);
  void OnActivated(wxTreeEvent& event);
  void OnOK(wxCommandEvent& event);

  CMainFrame* m_pMainFrame;
  wxTreeCtrl* m_pTree = nullptr;
  wxButton* m_pOk = nullptr;
};
