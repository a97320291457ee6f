// The pages with lists: Functions, Data Types, Identifiers and Limits.
#include <wx/app.h>
#include <wx/imaglist.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

#include "common/ErrorText.h"
#include "common/ui/ControlHelpers.h"
#include "common/ui/LinkOpening.h"
#include "common/ui/MessageBox.h"
#include "common/ui/StaticLink.h"
#include "drvinfo/DrvinfoServer.h"
#include "drvinfo/InfoHelpers.h"
#include "drvinfo/ui/InfoPage.h"

namespace {

// SetImageList only lends the images, so several lists can share them and `checks` must outlive
// the list; null leaves the rows without marks. The width of -1 is left to the toolkit, and the
// height of 120 is a starting size the sizers can enlarge.
wxListCtrl* MakeCheckList(wxWindow* parent, int id, bool header, wxImageList* checks, bool vistaOrLater) {
  long style = wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_THEME;
  if (!header) style |= wxLC_NO_HEADER;
  auto* list = new wxListCtrl(parent, id, wxDefaultPosition, wxSize(-1, 120), style);
  if (checks) list->SetImageList(checks, wxIMAGE_LIST_SMALL);
  if (vistaOrLater) SetExplorerTheme(list, true);
  return list;
}

wxStaticText* Caption(wxWindow* parent, const char* text) {
  return new wxStaticText(parent, wxID_ANY, wxString::FromUTF8(text));
}

// The link as the caller wrote it, without the quotes a command line may have put around it.
std::string StripQuotes(std::string link) {
  while (link.size() >= 2 && link.front() == '"' && link.back() == '"') link = link.substr(1, link.size() - 2);
  // Pairs of quotes are peeled off until the ends no longer match, and a lone quote stays because
  // it is shorter than two characters.
  return link;
}

}  // namespace

// ---- Functions

// Opened when the caller gives no link of its own: a search for the ODBC reference's appendix
// on scalar functions.
static const char* const kBuiltInScalarLink =
    "https://duckduckgo.com/?q=ODBC+Programmer%27s+Reference+Appendix+E+Scalar+Functions";

CFunctions::CFunctions(wxWindow* parent, DriverInfoSource& source, wxImageList* checks, const std::string& link,
                       bool vistaOrLater, int explorerTheme)
    : CInfoPage(parent, source, std::make_unique<drvinfo::FunctionsData>(), "Functions") {
  // A link given as "abc" in quotes becomes abc. A pair of quotes with nothing between them
  // becomes empty and so gets the built-in link, just like a caller that gave none.
  m_strLink = StripQuotes(link);
  if (m_strLink.empty()) m_strLink = kBuiltInScalarLink;

  m_listApi = MakeCheckList(this, 1001, false, checks, vistaOrLater);
  m_listApi->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, 130);
  m_listScalar = MakeCheckList(this, 1002, true, checks, vistaOrLater);
  m_listScalar->InsertColumn(0, "Name", wxLIST_FORMAT_LEFT, 120);
  m_listScalar->InsertColumn(1, "Category", wxLIST_FORMAT_LEFT, 120);
  m_wndScalarLink = new CStaticLink(this, 202, "ODBC &Scalar Functions:", m_strLink);
  // The link's opener is watched by code of this component: it stays loaded until the last
  // opener it started has ended.
  SetOpenerWatchHooks(&DrvinfoModuleLock, &DrvinfoModuleUnlock);

  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(Caption(this, "ODBC &API Functions:"), 0, wxBOTTOM, 4);
  left->Add(m_listApi, 1, wxEXPAND);
  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(m_wndScalarLink, 0, wxBOTTOM, 4);
  right->Add(m_listScalar, 1, wxEXPAND);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  // The lists share the width 2 to 3, as the scalar list has two columns to show.
  row->Add(left, 2, wxEXPAND | wxALL, 8);
  row->Add(right, 3, wxEXPAND | wxALL, 8);
  SetSizer(row);

  m_listScalar->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& event) {
    wxBusyCursor wait;
    SortByColumn(m_listScalar, event.GetColumn());
  });
}

// The flag is flipped before the sort and starts as true, so the first click sorts descending. It
// belongs to the page and not to a column: a click on Name sorts descending, and a following click
// on Category sorts ascending. A column outside the list's range, such as the -1 of a click beside
// the headers, changes neither the flag nor the rows.
void CFunctions::SortByColumn(wxListCtrl* list, int column) {
  if (column < 0 || column >= list->GetColumnCount()) return;
  m_bSortAscending = !m_bSortAscending;
  CListCtrlSorter sorter(list, column);
  sorter.Sort(m_bSortAscending);
}

// Replaces the base version without calling ShowData, since this page puts nothing into m_values
// or m_checks.
void CFunctions::LoadData() {
  if (m_source.IsOpen()) {
    auto& data = static_cast<drvinfo::FunctionsData&>(*m_data);
    // The read comes before any list is frozen or emptied, so if it throws, both lists are still
    // usable and keep their old rows. The cast above holds because the constructor made the data
    // as FunctionsData.
    data.LoadData(m_source);
    m_listApi->Freeze();
    m_listApi->DeleteAllItems();
    for (const auto& f : data.m_api)
      m_listApi->InsertItem(m_listApi->GetItemCount(), wxString::FromUTF8(f.name), f.supported ? 1 : 0);
    m_listApi->SetColumnWidth(0, wxLIST_AUTOSIZE_USEHEADER);
    m_listApi->Thaw();
    m_listScalar->Freeze();
    m_listScalar->DeleteAllItems();
    for (const auto& f : data.m_scalar) {
      // The category is set through the index that InsertItem returned, while the rows still stand
      // in reading order; the sort comes after the last row is complete.
      long item = m_listScalar->InsertItem(m_listScalar->GetItemCount(), wxString::FromUTF8(f.name), f.supported ? 1 : 0);
      m_listScalar->SetItem(item, 1, wxString::FromUTF8(f.category));
    }
    // The list stands sorted by name, case ignored, whatever the category.
    CListCtrlSorter(m_listScalar, 0).Sort(true);
    m_listScalar->Thaw();
  }
  // Done outside the test for an open source, so the headers get a fitting width even on a page
  // without rows.
  m_listScalar->SetColumnWidth(0, wxLIST_AUTOSIZE_USEHEADER);
  m_listScalar->SetColumnWidth(1, wxLIST_AUTOSIZE_USEHEADER);
}

// ---- Data Types

CDataTypes::CDataTypes(wxWindow* parent, DriverInfoSource& source)
    : CInfoPage(parent, source, std::make_unique<drvinfo::DataTypesData>(), "Data Types") {
  m_listTypes = new wxListBox(this, 1006, wxDefaultPosition, wxSize(180, 150), 0, nullptr, wxLB_SINGLE | wxLB_HSCROLL);
  m_listConversions =
      new wxListBox(this, 1020, wxDefaultPosition, wxSize(200, 150), 0, nullptr, wxLB_SINGLE | wxLB_HSCROLL);
  auto* details = new wxFlexGridSizer(2, 4, 8);
  details->AddGrowableCol(1, 1);
  details->Add(Caption(this, "SQL Type:"), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
  // This field is a text control, so it cannot go into m_values, which holds static texts.
  // OnSelChangeTypeList fills it by its id, 1008.
  auto* sqlType = new wxTextCtrl(this, 1008, wxString(), wxDefaultPosition, wxSize(180, -1), wxTE_READONLY);
  m_editSqlType = sqlType;
  details->Add(sqlType, 1, wxEXPAND);
  static const std::pair<int, const char*> kLabels[] = {
      {1009, "Precision:"}, {1010, "Literal Prefix,Suffix:"}, {1011, "Create Parameters:"}, {1012, "Nullable:"},
      {1013, "Case Sensitive:"}, {1014, "Searchable:"}, {1015, "Unsigned:"}, {1016, "Money:"},
      {1017, "Auto Increment:"}, {1018, "Minimum Scale:"}, {1019, "Maximum Scale:"}};
  // These rows are made by hand rather than by MakeTextRows, but their controls are recorded in
  // m_values all the same, so that a selection can find them by id.
  for (const auto& [id, label] : kLabels) {
    details->Add(Caption(this, label), 0, wxALIGN_RIGHT);
    auto* value = new wxStaticText(this, id, wxString());
    details->Add(value, 1, wxEXPAND);
    m_values[id] = value;
  }
  auto* types = new wxBoxSizer(wxVERTICAL);
  types->Add(Caption(this, "&Data Types:"), 0, wxBOTTOM, 4);
  types->Add(m_listTypes, 1, wxEXPAND);
  auto* conversions = new wxBoxSizer(wxVERTICAL);
  conversions->Add(Caption(this, "&CONVERT conversions:"), 0, wxBOTTOM, 4);
  conversions->Add(m_listConversions, 1, wxEXPAND);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(types, 1, wxEXPAND | wxALL, 8);
  row->Add(details, 0, wxALL, 8);
  row->Add(conversions, 1, wxEXPAND | wxALL, 8);
  SetSizer(row);
  // The event comes from the user's choice only. A selection set by code does not send it, which
  // is why LoadData calls the handler itself.
  m_listTypes->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnSelChangeTypeList(); });
}

// Unlike the other pages, this one keeps a failed read to itself and returns normally, so the
// sheet goes on to load the pages after it. Types and list are emptied before the read, so a
// second load that fails does not leave the first one's names standing.
void CDataTypes::LoadData() {
  auto& data = static_cast<drvinfo::DataTypesData&>(*m_data);
  if (!m_source.IsOpen()) return;
  data.m_types.clear();
  m_listTypes->Clear();
  try {
    data.LoadData(m_source);
  } catch (...) {
    // Drops the types read before the failure, so that the data agrees with the empty list box.
    data.m_types.clear();
    // A read the user canceled ends the sheet's loading; the sheet says so.
    if (!m_source.IsOpen()) throw;
    // The text is fetched inside the handler, while the exception is still the current one; the
    // queued call below runs long after that and carries a copy.
    std::string text = drvinfo::CurrentExceptionText();
    // The sheet may not be on the screen yet: the box comes once it is.
    wxWeakRef<wxWindow> self(this);
    // The weak reference turns null if the page is destroyed before the queued call runs, and the
    // box then comes up without a parent instead of using a dead window.
    wxTheApp->CallAfter([self, text] { KvMessageBox(wxString::FromUTF8(text), wxOK | wxICON_ERROR, self.get()); });
    return;
  }
  std::vector<std::string> names;
  for (const auto& t : data.m_types) names.push_back(t.name);
  FillSortedListBox(m_listTypes, names);
  // With no types there is nothing to select, and the details stay as they were.
  if (m_listTypes->GetCount() > 0) {
    m_listTypes->SetSelection(0);
    OnSelChangeTypeList();
  }
}

void CDataTypes::OnSelChangeTypeList() {
  auto& data = static_cast<drvinfo::DataTypesData&>(*m_data);
  int selection = m_listTypes->GetSelection();
  // The type is looked up by name because the list box is sorted and its positions do not match
  // m_types. If the driver reports varchar and then integer, row 0 shows integer while m_types[0]
  // is varchar. No selection passes an empty name.
  std::string name = selection == wxNOT_FOUND ? std::string() : m_listTypes->GetString(selection).utf8_string();
  drvinfo::DataTypesData::Details details = data.DetailsOf(m_source, name);
  for (const auto& t : details.texts) {
    // ChangeValue replaces the text without sending a text event. A detail whose id has no control
    // on this page is passed over.
    if (t.id == 1008)
      static_cast<wxTextCtrl*>(m_editSqlType)->ChangeValue(wxString::FromUTF8(t.value));
    else if (auto it = m_values.find(t.id); it != m_values.end())
      it->second->SetLabelText(wxString::FromUTF8(t.value));
  }
  // The conversions belong to the selected type, so the list is replaced as a whole with each
  // selection.
  FillSortedListBox(m_listConversions, details.conversions);
  Layout();
}

// ---- Identifiers

CIdentifiers::CIdentifiers(wxWindow* parent, DriverInfoSource& source)
    : CInfoPage(parent, source, std::make_unique<drvinfo::IdentifiersData>(), "Identifiers") {
  m_listOdbc = new wxListBox(this, 1066, wxDefaultPosition, wxSize(150, 150), 0, nullptr,
                             wxLB_SINGLE | wxLB_HSCROLL);
  m_listDriver = new wxListBox(this, 1068, wxDefaultPosition, wxSize(150, 150), 0, nullptr,
                               wxLB_SINGLE | wxLB_HSCROLL);
  auto* special = new wxTextCtrl(this, 1070, wxString(), wxDefaultPosition, wxSize(-1, 48),
                                 wxTE_MULTILINE | wxTE_READONLY);
  // Kept apart from the rows of MakeTextRows because it is a scrolling text control; LoadData has
  // to fill it separately.
  m_editSpecial = special;
  auto* odbc = new wxBoxSizer(wxVERTICAL);
  odbc->Add(Caption(this, "ODBC &Keywords:"), 0, wxBOTTOM, 4);
  odbc->Add(m_listOdbc, 1, wxEXPAND);
  auto* driver = new wxBoxSizer(wxVERTICAL);
  driver->Add(Caption(this, "&Driver-Specific Keywords:"), 0, wxBOTTOM, 4);
  driver->Add(m_listDriver, 1, wxEXPAND);
  auto* texts = new wxBoxSizer(wxVERTICAL);
  texts->Add(MakeTextRows({1069, 1077, 1078, 1071, 1074, 1075, 1035, 1036, 1037, 1038}), 0, wxEXPAND | wxBOTTOM, 6);
  texts->Add(Caption(this, "Special Characters:"), 0, wxBOTTOM, 4);
  texts->Add(special, 1, wxEXPAND);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(odbc, 1, wxEXPAND | wxALL, 8);
  row->Add(driver, 1, wxEXPAND | wxALL, 8);
  row->Add(texts, 2, wxEXPAND | wxALL, 8);
  SetSizer(row);
  // These keywords are a constant of the program and not an answer of the driver, so they are
  // filled in once here and show even when the connection is closed.
  FillSortedListBox(m_listOdbc, drvinfo::SplitKeywords(drvinfo::kOdbcKeywords));
}

// Does the base version's work itself, because the driver's keywords and the special characters
// must be copied from the data after the read and ShowData reaches neither.
void CIdentifiers::LoadData() {
  if (!m_source.IsOpen()) return;
  auto& data = static_cast<drvinfo::IdentifiersData&>(*m_data);
  data.LoadData(m_source);
  FillSortedListBox(m_listDriver, data.m_driverKeywords);
  // Text 1070 has no entry in m_values, so it is taken from the data by its id.
  static_cast<wxTextCtrl*>(m_editSpecial)->ChangeValue(wxString::FromUTF8(data.Value(1070)));
  ShowData();
}

// ---- Limits

CLimits::CLimits(wxWindow* parent, DriverInfoSource& source, wxImageList* checks, bool vistaOrLater,
                 int explorerTheme)
    : CInfoPage(parent, source, std::make_unique<drvinfo::LimitsData>(), "Limits") {
  m_listDiff = MakeCheckList(this, 1064, false, checks, vistaOrLater);
  m_listAdd = MakeCheckList(this, 1063, false, checks, vistaOrLater);
  // The single column has no visible header and starts 151 wide; LoadData fits it to the rows.
  for (wxListCtrl* list : {m_listDiff, m_listAdd}) list->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, 151);
  auto* lists = new wxBoxSizer(wxVERTICAL);
  lists->Add(Caption(this, "Timestamp &Diff. Intervals:"), 0, wxBOTTOM, 4);
  lists->Add(m_listDiff, 1, wxEXPAND | wxBOTTOM, 6);
  lists->Add(Caption(this, "&Timestamp Add Intervals:"), 0, wxBOTTOM, 4);
  lists->Add(m_listAdd, 1, wxEXPAND);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  // The limits stand in two blocks of ten and nine rows at their own width, and the interval lists
  // take the width that is left.
  row->Add(MakeTextRows({1042, 1043, 1044, 1045, 1046, 1047, 1048, 1049, 1050, 1051}), 0, wxALL, 8);
  row->Add(MakeTextRows({1052, 1053, 1054, 1055, 1056, 1057, 1058, 1059, 1060}), 0, wxALL, 8);
  row->Add(lists, 1, wxEXPAND | wxALL, 8);
  SetSizer(row);
}

void CLimits::LoadData() {
  if (!m_source.IsOpen()) return;
  auto& data = static_cast<drvinfo::LimitsData&>(*m_data);
  data.LoadData(m_source);
  // Pairs each list with the address of its intervals, so one loop body fills both and the data is
  // not copied. Rows are emptied first, so a repeated load does not add to the old ones.
  for (auto [list, intervals] : {std::pair{m_listAdd, &data.m_add}, std::pair{m_listDiff, &data.m_diff}}) {
    list->DeleteAllItems();
    if (!intervals->available) {
      // Image -1 means no image. An unavailable answer thus reads differently from intervals that
      // are listed but unsupported, which get the empty image 0.
      list->InsertItem(0, "<n/a>", -1);
    } else {
      for (const auto& [text, on] : intervals->intervals)
        list->InsertItem(list->GetItemCount(), wxString::FromUTF8(text), on ? 1 : 0);
    }
    list->SetColumnWidth(0, wxLIST_AUTOSIZE_USEHEADER);
  }
  // The lists are filled above by hand; this call fills the text rows and lays out the page again.
  ShowData();
}
