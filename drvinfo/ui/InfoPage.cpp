/*
 * Implements the common page, a panel that owns one InfoPageData and builds its controls from it.
 * Page constructors call MakeTextRows and MakeCheckGroup, which take labels from the data and
 * record each control under its id in m_values or m_checks. After a read, ShowData walks those two
 * maps and copies the current values in, so a control missing from them has to be filled by its
 * page. The four pages at the end add only a layout made of id lists and group titles.
 */
#include "drvinfo/ui/InfoPage.h"

#include <wx/bitmap.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <strings.h>

std::unique_ptr<wxImageList> MakeCheckImageList() {
  auto list = std::make_unique<wxImageList>(16, 13, true, 2);
  for (int image = 0; image < 2; ++image) {
    wxBitmap bitmap(16, 13, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (image == 1) {
      // A tick drawn three pixels thick from the lower left up to the right.
      dc.SetPen(wxPen(wxColour(0, 0, 0), 1));
      // The strokes run from (3,5) over (6,8) to (13,1) for t = 0 and from (3,7) over (6,10) to
      // (13,3) for t = 2, which stays within the 13 pixel rows.
      for (int t = 0; t < 3; ++t) {
        dc.DrawLine(3, 5 + t, 6, 8 + t);
        dc.DrawLine(6, 8 + t, 13, 1 + t);
      }
    }
    // The bitmap has to leave the device context before a mask is made from it and the list takes
    // it.
    dc.SelectObject(wxNullBitmap);
    // White turns transparent, so the row's own background shows around the tick and image 0 is
    // see-through as a whole. The bitmap takes ownership of the mask.
    bitmap.SetMask(new wxMask(bitmap, *wxWHITE));
    list->Add(bitmap);
  }
  return list;
}

// The page owns its data but only refers to the source, which must outlive it. The data is in
// place before a derived constructor's body runs, so that body can already look up labels in it.
CInfoPage::CInfoPage(wxWindow* parent, DriverInfoSource& source, std::unique_ptr<drvinfo::InfoPageData> data,
                     const wxString& caption)
    : wxPanel(parent, wxID_ANY), m_source(source), m_data(std::move(data)), m_caption(caption) {}

void CInfoPage::LoadData() {
  if (!m_source.IsOpen()) return;
  m_data->LoadData(m_source);
  ShowData();
}

void CInfoPage::WriteText(std::string& out) { m_data->WriteText(m_source, out); }

void CInfoPage::ShowData() {
  // SetLabelText shows an ampersand in a driver's answer as it is, where SetLabel would take it
  // for a mnemonic.
  for (auto& [id, ctrl] : m_values) ctrl->SetLabelText(wxString::FromUTF8(m_data->Value(id)));
  // The lookup is used without a null test because the ids in m_checks were taken from the data's
  // own checks.
  for (auto& [id, box] : m_checks) box->SetValue(m_data->Check(id)->checked);
  // The new texts differ in width from the old ones, so the sizers have to measure again.
  Layout();
}

// Each pair takes two grid columns, and only the value column grows: with `columns` 2 the grid has
// four, of which 1 and 3 are growable. An id the data does not know is skipped with its label. The
// caller must put the returned sizer into the page's layout.
wxSizer* CInfoPage::MakeTextRows(std::initializer_list<int> ids, int columns) {
  auto* grid = new wxFlexGridSizer(columns * 2, 4, 8);
  for (int c = 0; c < columns; ++c) grid->AddGrowableCol(c * 2 + 1, 1);
  for (int id : ids) {
    drvinfo::InfoText* text = m_data->Text(id);
    if (!text) continue;
    grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(text->label)), 0,
              wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
    auto* value = new wxStaticText(this, id, wxString());
    grid->Add(value, 1, wxALIGN_CENTER_VERTICAL);
    m_values[id] = value;
  }
  return grid;
}

// Boxes appear in the order of the data's checks. The title must equal the check's group to the
// letter, colon included; a title that matches nothing gives an empty frame.
wxSizer* CInfoPage::MakeCheckGroup(const char* group, int columns) {
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8(group));
  auto* grid = new wxGridSizer(columns, 2, 8);
  for (auto& check : m_data->m_checks) {
    if (std::string_view(check.group) != group) continue;
    auto* ctrl = new wxCheckBox(box->GetStaticBox(), check.id, wxString::FromUTF8(check.label));
    // The boxes only show what the driver answered: a click puts the state back.
    ctrl->Bind(wxEVT_CHECKBOX, [this, id = check.id](wxCommandEvent& event) {
      // SetValue sends no checkbox event, so putting the state back does not call this handler
      // again. The id is captured by value because the loop's reference is gone by then.
      if (auto* c = dynamic_cast<wxCheckBox*>(event.GetEventObject())) c->SetValue(m_data->Check(id)->checked);
    });
    grid->Add(ctrl);
    m_checks[check.id] = ctrl;
  }
  box->Add(grid, 0, wxALL, 4);
  // The frame's title is not measured by the sizer: keep the frame at least as wide.
  box->SetMinSize(wxSize(box->GetStaticBox()->GetTextExtent(wxString::FromUTF8(group)).x + 24, -1));
  return box;
}

// The stable sort keeps names that differ only in case in the order they came in, and duplicates
// stay. The vector is taken by value, so the caller's order is untouched.
void CInfoPage::FillSortedListBox(wxListBox* list, std::vector<std::string> items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  wxArrayString strings;
  for (const auto& item : items) strings.Add(wxString::FromUTF8(item));
  list->Freeze();
  list->Clear();
  if (!strings.empty()) list->Append(strings);
  list->Thaw();
}

// ---- the text pages

namespace {

// Two columns side by side; `even` shares the width between them, else the right one keeps its
// own width.
wxBoxSizer* Columns(wxWindow* page, wxSizer* left, wxSizer* right, bool even = false) {
  // The left column takes the spare width alone unless `even` is set. A null `right` gives a
  // single column, and SetSizer hands the whole tree to the page.
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(left, 1, wxEXPAND | wxALL, 8);
  if (right) row->Add(right, even ? 1 : 0, wxEXPAND | wxALL, 8);
  page->SetSizer(row);
  return row;
}

// Parts keep their own height (proportion 0) and are stretched only in width.
wxBoxSizer* Stack(std::initializer_list<wxSizer*> parts) {
  auto* col = new wxBoxSizer(wxVERTICAL);
  for (wxSizer* part : parts) col->Add(part, 0, wxEXPAND | wxBOTTOM, 6);
  return col;
}

}  // namespace

CDriverInfo::CDriverInfo(wxWindow* parent, DriverInfoSource& source)
    : CInfoPage(parent, source, std::make_unique<drvinfo::DriverInfoData>(), "Driver Information") {
  Columns(this,
          MakeTextRows({1000, 1001, 1002, 121, 1003, 1004, 1005, 1006, 1007, 1011, 1012}),
          MakeTextRows({1013, 1014, 1015, 1018, 1019, 1020, 1021, 1022, 1027, 1028}), true);
}

CSupportedSQL::CSupportedSQL(wxWindow* parent, DriverInfoSource& source)
    : CInfoPage(parent, source, std::make_unique<drvinfo::SupportedSqlData>(), "Supported SQL") {
  wxSizer* left = Stack({MakeCheckGroup("ALTER TABLE support:", 2),
                         MakeTextRows({1029, 1030, 1005, 1006, 1010, 1007, 1008})});
  wxSizer* right = Stack({MakeCheckGroup("Positioned Statements:"), MakeCheckGroup("Subquery Support:"),
                          MakeCheckGroup("UNION Support:", 2)});
  Columns(this, left, right);
}

CMisc1::CMisc1(wxWindow* parent, DriverInfoSource& source)
    : CInfoPage(parent, source, std::make_unique<drvinfo::Misc1Data>(), "Misc. 1") {
  wxSizer* left = Stack({MakeTextRows({1021, 1022, 1024, 1029, 1030}),
                         MakeCheckGroup("Transaction Isolation Levels:", 2)});
  wxSizer* right = Stack({MakeCheckGroup("Bookmark Persistence:", 2), MakeCheckGroup("Lock Types:", 3),
                          MakeCheckGroup("Static Sensitivity:", 3)});
  Columns(this, left, right);
}

CMisc2::CMisc2(wxWindow* parent, DriverInfoSource& source)
    : CInfoPage(parent, source, std::make_unique<drvinfo::Misc2Data>(), "Misc. 2") {
  wxSizer* left = Stack({MakeTextRows({1031, 1032, 1034, 1035, 1033, 1036}), MakeCheckGroup("Fetch Direction:", 4),
                         MakeCheckGroup("GetData Extensions:", 4)});
  // Five groups in three columns make a row of three and a row of two.
  auto* right = new wxFlexGridSizer(3, 4, 8);
  for (const char* group : {"Positioned Operations:", "Scroll Concurrency:", "Scroll Options:", "Schema Usage:",
                            "Catalog Usage:"})
    right->Add(MakeCheckGroup(group), 0, wxEXPAND);
  Columns(this, left, right);
}
