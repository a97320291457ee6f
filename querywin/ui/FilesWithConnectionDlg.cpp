/*
 * Lists the remembered files with their connections, narrows the list by a filter, and opens,
 * deletes or describes the selected items. The host holds the remembered entries and does the
 * opening; the dialog keeps a filtered copy in m_rows, and the data of each list item is an index
 * into it. A filter runs from ReadFilter through FilterEntries to ShowRows, and ShowRows and
 * DeleteRow have to keep items and indexes in step. OpenSelected works through the selection item
 * by item and decides at the end whether the dialog closes. Settings are read in the constructor
 * and written by SaveSettings, after a find with text and in the destructor.
 */
#include "querywin/ui/FilesWithConnectionDlg.h"

#include <sys/stat.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datetime.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

#include <algorithm>

#include "common/FileHelpers.h"
#include "common/StringHelpers.h"
#include "common/ui/ControlHelpers.h"
#include "common/ui/LinkOpening.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "platform/registry/Profile.h"
#include "resources/CommandIds.h"

namespace {
constexpr const char* kSection = "General\\Files with Connections";
constexpr const char* kFilterSection = "General\\Files with Connections\\Filters";
constexpr const char* kFilterName = "Filter_String";

constexpr int kOpen = kvid::WindowId(33127);
constexpr int kOpenChangedDefault = kvid::WindowId(33147);
constexpr int kOpenChangedString = kvid::WindowId(33172);
constexpr int kOpenDisconnected = kvid::WindowId(33146);
constexpr int kOpenConnectionOnly = kvid::WindowId(33171);
constexpr int kOpenFileLocation = kvid::WindowId(33170);
constexpr int kSelectAll = kvid::WindowId(33148);
constexpr int kDelete = kvid::WindowId(33128);
constexpr int kProperties = kvid::WindowId(33173);
// The problem dialog's own buttons: a new query window in place of the file, and going on.
constexpr int kNewQueryButton = 33171;
constexpr int kContinueButton = 101;

// True for a regular file only, so a directory of that name counts as missing. On false, size and
// mtime keep what the caller put in them.
bool FileExists(const std::string& path, std::uint64_t* size = nullptr, time_t* mtime = nullptr) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (size) *size = static_cast<std::uint64_t>(st.st_size);
  if (mtime) *mtime = st.st_mtime;
  return true;
}

int Ask(wxWindow* parent, const std::string& text, long style) {
  return KvMessageBox(wxString::FromUTF8(text), style, parent);
}
}  // namespace

// Builds the controls, loads the settings into them, binds the events and then fills the list. The
// order matters: the settings must be in the boxes before ApplyFilter reads them back through
// ReadFilter.
CFilesWithConnectionDlg::CFilesWithConnectionDlg(wxWindow* parent, IFilesWithConnectionHost& host)
    : wxDialog(parent, wxID_ANY, "Open Files with Connection", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_host(host) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* filterRow = new wxBoxSizer(wxHORIZONTAL);
  filterRow->Add(new wxStaticText(this, 1205, "Fi&lter string(s)*:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  // wxTE_PROCESS_ENTER brings Enter to the combo's own handler, which runs Find; otherwise it
  // would press the default button, Open.
  m_cbFilter = new wxComboBox(this, 1005, wxEmptyString, wxDefaultPosition, wxSize(320, -1), 0, nullptr,
                              wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
  m_cbFilter->SetName("Filter");
  filterRow->Add(m_cbFilter, 1, wxEXPAND | wxRIGHT, 6);
  m_find = new wxButton(this, 1024, "&Find");
  m_resetAll = new wxButton(this, 1020, "&Reset All");
  m_toggle = new wxButton(this, 1208, "&+", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  filterRow->Add(m_find, 0, wxRIGHT, 4);
  filterRow->Add(m_resetAll, 0, wxRIGHT, 4);
  filterRow->Add(m_toggle, 0);
  top->Add(filterRow, 0, wxEXPAND | wxALL, 8);

  auto* labels = new wxBoxSizer(wxHORIZONTAL);
  m_optionsLabel = new wxStaticText(this, wxID_ANY, "Find options");
  labels->Add(m_optionsLabel, 1);
  m_filtered = new wxStaticText(this, 1206, "[Filtered]");
  labels->Add(m_filtered, 0);
  top->Add(labels, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

  m_lookAt = new wxStaticBoxSizer(wxHORIZONTAL, this, "Look at");
  // The "Look at" boxes are children of the static box, not of the dialog.
  wxWindow* box = m_lookAt->GetStaticBox();
  m_lookAtFileNames = new wxCheckBox(box, 1209, "F&ile names");
  m_lookAtFileContents = new wxCheckBox(box, 1215, "Fil&e contents");
  m_lookAtConnections = new wxCheckBox(box, 1210, "Connec&tions");
  m_lookAtConnectionStrings = new wxCheckBox(box, 1203, "Connection &strings");
  for (wxCheckBox* c : {m_lookAtFileNames, m_lookAtFileContents, m_lookAtConnections, m_lookAtConnectionStrings})
    m_lookAt->Add(c, 0, wxALL, 4);
  // One sizer holds both rows of options, so that OnToggleOptions can show or hide them together.
  m_options = new wxBoxSizer(wxVERTICAL);
  m_options->Add(m_lookAt, 0, wxEXPAND);
  auto* how = new wxBoxSizer(wxHORIZONTAL);
  m_matchCase = new wxCheckBox(this, 1007, "&Match case");
  m_wholeWord = new wxCheckBox(this, 1207, "Match &whole word");
  how->Add(m_matchCase, 0, wxALL, 4);
  how->Add(m_wholeWord, 0, wxALL, 4);
  m_options->Add(how, 0, wxEXPAND);
  top->Add(m_options, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

  m_list = new wxListCtrl(this, 1204, wxDefaultPosition, wxSize(720, 300), wxLC_REPORT);
  m_list->SetName("RememberedFiles");
  m_list->AppendColumn("File name");
  m_list->AppendColumn("Connection");
  top->Add(m_list, 1, wxEXPAND | wxALL, 8);

  auto* bottom = new wxBoxSizer(wxHORIZONTAL);
  m_applyAtStartup = new wxCheckBox(this, 1216, "A&pply filter settings by default");
  bottom->Add(m_applyAtStartup, 1, wxALIGN_CENTER_VERTICAL);
  m_open = new wxButton(this, 1212, "&Open");
  m_openDropDown = new wxButton(this, 1220, wxString::FromUTF8("\xe2\x96\xbe"), wxDefaultPosition, wxDefaultSize,
                                wxBU_EXACTFIT);
  m_openDropDown->SetToolTip("Open with other connections");
  m_openAll = new wxButton(this, 1213, "Open &All");
  m_close = new wxButton(this, wxID_CANCEL, "Close");
  bottom->Add(m_open, 0);
  bottom->Add(m_openDropDown, 0, wxRIGHT, 6);
  bottom->Add(m_openAll, 0, wxRIGHT, 6);
  bottom->Add(m_close, 0);
  top->Add(bottom, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  top->Add(new wxStaticText(this, wxID_ANY, "*Separate multiple filter strings by semicolon (;)."), 0,
           wxLEFT | wxRIGHT | wxBOTTOM, 8);
  SetSizerAndFit(top);
  m_open->SetDefault();

  // Settings, then the controls.
  m_lookAtFileNames->SetValue(kv::GetProfileInt(kSection, "LA FN", 1) != 0);
  m_lookAtFileContents->SetValue(kv::GetProfileInt(kSection, "LA File Contents", 0) != 0);
  m_lookAtConnections->SetValue(kv::GetProfileInt(kSection, "LA Conns", 1) != 0);
  m_lookAtConnectionStrings->SetValue(kv::GetProfileInt(kSection, "LA CS", 0) != 0);
  m_matchCase->SetValue(kv::GetProfileInt(kSection, "Match Case", 0) != 0);
  m_wholeWord->SetValue(kv::GetProfileInt(kSection, "Match Whole Word Only", 0) != 0);
  m_applyAtStartup->SetValue(kv::GetProfileInt(kSection, "Apply FS at Startup", 0) != 0);
  m_bOptionsShown = kv::GetProfileInt(kSection, "Show Options", 0) == 0;  // the toggle below inverts it
  m_filtered->Hide();
  OnToggleOptions();
  BindCommands();

  std::string error;
  // With nothing remembered there is no list to fill and no history to load; most controls are
  // switched off and Close takes the focus.
  if (m_host.RememberedFiles().empty()) {
    DisableWhenEmpty();
  } else {
    LoadComboHistory(kFilterName, m_cbFilter, kFilterSection);
    const bool history = m_cbFilter->GetCount() > 0;
    const bool filtered = kv::GetProfileInt(kSection, "Filtered", 0) == 1;
    const kv::fwc::Filter options = ReadFilter();
    const bool anyLookAt = options.fileNames || options.fileContents || options.connections || options.connectionStrings;
    // The stored filter is applied at once only if there is a history string, the user asked for
    // it, the last text was not empty, and at least one "Look at" box is ticked.
    const bool applyAtStart = history && m_applyAtStartup->GetValue() && filtered && anyLookAt;
    // Puts the first history string into the box before ApplyFilter reads it. If the filter is not
    // to be applied, the box is left alone until the list is filled.
    if (applyAtStart) m_cbFilter->SetSelection(0);
    m_host.SetStatusText(applyAtStart ? "Applying filter settings..." : "Please wait...");
    ApplyFilter(error);
    // Offers the stored string even when it was not applied, so that one press of Find uses it.
    if (history && filtered) m_cbFilter->SetValue(m_cbFilter->GetString(0));
    // Passing false sets the button without filling the list a second time.
    UpdateFindButton(false);
    if (RowCount() > 0) {
      m_list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
      m_list->SetFocus();
    } else if (applyAtStart) {
      m_cbFilter->SetFocus();
    } else {
      m_close->SetFocus();
    }
  }
  m_host.SetStatusText("");
  // Shown only now, when the list is filled and the status text is cleared.
  if (!error.empty()) KvMessageBox(wxString::FromUTF8(Trim(error)), wxOK | wxICON_STOP, this);
  CentreOnParent();
}

// Runs however the dialog was closed. The child controls still exist in this body, so their values
// can be read.
CFilesWithConnectionDlg::~CFilesWithConnectionDlg() { SaveSettings(); }

void CFilesWithConnectionDlg::BindCommands() {
  for (wxCheckBox* c : {m_lookAtFileNames, m_lookAtFileContents, m_lookAtConnections, m_lookAtConnectionStrings})
    c->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateFindButton(true); });
  m_cbFilter->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateFindButton(true); });
  m_cbFilter->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { UpdateFindButton(true); });
  // Find may move things about, so the focus goes back to the box for the next string.
  m_cbFilter->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
    OnFind();
    m_cbFilter->SetFocus();
  });
  m_find->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFind(); });
  m_resetAll->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnResetAll(); });
  m_toggle->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnToggleOptions(); });
  m_open->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OpenSelected(false, false, false, false); });
  // Opens the menu at the lower left corner of the arrow button, in the dialog's coordinates.
  m_openDropDown->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    ShowItemMenu(m_openDropDown->GetPosition() + wxPoint(0, m_openDropDown->GetSize().y), true);
  });
  m_openAll->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOpenAll(); });
  m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { OnColumnClick(e.GetColumn()); });
  m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) {
    if (!SelectedRows().empty()) OpenSelected(false, false, false, false);
  });
  // While ShowRows fills the list, selection events are passed on but leave the Open button alone;
  // FillList sets it afterwards.
  auto selectionChanged = [this](wxListEvent& e) {
    e.Skip();
    if (!m_bFilling) m_open->Enable(!SelectedRows().empty());
  };
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, selectionChanged);
  m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, selectionChanged);
  m_list->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
    wxPoint at = e.GetPosition();
    if (at == wxDefaultPosition) {
      // From the keyboard: at the focused row.
      wxRect r;
      const long focused = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
      at = focused >= 0 && m_list->GetItemRect(focused, r) ? m_list->ClientToScreen(r.GetBottomLeft())
                                                           : m_list->ClientToScreen(wxPoint(10, 10));
    }
    ShowItemMenu(ScreenToClient(at), false);
  });
  m_list->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_DELETE && !e.HasAnyModifiers()) {
      OnDelete();
    } else if (e.GetKeyCode() == 'A' && e.ControlDown() && !e.ShiftDown()) {
      SelectAll();
    } else {
      e.Skip();
    }
  });
  // On an option box Enter runs Find and the arrows walk the boxes, from the options toggle to
  // the list.
  const std::vector<wxWindow*> order = {m_toggle, m_lookAtFileNames, m_lookAtFileContents, m_lookAtConnections,
                                        m_lookAtConnectionStrings, m_matchCase, m_wholeWord, m_list};
  // The first and last windows are only neighbours and get no handler. With eight entries i runs
  // from 1 to 6: Up on "File names" reaches the toggle, Down on "Match whole word" reaches the
  // list. The vector is captured by value because it ends with this method.
  for (std::size_t i = 1; i + 1 < order.size(); ++i)
    order[i]->Bind(wxEVT_KEY_DOWN, [this, order, i](wxKeyEvent& e) {
      const int key = e.GetKeyCode();
      if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
        OnFind();
      else if ((key == WXK_RIGHT || key == WXK_DOWN) && !e.HasAnyModifiers())
        order[i + 1]->SetFocus();
      else if ((key == WXK_LEFT || key == WXK_UP) && !e.HasAnyModifiers())
        order[i - 1]->SetFocus();
      else
        e.Skip();
    });
  // The flags are, in order: disconnected, changed connection, connection only, string dialog. The
  // string dialog command sets the changed connection flag as well.
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenSelected(false, false, false, false); }, kOpen);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenSelected(false, true, false, false); }, kOpenChangedDefault);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenSelected(false, true, false, true); }, kOpenChangedString);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenSelected(true, false, false, false); }, kOpenDisconnected);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenSelected(false, false, true, false); }, kOpenConnectionOnly);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnOpenFileLocation(); }, kOpenFileLocation);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { SelectAll(); }, kSelectAll);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnDelete(); }, kDelete);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnProperties(); }, kProperties);
}

// --- rows

int CFilesWithConnectionDlg::RowCount() const { return m_list->GetItemCount(); }

// Row numbers from top to bottom, taken at the moment of the call. Deleting a row moves the ones
// below it up, so a result must not be used across a deletion.
std::vector<long> CFilesWithConnectionDlg::SelectedRows() const {
  std::vector<long> rows;
  for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
       i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    rows.push_back(i);
  return rows;
}

// The list may show a mark in front of a missing file's path; it is cut off here to get a path the
// file system understands.
std::string CFilesWithConnectionDlg::RowPath(long row) const {
  return kv::fwc::StripNotFoundPrefix(m_list->GetItemText(row, 0).utf8_string());
}

// The reference points into m_rows and ends with the next ShowRows or DeleteRow; callers that go
// on to change the list take a copy. An index outside m_rows throws.
const kv::fwc::Entry& CFilesWithConnectionDlg::RowEntry(long row) const {
  return m_rows.at(static_cast<std::size_t>(m_list->GetItemData(row))).entry;
}

// Replaces the whole list. `selected` goes by position and may be shorter than `rows`: the rows
// beyond its end are not selected.
void CFilesWithConnectionDlg::ShowRows(const std::vector<kv::fwc::Row>& rows, const std::vector<bool>& selected) {
  wxWindowUpdateLocker freeze(m_list);
  m_bFilling = true;
  m_list->DeleteAllItems();
  // From here on, item i and m_rows[i] belong together; the item data set below records it.
  m_rows = rows;
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const long item = m_list->InsertItem(static_cast<long>(i), wxString::FromUTF8(m_rows[i].shownPath));
    m_list->SetItem(item, 1, wxString::FromUTF8(m_rows[i].entry.caption));
    m_list->SetItemData(item, static_cast<long>(i));
    if (i < selected.size() && selected[i]) m_list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }
  // The first selected row is the list's current row too, as after opening: on a plain click
  // the list control drops a lone selected row only when it is its current row, so a row
  // selected here without being current would stay selected beside the clicked one.
  const long first = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (first >= 0) m_list->SetItemState(first, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
  // Automatic width needs content to measure, so an empty list gets two equal halves.
  const int width = m_list->GetClientSize().x;
  if (m_rows.empty()) {
    m_list->SetColumnWidth(0, width / 2);
    m_list->SetColumnWidth(1, width / 2);
  } else {
    m_list->SetColumnWidth(0, wxLIST_AUTOSIZE);
    m_list->SetColumnWidth(1, wxLIST_AUTOSIZE);
  }
  m_bFilling = false;
}

// Takes a fresh reading of the controls, so callers see the current state and not that of the last
// find.
kv::fwc::Filter CFilesWithConnectionDlg::ReadFilter() const {
  kv::fwc::Filter f;
  f.text = m_cbFilter->GetValue().utf8_string();
  f.fileNames = m_lookAtFileNames->GetValue();
  f.fileContents = m_lookAtFileContents->GetValue();
  f.connections = m_lookAtConnections->GetValue();
  f.connectionStrings = m_lookAtConnectionStrings->GetValue();
  f.matchCase = m_matchCase->GetValue();
  f.wholeWord = m_wholeWord->GetValue();
  return f;
}

// Fills the list from the remembered entries through the current filter. An exception leaves the
// rows empty and its text in `error`; the list is shown and the buttons are set in either case.
// True if there was no error text.
bool CFilesWithConnectionDlg::FillList(std::string& error) {
  wxBusyCursor wait;
  std::vector<kv::fwc::Row> rows;
  try {
    rows = kv::fwc::FilterEntries(m_host.RememberedFiles(), ReadFilter(), kv::fwc::RealDisk(), error);
  } catch (const std::bad_alloc&) {
    error = "Memory exception occurred.";
  } catch (const std::exception& e) {
    error = e.what();
  }
  // A vector with one true element selects the first row; the others stay unselected.
  ShowRows(rows, std::vector<bool>(rows.empty() ? 0 : 1, true));
  const bool any = RowCount() > 0;
  // Any row at all is enough, because the first one has just been selected.
  m_open->Enable(any);
  m_openDropDown->Enable(any);
  m_openAll->Enable(any);
  return error.empty();
}

// After a failure the "[Filtered]" label stays as it was.
void CFilesWithConnectionDlg::ApplyFilter(std::string& error) {
  if (FillList(error)) m_filtered->Show(!ReadFilter().Inactive());
  Layout();
}

// Find is enabled with a text, at least one "Look at" box and something to search. `refill` is
// true for the user's changes, so clearing the text or the last box brings the whole list back
// without pressing Find.
void CFilesWithConnectionDlg::UpdateFindButton(bool refill) {
  const kv::fwc::Filter f = ReadFilter();
  const bool anyLookAt = f.fileNames || f.fileContents || f.connections || f.connectionStrings;
  const bool enable = anyLookAt && !f.text.empty() && !m_host.RememberedFiles().empty();
  m_find->Enable(enable);
  // Without a usable filter the whole list comes back.
  if (refill && !enable) OnFind();
}

// Runs the filter for the button, the Enter key and a filter that has just become unusable. With
// text it also saves the settings.
void CFilesWithConnectionDlg::OnFind() {
  std::list<std::string>& entries = m_host.RememberedFiles();
  if (entries.empty()) return;
  if (ReadFilter().Inactive()) {
    std::size_t valid = 0;
    kv::fwc::Entry e;
    // Counts the remembered strings that can be split into an entry. With five strings, one of
    // them unreadable, four rows already are the full list and nothing has to be filled. The text
    // event sent by SetValue below can lead back here through UpdateFindButton, and it ends at
    // this test once all rows are shown.
    for (const std::string& s : entries) valid += kv::fwc::SplitEntry(s, e) ? 1 : 0;
    if (static_cast<std::size_t>(RowCount()) == valid) {
      m_filtered->Hide();
      return;
    }
  }
  // The text and the caret are read before the work and put back after it, because SaveSettings
  // hands the combo to the history and this may run while the user is typing.
  const wxString text = m_cbFilter->GetValue();
  long from = 0, to = 0;
  m_cbFilter->GetSelection(&from, &to);
  std::string error;
  ApplyFilter(error);
  if (!text.empty()) {
    SaveSettings();
    m_cbFilter->SetValue(text);
  }
  m_cbFilter->SetSelection(from, to);
  if (!error.empty()) KvMessageBox(wxString::FromUTF8(Trim(error)), wxOK | wxICON_STOP, this);
}

// Sets the same values the constructor uses when nothing is stored, and shows the whole list.
void CFilesWithConnectionDlg::OnResetAll() {
  m_lookAtFileNames->SetValue(true);
  m_lookAtFileContents->SetValue(false);
  m_lookAtConnections->SetValue(true);
  m_lookAtConnectionStrings->SetValue(false);
  m_matchCase->SetValue(false);
  m_wholeWord->SetValue(false);
  m_applyAtStartup->SetValue(false);
  // Unlike SetValue, ChangeValue sends no text event; the list is filled once below, and the Find
  // button has to be disabled by hand.
  m_cbFilter->ChangeValue("");
  m_find->Disable();
  std::string error;
  FillList(error);
  if (!error.empty()) {
    KvMessageBox(wxString::FromUTF8(Trim(error)), wxOK | wxICON_STOP, this);
    // Leaves before the label and the options are touched, since the list was not filled properly.
    return;
  }
  m_filtered->Hide();
  if (m_bOptionsShown) OnToggleOptions();
  Layout();
}

// Turns the options over. The constructor sets the flag to the opposite of the stored value and
// calls this once: a stored 0 starts as true and ends as hidden.
void CFilesWithConnectionDlg::OnToggleOptions() {
  m_bOptionsShown = !m_bOptionsShown;
  GetSizer()->Show(m_options, m_bOptionsShown, true);
  m_optionsLabel->Show(m_bOptionsShown);
  m_toggle->SetLabel(m_bOptionsShown ? "&-" : "&+");
  // The list gives the room the options take; the dialog grows only when it must.
  const wxSize need = GetSizer()->GetMinSize();
  const wxSize have = GetClientSize();
  // Each side grows on its own and neither shrinks: needing 500 by 420 with 720 by 400 at hand
  // gives 720 by 420.
  if (need.x > have.x || need.y > have.y) SetClientSize(wxSize(std::max(need.x, have.x), std::max(need.y, have.y)));
  Layout();
}

// Both columns share one direction, which turns over on each click, also when the other column was
// sorted before. The selection travels with its rows.
void CFilesWithConnectionDlg::OnColumnClick(int column) {
  if (column < 0 || column > 1 || m_rows.empty()) return;
  m_bSortAscending = !m_bSortAscending;
  std::vector<std::pair<kv::fwc::Row, bool>> rows;
  // The list row and the index into m_rows are the same number here: ShowRows inserts in order,
  // and DeleteRow removes from both.
  for (std::size_t i = 0; i < m_rows.size(); ++i)
    rows.emplace_back(m_rows[i], m_list->GetItemState(static_cast<long>(i), wxLIST_STATE_SELECTED) != 0);
  auto key = [column](const kv::fwc::Row& r) { return ToLowerAscii(column == 0 ? r.shownPath : r.entry.caption); };
  // Descending order swaps the operands instead of negating the result, which would call equal
  // keys "less" and break the sort's rule. Rows with equal keys keep their order in both
  // directions.
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
    return m_bSortAscending ? key(a.first) < key(b.first) : key(b.first) < key(a.first);
  });
  std::vector<kv::fwc::Row> sorted;
  std::vector<bool> selected;
  for (auto& r : rows) {
    sorted.push_back(std::move(r.first));
    selected.push_back(r.second);
  }
  ShowRows(sorted, selected);
}

void CFilesWithConnectionDlg::SelectAll() {
  // Also ends here for an empty list, where both counts are 0.
  if (static_cast<int>(SelectedRows().size()) == RowCount()) return;
  wxWindowUpdateLocker freeze(m_list);
  for (long i = 0; i < RowCount(); ++i) m_list->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// For an empty store, not merely an empty result: the filter box and Reset All are switched off
// too, because there is nothing they could bring back.
void CFilesWithConnectionDlg::DisableWhenEmpty() {
  m_cbFilter->Disable();
  m_find->Disable();
  m_resetAll->Disable();
  m_filtered->Hide();
  m_open->Disable();
  m_openDropDown->Disable();
  m_openAll->Disable();
  m_close->SetFocus();
}

// Called after a deletion and when opening ends with the dialog still up. It selects the focused
// row, or else the first one, so that an enabled Open button has something to work on.
void CFilesWithConnectionDlg::AfterRowsChanged() {
  const bool any = RowCount() > 0;
  const long focused = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
  if (focused >= 0)
    m_list->SetItemState(focused, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  else if (any)
    m_list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_open->Enable(any);
  m_openDropDown->Enable(any);
  m_openAll->Enable(any);
  // If the filter hides all that remains, the store is not empty and the filter controls stay
  // usable.
  if (m_host.RememberedFiles().empty()) DisableWhenEmpty();
}

// Stores the text in the history and all the options in the profile. An empty text is not added to
// the history.
void CFilesWithConnectionDlg::SaveSettings() {
  const wxString text = m_cbFilter->GetValue();
  if (!text.empty()) SaveComboHistory(text.utf8_string(), m_cbFilter, kFilterSection, kFilterName);
  // One write of the store for all of them.
  kv::ProfileBatch batch;
  // Goes by the text in the box, whether or not it was applied to the list. The constructor reads
  // it back to decide if the history string is offered.
  batch.WriteInt(kSection, "Filtered", text.empty() ? 0 : 1);
  batch.WriteInt(kSection, "Show Options", m_bOptionsShown ? 1 : 0);
  batch.WriteInt(kSection, "LA FN", m_lookAtFileNames->GetValue() ? 1 : 0);
  batch.WriteInt(kSection, "LA File Contents", m_lookAtFileContents->GetValue() ? 1 : 0);
  batch.WriteInt(kSection, "LA Conns", m_lookAtConnections->GetValue() ? 1 : 0);
  batch.WriteInt(kSection, "LA CS", m_lookAtConnectionStrings->GetValue() ? 1 : 0);
  batch.WriteInt(kSection, "Match Case", m_matchCase->GetValue() ? 1 : 0);
  batch.WriteInt(kSection, "Match Whole Word Only", m_wholeWord->GetValue() ? 1 : 0);
  batch.WriteInt(kSection, "Apply FS at Startup", m_applyAtStartup->GetValue() ? 1 : 0);
  batch.Commit();
}

// --- the item menu

wxMenu* CFilesWithConnectionDlg::MakeItemMenu(bool dropDown) {
  // Builds the menu from the present selection; the caller owns the result. The arrow button's
  // menu stops after the opening commands, while the list's own goes on with selection, deletion
  // and properties.
  const std::vector<long> sel = SelectedRows();
  const bool none = sel.empty();
  const bool one = sel.size() == 1;
  // The disk is asked for a lone selected item only. With several, missing files are dealt with
  // one by one in OpenSelected.
  const bool oneMissing = one && !FileExists(RowPath(sel[0]));
  auto* menu = new wxMenu;
  menu->Append(kOpen, "&Open")->Enable(!none);
  auto* changed = new wxMenu;
  changed->Append(kOpenChangedDefault, "(Default)...")->Enable(!none);
  changed->Append(kOpenChangedString, "Connection &String...")->Enable(!none);
  menu->AppendSubMenu(changed, "Open with Chan&ged Connection");
  menu->AppendSeparator();
  menu->Append(kOpenDisconnected, "Open &File(s) Disconnected")->Enable(!none && !oneMissing);
  menu->Append(kOpenConnectionOnly, "Open &Connection(s) Only")->Enable(!none);
  menu->AppendSeparator();
  // A missing file's location is offered too: the command says that the file is not found.
  menu->Append(kOpenFileLocation, "Open File &Location")->Enable(one);
  if (dropDown) return menu;
  menu->AppendSeparator();
  menu->Append(kSelectAll, "&Select All")->Enable(static_cast<int>(sel.size()) != RowCount());
  menu->Append(kDelete, "D&elete")->Enable(!none);
  menu->AppendSeparator();
  menu->Append(kProperties, "&Properties")->Enable(one);
  return menu;
}

void CFilesWithConnectionDlg::ShowItemMenu(const wxPoint& at, bool dropDown) {
  // The menu must outlive PopupMenu, which returns when it has been dismissed. Popping it up on
  // the dialog sends the chosen command to the handlers bound there.
  std::unique_ptr<wxMenu> menu(MakeItemMenu(dropDown));
  PopupMenu(menu.get(), at);
}

// --- opening

bool CFilesWithConnectionDlg::AllowStoredDriver(const kv::fwc::Entry& entry) {
  // The installed drivers are read on first need and kept for the dialog's lifetime.
  if (!m_bDriversRead) {
    m_installedDrivers = m_host.InstalledDrivers();
    m_bDriversRead = true;
  }
  const std::string driver = kv::fwc::UnregisteredDriver(entry.connect, m_installedDrivers);
  if (driver.empty()) return true;
  // A remembered string could name any library; loading it is the user's decision.
  return Ask(this,
             "'" + entry.caption + "'\nThe connection string names the driver '" + driver +
                 "', which is not an installed ODBC driver. Connecting loads it as a program library.\n\n"
                 "Do you want to connect with it?",
             wxYES_NO | wxICON_QUESTION) == wxYES;
}

bool CFilesWithConnectionDlg::Open(const IFilesWithConnectionHost::OpenRequest& request, bool& openFailed) {
  // Set for a file that could not be opened, as opposed to a connection that failed; OpenSelected
  // treats the two differently.
  openFailed = false;
  wxWindow* focus = wxWindow::FindFocus();
  // Keeps the user from starting another command here while the host is opening. The dialog must
  // be enabled again on each way out, so the catch block does it before passing the exception on.
  Disable();
  bool opened = false;
  try {
    opened = m_host.OpenEntry(request, openFailed);
  } catch (...) {
    Enable();
    throw;
  }
  Enable();
  // Follows Enable because a disabled window cannot take the focus. The window may be going away
  // by now, hence the test.
  if (focus && !focus->IsBeingDeleted()) focus->SetFocus();
  return opened;
}

void CFilesWithConnectionDlg::OnOpenAll() {
  // Takes in the rows shown, so entries hidden by the filter are not opened.
  SelectAll();
  OpenSelected(false, false, false, false);
}

// Opens the selected items in list order. For each, it connects only, opens the file, or offers a
// new query window when the file is missing or too large. The inner steps use `break` to stop the
// run and `continue` for the next item.
void CFilesWithConnectionDlg::OpenSelected(bool disconnected, bool changedConnection, bool connectionOnly,
                                           bool stringDialog) {
  wxBusyCursor wait;
  wxWindow* focus = wxWindow::FindFocus();
  // Row numbers taken once for the whole run. They stay right because the run stops after the one
  // place that deletes a row.
  std::vector<long> rows = SelectedRows();
  const int selectedCount = static_cast<int>(rows.size());
  bool closeAtEnd = true;
  std::string errorText;
  // Used only in the problem dialog's caption.
  const std::string variant = connectionOnly ? "Open" : disconnected ? "Open File(s) Disconnected"
                              : stringDialog      ? "Open with Changed Connection > Connection String"
                              : changedConnection ? "Open with Changed Connection > (Default)"
                                                  : "Open";
  try {
    for (int i = 0; i < selectedCount; ++i) {
      const long row = rows[static_cast<std::size_t>(i)];
      // With three items selected, it is 2 for the first and 0 for the last.
      const int left = selectedCount - i - 1;
      const kv::fwc::Entry entry = RowEntry(row);
      const std::string path = RowPath(row);
      // Set anew for each item, so the last one handled decides whether the dialog closes.
      closeAtEnd = true;
      IFilesWithConnectionHost::OpenRequest request;
      request.connect = entry.connect;
      request.changeConnection = changedConnection;
      request.connectionStringDialog = stringDialog;
      // Returns false to stop the run. With three items, a failure of the first asks whether to go
      // on; a failure of the last has nothing left to ask about, returns true and leaves the
      // dialog open.
      auto connectionFailed = [&]() {
        SetFocus();
        closeAtEnd = false;
        if (selectedCount > 1 && left > 0) {
          const int answer = Ask(this,
                                 "'" + entry.caption + "'\nThe connection could not be established.\n\n"
                                 "Do you want to continue with processing other selected items?",
                                 wxYES_NO | wxICON_QUESTION);
          if (answer != wxYES) return false;
          closeAtEnd = true;
        }
        return true;
      };
      // Asks about an unknown driver only when the stored string itself is going to be used: not
      // when opening disconnected, not when the user edits the string in a dialog first, and not
      // for an empty string. A refusal is handled like a failed connection.
      auto connecting = [&](const IFilesWithConnectionHost::OpenRequest& r) {
        return r.disconnected || r.connectionStringDialog || r.connect.empty() || AllowStoredDriver(entry);
      };
      bool openFailed = false;
      if (connectionOnly) {
        // The path stays empty and the disk is not asked, so this works for missing files too.
        if (!connecting(request) || !Open(request, openFailed)) {
          if (!connectionFailed()) break;
        }
        continue;
      }
      std::uint64_t size = 0;
      const bool exists = FileExists(path, &size);
      // A file of exactly kMaxFileSize bytes is already too large.
      const bool tooLarge = exists && size >= kv::fwc::kMaxFileSize;
      if (exists && !tooLarge) {
        request.path = path;
        // Without a connect string there is nothing to connect with or change, whatever the entry
        // says.
        if (disconnected) {
          request.connect.clear();
          request.disconnected = true;
          request.changeConnection = false;
        }
        // If the driver is refused, Open is not called and openFailed stays false, which leads to
        // the connection question below.
        const bool opened = connecting(request) && Open(request, openFailed);
        if (openFailed) {
          SetFocus();
          // The run ends here and the dialog closes, whichever answer is given; the remaining
          // items are not opened. Going on after DeleteRow would use row numbers that have
          // shifted.
          closeAtEnd = true;
          if (Ask(this,
                  "'" + path + "'\nThe file could not be opened.\n\nDo you want to permanently delete the item\n'" + path +
                      " | " + entry.caption + "'\nfrom the list?",
                  wxYES_NO | wxICON_QUESTION) == wxYES) {
            std::string error;
            DeleteRow(row, error);
            AfterRowsChanged();
          }
          break;
        }
        if (!opened && !connectionFailed()) break;
        continue;
      }
      // A missing or too large file: open a new query window instead, go on, or stop.
      SetFocus();
      const std::string problem = tooLarge ? "The file size is too large to open." : "File not found.";
      const std::string caption = variant + " - " + kProgramCaption;
      std::string newQuery;
      // Stays empty when opening disconnected, since a new window for the connection makes no
      // sense there. An empty text means that no such choice is offered.
      if (!disconnected)
        newQuery = changedConnection
                       ? std::string(stringDialog ? "New Query with Changed Connection > Connection String...\n"
                                                  : "New Query with Changed Connection > (Default)...\n") +
                             "[Open a new query window with changed connection attributes using currently "
                             "selected connection attributes.]"
                       : "New Query?\n[Open a new query window using currently selected connection attributes.]";
      // From here on wxYES means a new query window, wxNO means go on with the next item, and
      // wxCANCEL means stop.
      int answer = ShowItemProblemDialog(path, problem, caption, entry, selectedCount, left, newQuery);
      if (answer == 0) {
        // No task dialog: a message box asks the same.
        std::string text = "'" + path + "'\n" + problem + "\n\n";
        if (!newQuery.empty()) {
          text += "Connection:\n\n" + entry.caption + "\n\n" + ReplaceAll(newQuery, "...", "...?");
          answer = KvMessageBox(wxString::FromUTF8(text),
                                (selectedCount > 1 ? wxYES_NO | wxCANCEL : wxYES_NO) | wxICON_QUESTION, this);
          // With a single item there is no next one to go on with, so No means stop.
          if (selectedCount == 1 && answer == wxNO) answer = wxCANCEL;
        } else if (selectedCount > 1 && left > 0) {
          text += "Do you want to continue with processing other selected items?";
          // The question is turned round here: Yes to "continue" becomes wxNO, the code for the
          // next item.
          answer = KvMessageBox(wxString::FromUTF8(text), wxYES_NO | wxICON_QUESTION, this) == wxYES ? wxNO : wxCANCEL;
        } else {
          KvMessageBox(wxString::FromUTF8(TrimRight(text)), wxOK | wxICON_STOP, this);
          answer = wxCANCEL;
        }
      }
      if (answer == wxYES) {
        // Without a path the request asks for a query window on the connection alone.
        request.path.clear();
        if (!connecting(request) || !Open(request, openFailed)) {
          if (!connectionFailed()) break;
        }
        continue;
      }
      // Going on after a problem with the last item leaves the dialog open; with items left, the
      // next one sets the flag again.
      closeAtEnd = false;
      if (answer != wxNO) break;
    }
  } catch (const std::exception& e) {
    // Also catches what Open passes on and an index RowEntry rejects. The dialog stays open after
    // the message.
    errorText = e.what();
  } catch (...) {
    errorText = "An unknown error has occurred.";
  }
  if (!errorText.empty()) {
    KvMessageBox(wxString::FromUTF8(Trim(errorText)), wxOK | wxICON_STOP, this);
  } else if (closeAtEnd) {
    if (IsModal()) EndModal(wxID_OK);
    // The dialog is on its way out, so selection and focus are not put right.
    return;
  }
  AfterRowsChanged();
  if (focus && !focus->IsBeingDeleted()) focus->SetFocus();
}

// Offers up to three ways on from a missing or too large file and returns wxYES, wxNO or wxCANCEL
// as OpenSelected reads them, or 0 when no dialog came up.
int CFilesWithConnectionDlg::ShowItemProblemDialog(const std::string& path, const std::string& problem,
                                                   const std::string& caption, const kv::fwc::Entry& entry,
                                                   int selectedCount, int left, const std::string& newQuery) {
  CKVTaskDialog dialog("", "'" + path + "'\n" + problem, caption, TDCBF_CANCEL_BUTTON, "Press Ctrl+C to copy.");
  dialog.SetMainIcon(TD_ERROR_ICON);
  dialog.SetDefaultButton(TDID_CANCEL);
  dialog.SetDialogWidth(300);
  dialog.SetExpansionArea(entry.caption + " - Connection String\n\n" + entry.connect, "&Hide item properties",
                          "S&how item properties");
  dialog.SetVerificationText("&Show item properties by default");
  const bool showProps = kv::GetProfileInt(kSection, "Show Item Props", 0) != 0;
  dialog.SetVerificationChecked(showProps);
  int options = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  if (showProps) options |= TDF_EXPANDED_BY_DEFAULT;
  // Command links show the text before the line break as a title and the rest as a note. They are
  // used only when there is a button of our own to add.
  if (!newQuery.empty() || selectedCount > 1) options |= TDF_USE_COMMAND_LINKS;
  dialog.SetOptions(options);
  if (!newQuery.empty()) {
    std::string text = newQuery;
    // The text is worded for the message box. For the button, "New Query?" and the bracketed line
    // below it become "&New Query" and the plain line.
    for (const char* cut : {"?", "[", "]"}) text = ReplaceAll(text, cut, "");
    dialog.AddButton("&" + text, kNewQueryButton);
  }
  if (selectedCount > 1) {
    dialog.AddButton("&Continue\nKeep processing other selected items.", kContinueButton);
    // On the last item the button is shown but disabled, so that the dialog looks the same for the
    // whole run.
    dialog.EnableButton(kContinueButton, left > 0);
  }
  const int chosen = dialog.DoModal(this);
  // Nothing was shown, so the tick box must not be stored.
  if (chosen == 0) return 0;
  kv::WriteProfileInt(kSection, "Show Item Props", dialog.GetVerificationChecked() ? 1 : 0);
  return chosen == kNewQueryButton ? wxYES : chosen == kContinueButton ? wxNO : wxCANCEL;
}

// --- deleting and the item commands

bool CFilesWithConnectionDlg::DeleteRow(long row, std::string& error) {
  // Removes one item from the list, from m_rows and from the host's store. The visible part goes
  // first; if the list refuses, the store is left untouched.
  try {
    // A copy, because the erase below destroys the entry that RowEntry refers to.
    const kv::fwc::Entry entry = RowEntry(row);
    // Read while the item still exists.
    const std::size_t index = static_cast<std::size_t>(m_list->GetItemData(row));
    if (!m_list->DeleteItem(row)) return false;
    // The remaining rows point past the removed one.
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(index));
    // With data 0, 1, 2, 3 and index 1 removed, the items left hold 0, 2, 3 and are set to 0, 1,
    // 2.
    for (long i = 0; i < RowCount(); ++i) {
      const long data = m_list->GetItemData(i);
      if (data > static_cast<long>(index)) m_list->SetItemData(i, data - 1);
    }
    // Works on the host's own list, so the entry is gone from there as soon as this returns.
    kv::fwc::RemoveEntry(m_host.RememberedFiles(), entry);
    m_host.ForgetFolderLocation(entry.path, entry.caption);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

void CFilesWithConnectionDlg::OnDelete() {
  if (SelectedRows().empty()) return;
  if (Ask(this, "Are you sure you want to permanently delete the selected item(s) from the list?",
          wxYES_NO | wxICON_QUESTION) != wxYES)
    return;
  std::string error;
  {
    wxWindowUpdateLocker freeze(m_list);
    // The selection is read again after each deletion, since rows move up: of rows 2 and 5, the
    // second is row 4 once the first is gone. Stopping at a failure keeps the loop from trying the
    // same row for ever.
    for (std::vector<long> sel = SelectedRows(); !sel.empty(); sel = SelectedRows())
      if (!DeleteRow(sel.front(), error)) break;
    // Fits the columns to the rows that are left; an empty list keeps its widths.
    if (RowCount() > 0) {
      m_list->SetColumnWidth(0, wxLIST_AUTOSIZE);
      m_list->SetColumnWidth(1, wxLIST_AUTOSIZE);
    }
  }
  m_list->SetFocus();
  // Comes before the error box, so the buttons already match the list while the message is up.
  AfterRowsChanged();
  if (!error.empty()) KvMessageBox(wxString::FromUTF8(error), wxOK | wxICON_STOP, this);
}

void CFilesWithConnectionDlg::OnOpenFileLocation() {
  const std::vector<long> sel = SelectedRows();
  if (sel.empty()) return;
  const std::string path = RowPath(sel.front());
  // Asked of the disk now and not taken from the mark in the list, which dates from the last
  // filling.
  if (!FileExists(path)) {
    KvMessageBox(wxString::FromUTF8("'" + path + "'\nFile not found."), wxOK | wxICON_STOP, this);
    return;
  }
  ShowFolderFromWindow(this, path);
}

void CFilesWithConnectionDlg::OnProperties() {
  wxBusyCursor wait;
  const std::vector<long> sel = SelectedRows();
  if (sel.empty()) return;
  const std::string path = RowPath(sel.front());
  // A reference is enough, as nothing here changes m_rows.
  const kv::fwc::Entry& entry = RowEntry(sel.front());
  std::uint64_t size = 0;
  time_t mtime = 0;
  // Size and time are read afresh. For a missing file the size stays 0 and the date empty, and
  // `exists` tells PropertiesText so.
  const bool exists = FileExists(path, &size, &mtime);
  std::string modified;
  if (exists) {
    const wxDateTime when(mtime);
    modified = (when.FormatDate() + " " + when.FormatTime()).utf8_string();
  }
  // The text ends with "[Press Ctrl+C to copy.]", which the box does.
  KvCopyableMessageBox(
      wxString::FromUTF8(kv::fwc::PropertiesText(path, exists, size, modified, entry.caption, entry.connect)),
      wxOK | wxICON_INFORMATION, this);
}
