/*
 * Runs two modal dialogs that produce an ODBC connection string: one edits the attributes of a
 * given string row by row, the other picks a data source, a file or a driver. Neither keeps a
 * finished string; GetConnectString works it out from the controls when called, so it must be
 * called while the dialog object still exists. CConnectPromptsUi makes a fresh dialog for each
 * request and returns nullopt on cancel, which callers must tell apart from a string.
 * InstallConnectDialogs hands such an object to the connect code, which reaches the dialogs
 * through the IConnectPrompts interface.
 */
#include "connection/ui/ConnectDialogs.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/ConnectString.h"
#include "common/StringHelpers.h"
#include "common/ui/MessageBox.h"

namespace {

std::string Utf8(const wxString& s) { return s.utf8_string(); }
// FromUTF8 gives an empty wxString when the bytes are not valid UTF-8, so such a text shows as
// blank.
wxString Wx(const std::string& s) { return wxString::FromUTF8(s); }

// A hidden top window is not used as a parent; the dialog then gets a null parent, as it does when
// there is no application object yet.
wxWindow* DialogParent() {
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  return top && top->IsShown() ? top : nullptr;
}

}  // namespace

CConnectAttributesDlg::CConnectAttributesDlg(wxWindow* parent, const std::string& connect)
    : wxDialog(parent, wxID_ANY, "Connect", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  std::string title = ConnectAttributesTitle(connect);
  if (!title.empty()) SetTitle(Wx("Connect - " + title));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY, "Connection attributes:"), 0, wxALL, 7);
  m_scroll = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxSize(460, 260), wxVSCROLL);
  m_scroll->SetScrollRate(0, 10);
  // Two columns, key and value, with as many rows as AddRow adds. Column 1 takes the spare width
  // when the dialog is resized.
  m_grid = new wxFlexGridSizer(2, 4, 6);
  m_grid->AddGrowableCol(1, 1);
  m_scroll->SetSizer(m_grid);
  for (const ConnectAttribute& a : AttributesOfConnection(connect)) AddRow(a);
  // The empty last row that OnKeyChanged relies on. For a string without attributes it is the only
  // row.
  AddRow({});
  top->Add(m_scroll, 1, wxEXPAND | wxLEFT | wxRIGHT, 7);
  top->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 7);
  SetSizerAndFit(top);
  // The password field gets the focus: that is what the user came to type. One that holds what
  // was typed before (a Retry) has it selected, so typing replaces it.
  for (size_t i = 0; i < m_values.size(); ++i) {
    if (m_masked[i]) {
      m_values[i]->SetFocus();
      m_values[i]->SelectAll();
      break;
    }
  }
}

// The four vectors run in parallel: index i is the same row in each, so a row must be pushed to
// all of them. The pointers do not own the controls; m_scroll destroys them as its children.
void CConnectAttributesDlg::AddRow(const ConnectAttribute& a) {
  auto* key = new wxTextCtrl(m_scroll, wxID_ANY, Wx(a.key), wxDefaultPosition, wxSize(140, -1));
  auto* value = new wxTextCtrl(m_scroll, wxID_ANY, Wx(a.value), wxDefaultPosition, wxSize(280, -1),
                               a.password ? wxTE_PASSWORD : 0);
  m_grid->Add(key, 0, wxEXPAND);
  m_grid->Add(value, 1, wxEXPAND);
  m_keys.push_back(key);
  m_values.push_back(value);
  m_masked.push_back(a.password);
  m_stored.push_back(a.stored);
  // The handler holds the key control rather than a row number. Key controls are never made again,
  // unlike value controls, so the pointer stays good as long as the dialog.
  key->Bind(wxEVT_TEXT, [this, key](wxCommandEvent& e) {
    e.Skip();
    OnKeyChanged(key);
  });
  // Recomputes the scrollable height, without which the new row could lie beyond the reach of the
  // scroll bar.
  m_scroll->FitInside();
}

// Brings the row's stored value, its masking and the empty last row in line with the edited key.
// With rows 0 to 2, the first letter typed in row 2 meets 2 + 1 == 3 and adds row 3; the next
// letter finds four rows and adds none.
void CConnectAttributesDlg::OnKeyChanged(wxTextCtrl* key) {
  size_t row = 0;
  while (row < m_keys.size() && m_keys[row] != key) ++row;
  if (row == m_keys.size()) return;
  std::string name = Utf8(key->GetValue());
  // A row given another key is no longer the data source's own attribute.
  m_stored[row].reset();
  // Trimmed as in GetConnectString, so both judge the same key when spaces surround it.
  const bool password = IsPasswordKey(Trim(name));
  if (password != m_masked[row]) MaskValue(row, password);
  // A key typed into the last row asks for another empty one, so there is always room for more.
  if (row + 1 == m_keys.size() && !name.empty()) {
    AddRow({});
    // Scroll counts in steps of 10 pixels, so the full pixel height is well past the end and the
    // view stops at the bottom, where the new row is.
    m_scroll->Scroll(0, m_scroll->GetVirtualSize().GetHeight());
  }
}

void CConnectAttributesDlg::MaskValue(size_t row, bool masked) {
  // GTK cannot switch an entry's masking: the field is made again, in the same place, with the
  // same text.
  wxTextCtrl* old = m_values[row];
  const wxString text = old->GetValue();
  auto* value = new wxTextCtrl(m_scroll, wxID_ANY, text, wxDefaultPosition, wxSize(280, -1),
                               masked ? wxTE_PASSWORD : 0);
  // The sizer item passes to the new control with its flags and place. This comes before Destroy
  // so that the sizer does not keep a pointer to the old control.
  m_grid->Replace(old, value);
  // A new control goes to the end of the tab order; this puts it back behind its own key.
  value->MoveAfterInTabOrder(m_keys[row]);
  old->Destroy();
  m_values[row] = value;
  m_masked[row] = masked;
  m_scroll->Layout();
  m_scroll->FitInside();
}

// Rows go over in display order, the empty last one included. Keys are trimmed but values are not,
// since spaces can belong to a password.
std::string CConnectAttributesDlg::GetConnectString() const {
  std::vector<ConnectAttribute> rows;
  for (size_t i = 0; i < m_keys.size(); ++i) {
    std::string key = Trim(Utf8(m_keys[i]->GetValue()));
    // A row that arrived marked as a password keeps the mark until its key is edited, even if
    // IsPasswordKey does not know the key.
    rows.push_back({key, Utf8(m_values[i]->GetValue()), m_masked[i] || IsPasswordKey(key), m_stored[i]});
  }
  return ConnectStringFromAttributes(rows);
}

CDataSourceDlg::CDataSourceDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Select Data Source", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  m_pages = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxSize(440, 280));

  // Makes a notebook page with one list and stores the list through the reference in the given
  // member. Pages are numbered in the order they are added, and that order must match the Page
  // enum: GetConnectString and Select use the enum values as page indexes.
  auto listPage = [&](const wxString& label, wxListBox*& list, const wxArrayString& items) {
    auto* panel = new wxPanel(m_pages);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The list sorts itself, so a position in it does not match the position in `items`; entries
    // are looked up by their text.
    list = new wxListBox(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, items, wxLB_SINGLE | wxLB_SORT);
    sizer->Add(list, 1, wxEXPAND | wxALL, 6);
    panel->SetSizer(sizer);
    m_pages->AddPage(panel, label);
    list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnOk(); });
  };
  wxArrayString user, system, drivers;
  for (const DataSourceEntry& e : ListDataSources(false)) user.Add(Wx(e.name));
  for (const DataSourceEntry& e : ListDataSources(true)) system.Add(Wx(e.name));
  for (const std::string& d : ListDrivers()) drivers.Add(Wx(d));
  listPage("User Data Sources", m_userList, user);
  listPage("System Data Sources", m_systemList, system);

  auto* filePanel = new wxPanel(m_pages);
  auto* fileSizer = new wxBoxSizer(wxVERTICAL);
  fileSizer->Add(new wxStaticText(filePanel, wxID_ANY, "File data source:"), 0, wxALL, 6);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  m_filePath = new wxTextCtrl(filePanel, wxID_ANY);
  auto* browse = new wxButton(filePanel, wxID_ANY, "&Browse...");
  browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
  row->Add(m_filePath, 1, wxEXPAND | wxRIGHT, 6);
  row->Add(browse, 0);
  fileSizer->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
  filePanel->SetSizer(fileSizer);
  m_pages->AddPage(filePanel, "File Data Source");

  // Added after the file page to get index 3, kDriverPage.
  listPage("Drivers", m_driverList, drivers);

  top->Add(m_pages, 1, wxEXPAND | wxALL, 7);
  top->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 7);
  SetSizerAndFit(top);
  // The handler does not skip the event, so wxDialog's own OK handling does not close the dialog;
  // OnOk decides.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
  // Opens on the system page when only that one has entries to offer; otherwise the user page
  // stays in front.
  if (m_userList->IsEmpty() && !m_systemList->IsEmpty()) m_pages->SetSelection(kSystemPage);
}

std::string CDataSourceDlg::GetConnectString() const {
  auto selected = [](wxListBox* list) {
    int n = list->GetSelection();
    return n == wxNOT_FOUND ? std::string() : Utf8(list->GetString(unsigned(n)));
  };
  std::string name;
  switch (m_pages->GetSelection()) {
    case kUserPage:
      name = selected(m_userList);
      return name.empty() ? name : DataSourceConnectString(name);
    case kSystemPage:
      name = selected(m_systemList);
      return name.empty() ? name : DataSourceConnectString(name);
    case kFilePage:
      name = Utf8(m_filePath->GetValue());
      // Quoted because a bare semicolon in the path would end the attribute.
      return name.empty() ? name : "FILEDSN=" + QuoteConnectStringValue(name);
    case kDriverPage:
      name = selected(m_driverList);
      return name.empty() ? name : DriverNameConnectString(name);
    default:
      return std::string();
  }
}

// The page is switched even when the name is then not found. On the file page the path is entered
// as given, without a check that the file exists.
bool CDataSourceDlg::Select(Page page, const std::string& name) {
  m_pages->SetSelection(size_t(page));
  if (page == kFilePage) {
    m_filePath->SetValue(Wx(name));
    return true;
  }
  wxListBox* list = page == kUserPage ? m_userList : page == kSystemPage ? m_systemList : m_driverList;
  // The comparison is case-sensitive: "Sales" does not find "sales".
  int n = list->FindString(Wx(name), true);
  if (n == wxNOT_FOUND) return false;
  list->SetSelection(n);
  return true;
}

void CDataSourceDlg::OnBrowse() {
  wxFileDialog dlg(this, "Select File Data Source", wxEmptyString, wxEmptyString,
                   "File Data Sources (*.dsn)|*.dsn|All Files (*)|*", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dlg.ShowModal() == wxID_OK) m_filePath->SetValue(dlg.GetPath());
}

// Reached from the OK button and from a double click in a list. With nothing chosen on the shown
// page it only beeps and leaves the dialog open.
void CDataSourceDlg::OnOk() {
  const std::string connect = GetConnectString();
  if (connect.empty()) {
    wxBell();
    return;
  }
  // A data source whose name cannot be passed on as it stands is refused here, while another
  // can still be chosen.
  if (const int page = m_pages->GetSelection(); page == kUserPage || page == kSystemPage) {
    // The name is read back out of the finished string, so the check covers what the connect code
    // will receive.
    const std::string name = GetDsnFromConnectString(true, connect);
    if (!IsWritableDataSourceName(name)) {
      KvMessageBox(Wx(DataSourceNameRefusal(name)), wxOK | wxICON_STOP, this);
      return;
    }
  }
  EndModal(wxID_OK);
}

std::optional<std::string> CConnectPromptsUi::ChooseDataSource() {
  CDataSourceDlg dlg(DialogParent());
  if (dlg.ShowModal() != wxID_OK) return std::nullopt;
  return dlg.GetConnectString();
}

std::optional<std::string> CConnectPromptsUi::ChooseFileDataSource() {
  CDataSourceDlg dlg(DialogParent());
  // This only preselects the page. The user can still turn to another one, so the result need not
  // be a FILEDSN string.
  dlg.m_pages->SetSelection(CDataSourceDlg::kFilePage);
  if (dlg.ShowModal() != wxID_OK) return std::nullopt;
  return dlg.GetConnectString();
}

std::optional<std::string> CConnectPromptsUi::EditConnectAttributes(const std::string& connect) {
  CConnectAttributesDlg dlg(DialogParent(), connect);
  if (dlg.ShowModal() != wxID_OK) return std::nullopt;
  return dlg.GetConnectString();
}

void InstallConnectDialogs() { SetConnectPrompts(std::make_shared<CConnectPromptsUi>()); }
