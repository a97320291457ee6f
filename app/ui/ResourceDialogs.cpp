/*
 * Lets the user edit a list of named links in two modal dialogs, one for a single link and one for
 * the whole list. The organizer's list control is the working copy: adding, removing, editing and
 * sorting change its rows and nothing else. On OK the rows are read back with Links, turned into
 * text and stored; Cancel drops them. The organizer opens the link dialog for Add and Properties
 * and takes over its name and URL only after wxID_OK.
 */
#include "app/ui/ResourceDialogs.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

#include "common/ui/ControlHelpers.h"
#include "common/ui/MessageBox.h"

namespace {

// The context menu's commands have ids apart from the buttons' and arrive as menu events, so the
// organizer binds them separately to the same methods.
enum { kIdList = 1033, kIdAdd = 1034, kIdRemove = 1035, kIdProperties = 1036, kIdMenuRemove = 32881,
       kIdMenuProperties = 32882 };

}  // namespace

// --- one link

CResourceLinkDlg::CResourceLinkDlg(wxWindow* parent, wxListCtrl* list, bool addMode, const wxString& name,
                                   const wxString& url)
    : wxDialog(parent, wxID_ANY, addMode ? "Add" : "Properties"), m_pList(list), m_bAddMode(addMode) {
  // The list is only borrowed, for the search for duplicate names in OnOK, and must outlive the
  // dialog. Column 1, with the edits, takes the extra width.
  auto* grid = new wxFlexGridSizer(2, 6, 6);
  grid->AddGrowableCol(1);
  grid->Add(new wxStaticText(this, wxID_ANY, "&Name:"), 0, wxALIGN_CENTER_VERTICAL);
  m_pName = new wxTextCtrl(this, wxID_ANY, name, wxDefaultPosition, wxSize(360, -1));
  grid->Add(m_pName, 1, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_ANY, "&URL:"), 0, wxALIGN_CENTER_VERTICAL);
  m_pUrl = new wxTextCtrl(this, wxID_ANY, url);
  grid->Add(m_pUrl, 1, wxEXPAND);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 0, wxEXPAND | wxALL, 10);
  top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(top);
  // This handler takes the place of wxDialog's own OK handling, so the dialog closes only through
  // the EndModal at the end of OnOK.
  Bind(wxEVT_BUTTON, &CResourceLinkDlg::OnOK, this, wxID_OK);
  m_pName->SetFocus();
}

// m_strName and m_strUrl are assigned while the checks are still running, so they hold accepted
// values only once the dialog has ended with wxID_OK.
void CResourceLinkDlg::OnOK(wxCommandEvent&) {
  // Blanks at both ends are dropped first: "  Docs " becomes "Docs", and a name of blanks alone
  // counts as missing.
  m_strName = m_pName->GetValue().Strip(wxString::both);
  if (m_strName.empty()) {
    KvMessageBox("Name is a required field.", wxOK | wxICON_INFORMATION, this);
    m_pName->SetFocus();
    return;
  }
  // The search runs only when adding. In edit mode the row being edited is in the list too, and
  // its own unchanged name would be found as a duplicate.
  if (m_bAddMode && m_pList) {
    for (long row = 0; row < m_pList->GetItemCount(); ++row) {
      // Case is ignored, so "docs" is refused when "Docs" is in the list.
      if (m_pList->GetItemText(row, 0).CmpNoCase(m_strName) == 0) {
        KvMessageBox("The name you have entered already exists.", wxOK | wxICON_INFORMATION, this);
        m_pName->SetFocus();
        return;
      }
    }
  }
  m_strUrl = m_pUrl->GetValue().Strip(wxString::both);
  if (m_strUrl.empty()) {
    KvMessageBox("URL is a required field.", wxOK | wxICON_INFORMATION, this);
    m_pUrl->SetFocus();
    return;
  }
  EndModal(wxID_OK);
}

// --- the organizer

COrganizeResourcesDlg::COrganizeResourcesDlg(wxWindow* parent, const std::vector<kv::ResourceLink>& links)
    : wxDialog(parent, wxID_ANY, "Organize Resources", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  // Single selection lets Remove and Properties work on the first selected row they find, as there
  // can be no second.
  m_pList = new wxListCtrl(this, kIdList, wxDefaultPosition, wxSize(560, 260), wxLC_REPORT | wxLC_SINGLE_SEL);
  const int width = m_pList->GetClientSize().x;
  m_pList->AppendColumn("Name", wxLIST_FORMAT_LEFT, width / 3);
  // Multiplying first matters, as 4 / 5 alone is 0 in integers. The columns are together wider
  // than the list: a client width of 540 gives 180 and 432, 612 in all, so it scrolls sideways.
  m_pList->AppendColumn("URL", wxLIST_FORMAT_LEFT, width * 4 / 5);
  for (const kv::ResourceLink& link : links) {
    // Inserting at the item count appends, which keeps the order of the links. The returned index
    // is needed to fill the URL column.
    const long row = m_pList->InsertItem(m_pList->GetItemCount(), wxString::FromUTF8(link.name));
    m_pList->SetItem(row, 1, wxString::FromUTF8(link.url));
  }
  m_pAdd = new wxButton(this, kIdAdd, "&Add...");
  m_pRemove = new wxButton(this, kIdRemove, "&Remove");
  m_pProperties = new wxButton(this, kIdProperties, "&Properties");
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  for (wxButton* b : {m_pAdd, m_pRemove, m_pProperties}) buttons->Add(b, 0, wxEXPAND | wxBOTTOM, 6);
  auto* body = new wxBoxSizer(wxHORIZONTAL);
  body->Add(m_pList, 1, wxEXPAND | wxRIGHT, 8);
  body->Add(buttons, 0);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(body, 1, wxEXPAND | wxALL, 10);
  top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(top);

  if (m_pList->GetItemCount() > 0) SelectRow(0);
  // The list's handlers are bound only below, so selecting row 0 did not update the buttons. With
  // an empty list this call disables Remove and Properties.
  EnableRowButtons();

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Add(); }, kIdAdd);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Remove(); }, kIdRemove);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Properties(); }, kIdProperties);
  Bind(wxEVT_BUTTON, &COrganizeResourcesDlg::OnOK, this, wxID_OK);
  m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { EnableRowButtons(); e.Skip(); });
  // Deselection needs its own handler: a click on the empty part of the list clears the selection
  // without selecting another row.
  m_pList->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent& e) { EnableRowButtons(); e.Skip(); });
  m_pList->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { Properties(); });
  m_pList->Bind(wxEVT_LIST_COL_CLICK, &COrganizeResourcesDlg::OnColumnClick, this);
  // Other keys are skipped so that the list still handles its own navigation.
  m_pList->Bind(wxEVT_LIST_KEY_DOWN, [this](wxListEvent& e) {
    if (e.GetKeyCode() == WXK_DELETE) Remove();
    else e.Skip();
  });
  m_pList->Bind(wxEVT_CONTEXT_MENU, &COrganizeResourcesDlg::OnContextMenu, this);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { Remove(); }, kIdMenuRemove);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { Properties(); }, kIdMenuProperties);
}

// Reads the rows from top to bottom as they stand, so a sort by column also changes the order that
// OnOK stores.
std::vector<kv::ResourceLink> COrganizeResourcesDlg::Links() const {
  std::vector<kv::ResourceLink> links;
  for (long row = 0; row < m_pList->GetItemCount(); ++row)
    links.push_back({m_pList->GetItemText(row, 0).utf8_string(), m_pList->GetItemText(row, 1).utf8_string()});
  return links;
}

// A row outside the list is ignored. The state and its mask name the same two bits, so both
// selection and focus are set.
void COrganizeResourcesDlg::SelectRow(long row) {
  if (row < 0 || row >= m_pList->GetItemCount()) return;
  m_pList->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_pList->EnsureVisible(row);
}

void COrganizeResourcesDlg::EnableRowButtons() {
  const bool selected = m_pList->GetSelectedItemCount() > 0;
  m_pRemove->Enable(selected);
  m_pProperties->Enable(selected);
}

// The limit is tested before the link dialog opens, so the user does not fill it in for nothing.
// At one below the maximum an add still works; at the maximum it is refused.
void COrganizeResourcesDlg::Add() {
  if (m_pList->GetItemCount() >= kv::kMaxResourceLinks) {
    KvMessageBox(wxString::Format("Number of items exceed the maximum limit. The maximum limit is %d.",
                                  kv::kMaxResourceLinks),
                 wxOK | wxICON_INFORMATION, this);
    return;
  }
  CResourceLinkDlg dlg(this, m_pList, true);
  if (dlg.ShowModal() != wxID_OK) return;
  // The new link goes to the end even after a sort; the rows are not sorted again.
  const long row = m_pList->InsertItem(m_pList->GetItemCount(), dlg.GetName());
  m_pList->SetItem(row, 1, dlg.GetUrl());
  SelectRow(row);
  EnableRowButtons();
}

// Reached from the button, the Delete key and the context menu. The key also works with nothing
// selected, so the test for a missing row is needed.
void COrganizeResourcesDlg::Remove() {
  const long row = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (row < 0) return;
  {
    // Holds back repainting during the deletion only; the block ends before the next row is
    // selected.
    wxWindowUpdateLocker noDraw(m_pList);
    m_pList->DeleteItem(row);
  }
  if (m_pList->GetItemCount() > 0) {
    // The row above takes the selection: removing row 3 selects row 2. After row 0 is removed, the
    // row that moved up to 0 is selected.
    SelectRow(row > 0 ? row - 1 : 0);
  } else {
    // The focus moves before EnableRowButtons disables Remove, which may hold it; otherwise
    // keyboard input would be left on a disabled button.
    m_pAdd->SetFocus();
  }
  EnableRowButtons();
}

// The link dialog is modal, so the row index found here is still right when the new texts are
// written back.
void COrganizeResourcesDlg::Properties() {
  const long row = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (row < 0) return;
  CResourceLinkDlg dlg(this, m_pList, false, m_pList->GetItemText(row, 0), m_pList->GetItemText(row, 1));
  if (dlg.ShowModal() != wxID_OK) return;
  m_pList->SetItem(row, 0, dlg.GetName());
  m_pList->SetItem(row, 1, dlg.GetUrl());
}

void COrganizeResourcesDlg::OnColumnClick(wxListEvent& event) {
  const int column = event.GetColumn();
  if (column < 0) return;
  // Descending at the first click on a column, turning over at each further one.
  m_sortAscending = column == m_sortColumn ? !m_sortAscending : false;
  // Updated only after the comparison above, which needs the previous column. Two clicks on the
  // URL header sort descending, then ascending; a click on Name then starts with descending again.
  m_sortColumn = column;
  CListCtrlSorter sorter(m_pList, column);
  sorter.Sort(m_sortAscending);
  EnableRowButtons();
}

void COrganizeResourcesDlg::OnContextMenu(wxContextMenuEvent& event) {
  const bool selected = m_pList->GetSelectedItemCount() > 0;
  wxMenu menu;
  menu.Append(kIdMenuRemove, "&Remove")->Enable(selected);
  menu.AppendSeparator();
  menu.Append(kIdMenuProperties, "&Properties")->Enable(selected);
  wxPoint point = event.GetPosition();
  // A menu opened from the keyboard comes with wxDefaultPosition and appears at the dialog's top
  // left corner. A mouse position is in screen coordinates, while PopupMenu expects those of the
  // dialog.
  point = point == wxDefaultPosition ? wxPoint(0, 0) : ScreenToClient(point);
  PopupMenu(&menu, point);
}

// If storing fails, the dialog stays open with its rows intact, so the user can try again or
// cancel. An empty error text is replaced by a general message.
void COrganizeResourcesDlg::OnOK(wxCommandEvent&) {
  wxBusyCursor wait;
  std::string error;
  if (!kv::StoreResourceLinksText(kv::ResourceLinksText(Links()), &error)) {
    KvMessageBox(error.empty() ? wxString("An unknown error has occurred.") : wxString::FromUTF8(error),
                 wxOK | wxICON_STOP, this);
    return;
  }
  EndModal(wxID_OK);
}
