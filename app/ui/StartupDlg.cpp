/*
 * Shows the possible startup items in a tree and stores the chosen one as a number, with the
 * driver's name beside it when a driver is chosen. FillTree attaches that number to each item; the
 * constructor then looks up the stored choice through SelectStartupItem, and OnOK writes the new
 * one. A value of -1 marks what cannot be stored, and it drives both the state of the OK button
 * and the check in OnOK. The fixed item texts in FillTree and SelectStartupItem must stay
 * identical, because items are found again by their text.
 */
#include "app/ui/StartupDlg.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <functional>

#include "app/ui/MainFrame.h"
#include "common/ui/MessageBox.h"
#include "platform/registry/Profile.h"

namespace {

constexpr const char* kSection = "Customize\\Application Startup";
constexpr const char* kDsnLessFolder = "\"DSN-less\" Logins";

// The tree control owns the item data and deletes it with the item, so these objects are created
// with new and not freed here.
class ValueData : public wxTreeItemData {
 public:
  explicit ValueData(int value) : value(value) {}
  int value;
};

}  // namespace

CCustomizeApplicationStartup::CCustomizeApplicationStartup(CMainFrame* mainFrame)
    : wxDialog(mainFrame, wxID_ANY, "Application Startup"), m_pMainFrame(mainFrame) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY, "&Select the item you want to show up at the application startup:"), 0,
           wxALL, 10);
  m_pTree = new wxTreeCtrl(this, 1040, wxDefaultPosition, wxSize(380, 260),
                           wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_FULL_ROW_HIGHLIGHT | wxTR_SINGLE);
  top->Add(m_pTree, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
  auto* buttons = new wxStdDialogButtonSizer;
  m_pOk = new wxButton(this, wxID_OK);
  buttons->AddButton(m_pOk);
  buttons->AddButton(new wxButton(this, wxID_CANCEL));
  buttons->Realize();
  top->Add(buttons, 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(top);

  // The same pictures as the explorer's folders and items.
  auto* images = new wxImageList(16, 16, true, 6);
  // The order matters: FillTree refers to the pictures by index, so the list view is 0, the folder
  // 1, the program 2, the edit picture 3, the cross 4 and the open file 5.
  for (const wxArtID& art : {wxART_LIST_VIEW, wxART_FOLDER, wxART_EXECUTABLE_FILE, wxART_EDIT, wxART_CROSS_MARK,
                             wxART_FILE_OPEN})
    images->Add(wxArtProvider::GetBitmap(art, wxART_MENU, wxSize(16, 16)));
  // Assigning, unlike setting, hands the image list to the tree, which deletes it.
  m_pTree->AssignImageList(images);
  FillTree();

  m_pTree->Bind(wxEVT_TREE_SEL_CHANGED, &CCustomizeApplicationStartup::OnSelectionChanged, this);
  m_pTree->Bind(wxEVT_TREE_ITEM_ACTIVATED, &CCustomizeApplicationStartup::OnActivated, this);
  Bind(wxEVT_BUTTON, &CCustomizeApplicationStartup::OnOK, this, wxID_OK);

  const int value = kv::GetProfileInt(kSection, "Startup Item", 0);
  bool found = SelectStartupItem(value);
  // A stored driver that is no longer in the tree falls back to its folder: value 1 is retried as
  // -1, which selects and opens "DSN-less" Logins. OK is then disabled until a driver is picked.
  if (!found) found = SelectStartupItem(value == 1 ? -1 : value);
  if (!found) {
    // The tree would otherwise take its first item as current.
    m_pTree->UnselectAll();
    m_pOk->SetFocus();
  } else {
    m_pOk->Enable(ItemValue(m_pTree->GetSelection()) != -1);
    m_pTree->SetFocus();
  }
}

void CCustomizeApplicationStartup::FillTree() {
  const wxTreeItemId root = m_pTree->AddRoot("");
  m_pTree->AppendItem(root, "Data Sources", 0, 0, new ValueData(0));
  const wxTreeItemId drivers = m_pTree->AppendItem(root, kDsnLessFolder, 1, 1, new ValueData(-1));
  // Without a main frame the folder stays empty. All drivers share the value 1, so the item text
  // is what tells them apart when the choice is stored and found again.
  if (m_pMainFrame) {
    for (const auto& [id, text] : m_pMainFrame->m_newDriverIds) {
      // The menu text ends with "..."; the tree shows the driver's name.
      const wxString name = m_pMainFrame->DriverNameOfCommand(id);
      m_pTree->AppendItem(drivers, name.empty() ? text : name, 2, 2, new ValueData(1));
    }
  }
  m_pTree->AppendItem(root, "Connection String Dialog", 3, 3, new ValueData(2));
  m_pTree->AppendItem(root, "Files with Connection Dialog", 5, 5, new ValueData(4));
  m_pTree->AppendItem(root, "<None>", 4, 4, new ValueData(3));
}

// An invalid item and one without data, such as the hidden root, also give -1, so callers need no
// separate test for them.
int CCustomizeApplicationStartup::ItemValue(const wxTreeItemId& item) const {
  if (!item.IsOk()) return -1;
  auto* data = dynamic_cast<ValueData*>(m_pTree->GetItemData(item));
  return data ? data->value : -1;
}

// Searches depth first and returns the first exact match, testing an item before its children. The
// root itself is not compared.
wxTreeItemId CCustomizeApplicationStartup::FindItemByText(const wxString& text) const {
  std::function<wxTreeItemId(const wxTreeItemId&)> search = [&](const wxTreeItemId& parent) -> wxTreeItemId {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = m_pTree->GetFirstChild(parent, cookie); item.IsOk();
         item = m_pTree->GetNextChild(parent, cookie)) {
      if (m_pTree->GetItemText(item) == text) return item;
      if (m_pTree->ItemHasChildren(item))
        if (wxTreeItemId inner = search(item); inner.IsOk()) return inner;
    }
    return {};
  };
  return search(m_pTree->GetRootItem());
}

// An unknown value, or a 1 with no stored driver name, leaves the text empty and returns false
// before the search, with the selection unchanged.
bool CCustomizeApplicationStartup::SelectStartupItem(int value) {
  wxString text;
  switch (value) {
    case -1: text = kDsnLessFolder; break;
    case 0: text = "Data Sources"; break;
    case 1: text = wxString::FromUTF8(kv::GetProfileString(kSection, "Startup \"DSN-less\" String", "")); break;
    case 2: text = "Connection String Dialog"; break;
    case 3: text = "<None>"; break;
    case 4: text = "Files with Connection Dialog"; break;
    default: break;
  }
  if (text.empty()) return false;
  const wxTreeItemId item = FindItemByText(text);
  if (!item.IsOk()) return false;
  // A driver named like one of the fixed items is still found under the folder only.
  if (value == 1 && ItemValue(item) != 1) return false;
  m_pTree->SelectItem(item);
  if (value == -1 && m_pTree->ItemHasChildren(item)) m_pTree->Expand(item);
  m_pTree->EnsureVisible(item);
  return true;
}

void CCustomizeApplicationStartup::OnSelectionChanged(wxTreeEvent& event) {
  if (event.GetItem().IsOk()) m_pOk->Enable(ItemValue(event.GetItem()) != -1);
}

void CCustomizeApplicationStartup::OnActivated(wxTreeEvent& event) {
  const wxTreeItemId item = event.GetItem();
  if (!item.IsOk()) return;
  // A folder with drivers opens or closes on activation. Any other item acts like OK, but only
  // while the button is enabled, so activating an empty folder does nothing.
  if (m_pTree->ItemHasChildren(item)) {
    m_pTree->Toggle(item);
    return;
  }
  if (m_pOk->IsEnabled()) {
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    OnOK(ok);
  }
}

// The tree can report a current item that is not selected, as after UnselectAll in the
// constructor, so the selection state is checked as well.
wxTreeItemId CCustomizeApplicationStartup::SelectedItem() const {
  const wxTreeItemId item = m_pTree->GetSelection();
  return item.IsOk() && m_pTree->IsSelected(item) ? item : wxTreeItemId();
}

void CCustomizeApplicationStartup::OnOK(wxCommandEvent&) {
  const wxTreeItemId item = SelectedItem();
  if (!item.IsOk() || ItemValue(item) == -1) {
    KvMessageBox("Please select a login item.", wxOK | wxICON_INFORMATION, this);
    return;
  }
  const int value = ItemValue(item);
  // Number and driver name go into one batch, so they are committed by a single call. For values
  // other than 1 the name is not written, and the one stored earlier stays. If the commit fails,
  // the dialog remains open.
  kv::ProfileBatch batch;
  batch.WriteInt(kSection, "Startup Item", value);
  if (value == 1) batch.WriteString(kSection, "Startup \"DSN-less\" String", m_pTree->GetItemText(item).utf8_string());
  std::string error;
  if (!batch.Commit(&error)) {
    KvMessageBox(error.empty() ? wxString("An unknown error has occurred.") : wxString::FromUTF8(error),
                 wxOK | wxICON_STOP, this);
    return;
  }
  EndModal(wxID_OK);
}
