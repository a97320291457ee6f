#pragma once
// The "Organize Resources" dialog over the user's Help links, and its "Add" / "Properties"
// dialog for one link. OK of the organizer stores the links ("General" "SQLURLs").
#include <wx/dialog.h>

#include <vector>

#include "app/ResourceLinks.h"

class wxButton;
class wxListCtrl;
class wxListEvent;
class wxTextCtrl;

class CResourceLinkDlg : public wxDialog {
 public:
  // Add mode refuses a name the list holds already (without regard to case).
  CResourceLinkDlg(wxWindow* parent, wxListCtrl* list, bool addMode, const wxString& name = {},
                   const wxString& url = {});
  wxString GetName() const { return m_strName; }
  wxString GetUrl() const { return m_strUrl; }
  wxTextCtrl* NameEdit() const { return m_pName; }
  wxTextCtrl* UrlEdit() const { return m_pUrl; }

 private:
  void OnOK(wxCommandEvent& event);

  wxListCtrl* m_pList;
  bool m_bAddMode;
  wxTextCtrl* m_pName = nullptr;
  wxTextCtrl* m_pUrl = nullptr;
  wxString m_strName;
  wxString m_strUrl;
};

class COrganizeResourcesDlg : public wxDialog {
 public:
  COrganizeResourcesDlg(wxWindow* parent, const std::vector<kv::ResourceLink>& links);
  wxListCtrl* List() const { return m_pList; }
  // The rows in their current order.
  std::vector<kv::ResourceLink> Links() const;

  void Add();
  void Remove();
  void Properties();

 private:
  void OnOK(wxCommandEvent& event);
  void OnColumnClick(wxListEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void EnableRowButtons();
  void SelectRow(long row);

  wxListCtrl* m_pList = nullptr;
  wxButton* m_pAdd = nullptr;
  wxButton* m_pRemove = nullptr;
  wxButton* m_pProperties = nullptr;
  int m_sortColumn = -1;
  bool m_sortAscending = true;
};
