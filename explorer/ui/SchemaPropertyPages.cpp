/*
 * Reads the relationships, indexes and permissions of a database object from the catalog and shows
 * them in list pages. SetContext gives a page its object and its way to the server; EnsureLoaded
 * then runs Load once, until Clear resets the page. The read goes through LoadGuarded, which runs
 * it by the context's callServer and reports loaded, failed or canceled, and the page fills its
 * controls from the result only after that. The relationship and index pages pick one record with
 * a combo box, while the permission pages read again whenever the choice of users changes. The
 * pages share an image list they do not own.
 */
#include "explorer/ui/SchemaPropertyPages.h"

#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <algorithm>

#include "common/ErrorText.h"
#include "common/StringHelpers.h"
#include "common/ui/ControlHelpers.h"
#include "common/ui/MessageBox.h"
#include "connection/ServerCall.h"
#include "explorer/CatalogText.h"
#include "explorer/SchemaCatalog.h"
#include "platform/registry/Profile.h"

namespace {

// The permission pages keep their choice of users in this profile section.
constexpr const char* kExplorerSection = "Options\\Object Explorer";
// Pixels of this colour become transparent, so no image may draw with it.
const wxColour kMask(255, 0, 255);

wxString U(const std::string& s) { return wxString::FromUTF8(s); }

// x is the middle of a figure 9 pixels wide. The public image passes 5 and 11: the bodies cover
// columns 1 to 9 and 7 to 15, so they overlap but stay within the 16 pixels.
void DrawPerson(wxDC& dc, int x, const wxColour& c) {
  dc.SetPen(wxPen(wxColour(60, 60, 60)));
  dc.SetBrush(wxBrush(c));
  dc.DrawCircle(x, 5, 3);
  dc.DrawRoundedRectangle(x - 4, 9, 9, 6, 2);
}

// Outward puts the arrow's tip on the right at x 14, for a foreign key; otherwise it is on the
// left at x 8, for a reference from another table.
void DrawKeyArrow(wxDC& dc, bool outward) {
  dc.SetPen(wxPen(wxColour(90, 70, 0)));
  dc.SetBrush(wxBrush(wxColour(230, 190, 40)));
  dc.DrawCircle(4, 5, 3);
  dc.DrawRectangle(6, 4, 6, 3);
  dc.SetPen(wxPen(wxColour(0, 90, 160)));
  dc.SetBrush(wxBrush(wxColour(40, 130, 220)));
  if (outward) {
    wxPoint tri[3] = {{8, 10}, {8, 15}, {14, 12}};
    dc.DrawPolygon(3, tri);
  } else {
    wxPoint tri[3] = {{14, 10}, {14, 15}, {8, 12}};
    dc.DrawPolygon(3, tri);
  }
}

void DrawPageImage(wxDC& dc, int image) {
  switch (image) {
    case kPageImageNoData:
      dc.SetPen(wxPen(wxColour(170, 0, 0), 2));
      dc.DrawLine(4, 4, 12, 12);
      dc.DrawLine(12, 4, 4, 12);
      break;
    case kPageImageIndex:
      dc.SetPen(wxPen(wxColour(60, 60, 60)));
      dc.SetBrush(wxBrush(wxColour(250, 240, 200)));
      dc.DrawRectangle(3, 2, 10, 12);
      dc.DrawLine(5, 5, 11, 5);
      dc.DrawLine(5, 8, 11, 8);
      dc.DrawLine(5, 11, 9, 11);
      break;
    case kPageImageForeignKey:
      DrawKeyArrow(dc, true);
      break;
    case kPageImageReferencedBy:
      DrawKeyArrow(dc, false);
      break;
    case kPageImageIndexColumn:
      dc.SetPen(wxPen(wxColour(60, 60, 60)));
      dc.SetBrush(wxBrush(wxColour(200, 220, 250)));
      dc.DrawRectangle(5, 1, 6, 14);
      break;
    case kPageImageUser:
      DrawPerson(dc, 8, wxColour(120, 170, 230));
      break;
    case kPageImagePublic:
      DrawPerson(dc, 5, wxColour(120, 200, 120));
      DrawPerson(dc, 11, wxColour(120, 200, 120));
      break;
    // An image without a drawing stays fully transparent but is still added, so the indexes after
    // it remain right.
    default:
      break;
  }
}

// Column widths from a quarter of the list's width (before it is laid out: a usual width).
int QuarterWidth(wxListCtrl* list) {
  int width = list->GetClientSize().x;
  // A list 600 wide gives 150; one only 150 wide counts as 440 and gives 110.
  if (width < 200) width = 440;
  return width / 4;
}

}  // namespace

// The caller owns the result. Images are added in the order of their constants, so a kPageImage
// value is also the index in the list.
wxImageList* CreateSchemaPageImageList() {
  auto* list = new wxImageList(16, 16, true, kPageImageCount);
  for (int image = 0; image < kPageImageCount; ++image) {
    wxBitmap bmp(16, 16);
    {
      // The inner block ends the device context before the bitmap is added, since a bitmap should
      // not be used elsewhere while it is selected into one.
      wxMemoryDC dc(bmp);
      dc.SetBackground(wxBrush(kMask));
      dc.Clear();
      DrawPageImage(dc, image);
    }
    list->Add(bmp, kMask);
  }
  return list;
}

// ---- CCatalogListPage

CCatalogListPage::CCatalogListPage(wxWindow* parent, wxImageList* images)
    : wxPanel(parent, wxID_ANY), m_pImageList(images) {
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { CopyListItemToClipboard(m_list); }, kPageCopyCommand);
  Bind(wxEVT_CONTEXT_MENU, &CCatalogListPage::OnContextMenu, this);
  Bind(wxEVT_CHAR_HOOK, &CCatalogListPage::OnCharHook, this);
}

// The derived constructors call this, so m_list is null until then and the shared handlers test
// for it. The combo box of a CNamedListPage exists before the list and therefore precedes it in
// the tab order.
void CCatalogListPage::CreateList(long extraStyle) {
  m_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_SUNKEN | extraStyle);
  m_list->SetImageList(m_pImageList, wxIMAGE_LIST_SMALL);
  m_list->Bind(wxEVT_LIST_COL_CLICK, &CCatalogListPage::OnColumnClick, this);
}

// Starts no read and leaves the loaded mark alone: a page that has loaded needs Clear before a new
// context takes effect.
void CCatalogListPage::SetContext(SchemaPageContext context) { m_ctx = std::move(context); }

void CCatalogListPage::EnsureLoaded() {
  if (m_bLoaded) return;
  // Set before Load for two reasons: events handled while Load waits cannot start a second load,
  // and a canceled load can set the mark back to false without it being overwritten here. After a
  // failure it stays true, so the error does not come up again on every visit to the tab.
  m_bLoaded = true;
  Load();
}

void CCatalogListPage::Clear() {
  if (m_list != nullptr) m_list->DeleteAllItems();
  m_bSortFlag = true;
  m_bLoaded = false;
  // Lets go of the callbacks into the query window, which may be gone by the next showing.
  m_ctx = SchemaPageContext{};
}

std::string CCatalogListPage::ObjectText() const {
  return m_ctx.object ? ObjectNodeText(m_ctx.object->m_strName, m_ctx.object->m_strSchema) : std::string();
}

// Runs load through the context's callServer and turns its outcome into one of three ends. Loaded
// means load returned true. Failed means it returned false, threw, or could not be called, and the
// user has already seen a message box. Canceled shows no box and makes the page load again later;
// callers then return without filling anything.
CCatalogListPage::LoadEnd CCatalogListPage::LoadGuarded(const std::string& what, CatalogLoad load) {
  wxBusyCursor wait;
  if (m_ctx.setMainStatus) m_ctx.setMainStatus("Please wait...");
  std::string error;
  bool ok = false;
  try {
    if (m_ctx.callServer && m_ctx.object) {
      // The body works on this shared flag and on copies of the connection info and the object,
      // not on the page, so it stays valid even if callServer is left by an exception before the
      // body has ended.
      auto loaded = std::make_shared<bool>(false);
      m_ctx.callServer(what, [loaded, load = std::move(load), info = m_ctx.info,
                              object = *m_ctx.object](CKVDatabase& db) {
        *loaded = load(db, info, object);
        // A canceled read that came back with a plain result still ends as Canceled, and not as
        // Failed with an error box.
        ThrowIfServerCallCanceled();
      });
      ok = *loaded;
    }
  } catch (const ServerCallCanceled& canceled) {
    // The next showing of the page reads again.
    m_bLoaded = false;
    // The sheet's callback only queues its closing, so the page is not cleared while its own load
    // is still running.
    if (canceled.connectionLeft && m_ctx.connectionLeft) m_ctx.connectionLeft();
    if (m_ctx.setMainStatus) m_ctx.setMainStatus("");
    return LoadEnd::Canceled;
  } catch (...) {
    // Takes no argument and works from the exception being handled, so it has to be called inside
    // this handler.
    error = CurrentCatalogErrorText();
  }
  if (!ok) {
    // There is no text yet when load returned false, or when the context has no connection or no
    // object.
    if (error.empty()) error = kUnknownErrorText;
    // The box stands over the sheet, which is shown first.
    wxWindow* sheet = wxGetTopLevelParent(this);
    if (sheet != nullptr) {
      sheet->Enable();
      sheet->Show();
      sheet->Refresh();
      sheet->Update();
    }
    KvMessageBox(U(error), wxOK | wxICON_STOP, sheet);
  }
  if (m_ctx.setMainStatus) m_ctx.setMainStatus("");
  return ok ? LoadEnd::Loaded : LoadEnd::Failed;
}

void CCatalogListPage::OnColumnClick(wxListEvent& event) {
  // The first click after a load sorts descending.
  m_bSortFlag = !m_bSortFlag;
  CListCtrlSorter sorter(m_list, event.GetColumn());
  sorter.Sort(m_bSortFlag);
}

void CCatalogListPage::OnCharHook(wxKeyEvent& event) {
  wxWindow* focus = wxWindow::FindFocus();
  // The focus can be on a child window of the list instead of the list itself, so the parent is
  // compared too.
  const bool inList = m_list != nullptr && focus != nullptr && (focus == m_list || focus->GetParent() == m_list);
  // The modifiers must be exactly Ctrl; Ctrl+Shift+C is passed on.
  if (inList && event.GetKeyCode() == 'C' && event.GetModifiers() == wxMOD_CONTROL) {
    CopyListItemToClipboard(m_list);
    return;
  }
  event.Skip();
}

void CCatalogListPage::OnContextMenu(wxContextMenuEvent& event) {
  wxWindow* from = wxDynamicCast(event.GetEventObject(), wxWindow);
  if (m_list == nullptr || from == nullptr || (from != m_list && from->GetParent() != m_list)) {
    event.Skip();
    return;
  }
  wxPoint point = event.GetPosition();
  GetListContextMenuPoint(point, m_list);
  wxMenu menu;
  menu.Append(kPageCopyCommand, "&Copy\tCtrl+C");
  // GetNextItem gives -1 when no row is selected, which leaves Copy disabled.
  menu.Enable(kPageCopyCommand, m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) >= 0);
  // The event's position is in screen coordinates, PopupMenu wants those of the page. The chosen
  // command arrives at the handler bound in the constructor.
  PopupMenu(&menu, ScreenToClient(point));
}

// ---- CNamedListPage

CNamedListPage::CNamedListPage(wxWindow* parent, wxImageList* images) : CCatalogListPage(parent, images) {
  m_comboName = new wxBitmapComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                     wxCB_READONLY);
  m_comboName->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSelchangeName(); });
  m_comboName->Bind(wxEVT_CHAR, &CNamedListPage::OnComboChar, this);
}

void CNamedListPage::Clear() {
  m_comboName->Clear();
  // Undoes the disabling by ShowComboFailure, so the box is usable for the next object.
  m_comboName->Enable();
  CCatalogListPage::Clear();
}

void CNamedListPage::AddComboItem(const std::string& text, int image) {
  m_comboName->Append(U(text), m_pImageList->GetBitmap(image));
}

// Replaces whatever the box held by one entry that cannot be changed; Clear brings the box back.
void CNamedListPage::ShowComboFailure() {
  m_comboName->Clear();
  AddComboItem(kExceptionOccurredText, kPageImageNoData);
  m_comboName->Disable();
}

void CNamedListPage::OnComboChar(wxKeyEvent& event) {
  const int key = event.GetUnicodeKey();
  // Keys without a character, control characters and Ctrl or Alt combinations keep their usual
  // effect, such as the arrows moving the selection.
  if (key == WXK_NONE || key < ' ' || event.ControlDown() || event.AltDown()) {
    event.Skip();
    return;
  }
  // Letters typed in quick succession extend the sought beginning.
  const long now = static_cast<long>(wxGetLocalTimeMillis().GetValue() & 0x7FFFFFFF);
  if (now - m_lastTypeTime > 1000) m_typed.clear();
  m_lastTypeTime = now;
  m_typed += wxString(wxUniChar(key)).utf8_string();
  const int count = static_cast<int>(m_comboName->GetCount());
  const int current = m_comboName->GetSelection();
  // A single letter starts behind the current entry, so repeating it after a pause steps through
  // the matches; a longer text starts at the current entry, which may still fit. With IX_A
  // (current), IX_B and PK, "I" moves to IX_B, and a quick "X" stays there. The modulo wraps the
  // search round to the start.
  for (int step = m_typed.size() > 1 ? 0 : 1; step <= count; ++step) {
    const int i = (std::max(current, 0) + step) % std::max(count, 1);
    const std::string text = m_comboName->GetString(i).utf8_string();
    if (text.size() >= m_typed.size() && EqualsNoCase(std::string_view(text).substr(0, m_typed.size()), m_typed)) {
      if (i != current) {
        // SetSelection sends no event, so the list has to be refreshed by hand.
        m_comboName->SetSelection(i);
        OnSelchangeName();
      }
      return;
    }
  }
}

// ---- CRelationshipsPage

CRelationshipsPage::CRelationshipsPage(wxWindow* parent, wxImageList* images) : CNamedListPage(parent, images) {
  CreateList(0);
  m_list->AppendColumn("Property");
  m_list->AppendColumn("Value");
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(new wxStaticText(this, wxID_ANY, "&Name:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  top->Add(m_comboName, 1, wxEXPAND);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(top, 0, wxEXPAND | wxALL, 8);
  sizer->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  SetSizer(sizer);
}

void CRelationshipsPage::Clear() {
  m_relationships.clear();
  CNamedListPage::Clear();
}

void CRelationshipsPage::Load() {
  const int a = QuarterWidth(m_list);
  // For a list 600 wide, a is 150 and the columns get 160 and 436, which leaves 4 pixels over.
  m_list->SetColumnWidth(0, a + 10);
  m_list->SetColumnWidth(1, std::max(a * 3 - 14, 80));
  auto records = std::make_shared<std::vector<RelationshipRecord>>();
  const LoadEnd end = LoadGuarded("Reading the relationships of " + ObjectText() + "...",
                                  [records](CKVDatabase& db, const ExplorerConnectionInfo& info,
                                            const CSchemaObjectItem& object) {
                                    // The second read runs only if the first succeeded, so one
                                    // failure makes the whole load fail.
                                    return LoadRelationships(db, info, object, 1, *records) &&
                                           LoadRelationships(db, info, object, 0, *records);
                                  });
  // The page stays as Clear left it, and LoadGuarded has already arranged for another load.
  if (end == LoadEnd::Canceled) return;
  m_relationships = std::move(*records);
  if (end == LoadEnd::Failed) {
    // The first read may have delivered records before the second failed; a partial result is not
    // shown.
    m_relationships.clear();
    ShowComboFailure();
  } else if (m_relationships.empty()) {
    AddComboItem(kNoDataComboText, kPageImageNoData);
  } else {
    for (const RelationshipRecord& r : m_relationships)
      AddComboItem(RelationshipComboText(r), r.direction == 1 ? kPageImageReferencedBy : kPageImageForeignKey);
  }
  // Selecting in code sends no event, hence the direct call. With a "no data" or failure entry
  // there is no record at index 0, so that call changes nothing.
  m_comboName->SetSelection(0);
  OnSelchangeName();
}

void CRelationshipsPage::OnSelchangeName() {
  const int at = m_comboName->GetSelection();
  // The combo position is also the index into m_relationships, which is why the entries are added
  // in that order. The test also covers the placeholder entries, which have no record.
  if (at < 0 || static_cast<size_t>(at) >= m_relationships.size()) return;
  const RelationshipRecord& record = m_relationships[static_cast<size_t>(at)];
  m_list->Freeze();
  m_list->DeleteAllItems();
  long row = 0;
  for (const auto& [property, value] : RelationshipRows(record)) {
    m_list->InsertItem(row, U(property + " "));
    m_list->SetItem(row, 1, U(value));
    ++row;
  }
  // The property names stay whole.
  const int least = m_list->GetColumnWidth(0);
  m_list->SetColumnWidth(0, wxLIST_AUTOSIZE);
  if (m_list->GetColumnWidth(0) < least) m_list->SetColumnWidth(0, least);
  m_list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_list->Thaw();
}

// ---- CIndexesKeysPage

CIndexesKeysPage::CIndexesKeysPage(wxWindow* parent, wxImageList* images) : CNamedListPage(parent, images) {
  CreateList(0);
  m_list->AppendColumn("Column Name/Expression");
  m_list->AppendColumn("Order");
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(new wxStaticText(this, wxID_ANY, "&Name:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  top->Add(m_comboName, 1, wxEXPAND);
  // Four columns hold two label and value pairs per row, and only the value columns grow. Five
  // pairs make three rows, the last one half filled.
  auto* facts = new wxFlexGridSizer(0, 4, 6, 6);
  facts->AddGrowableCol(1);
  facts->AddGrowableCol(3);
  // Adds to the grid as it creates, so the order of the calls below is the order on the page.
  auto edit = [this, facts](const char* label) {
    facts->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* e = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    facts->Add(e, 1, wxEXPAND);
    return e;
  };
  m_editIsPrimaryKey = edit("Is primary key:");
  m_editIsUnique = edit("Is unique:");
  m_editType = edit("Type:");
  m_editCardinality = edit("Cardinality:");
  m_editPages = edit("Pages:");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(top, 0, wxEXPAND | wxALL, 8);
  sizer->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
  sizer->Add(facts, 0, wxEXPAND | wxALL, 8);
  SetSizer(sizer);
}

void CIndexesKeysPage::Clear() {
  m_indexes.clear();
  m_primaryKeyNames.clear();
  // These point into m_indexes and must be emptied whenever the map is.
  m_comboRecords.clear();
  for (wxTextCtrl* e : {m_editIsPrimaryKey, m_editIsUnique, m_editType, m_editCardinality, m_editPages})
    e->ChangeValue(wxEmptyString);
  CNamedListPage::Clear();
}

void CIndexesKeysPage::Load() {
  // Rounded down to a multiple of four: 603 counts as 600 and gives 480 and 116. OnSelchangeName
  // replaces these widths once an index is shown.
  const int width = QuarterWidth(m_list) * 4;
  m_list->SetColumnWidth(0, width * 8 / 10);
  m_list->SetColumnWidth(1, width * 2 / 10 - 4);
  struct Read {
    std::vector<std::string> primaryKeyNames;
    std::map<std::string, IndexRecord> indexes;
  };
  auto read = std::make_shared<Read>();
  const LoadEnd end = LoadGuarded("Reading the indexes of " + ObjectText() + "...",
                                  [read](CKVDatabase& db, const ExplorerConnectionInfo& info,
                                         const CSchemaObjectItem& object) {
                                    // LoadIndexes is given the primary key names, so they have to
                                    // be read first.
                                    return LoadPrimaryKeyNames(db, info, object, read->primaryKeyNames) &&
                                           LoadIndexes(db, info, object, read->primaryKeyNames, read->indexes);
                                  });
  if (end == LoadEnd::Canceled) return;
  m_primaryKeyNames = std::move(read->primaryKeyNames);
  m_indexes = std::move(read->indexes);
  if (end == LoadEnd::Failed) {
    m_indexes.clear();
    ShowComboFailure();
  } else if (m_indexes.empty()) {
    AddComboItem(kNoDataComboText, kPageImageNoData);
  } else {
    // The map runs in name order and the box does not sort, so entry n of the box belongs to
    // m_comboRecords[n]. The pointers are taken after the move into m_indexes and stay valid until
    // that map changes.
    for (const auto& [name, record] : m_indexes) {
      AddComboItem(name, kPageImageIndex);
      m_comboRecords.push_back(&record);
    }
  }
  m_comboName->SetSelection(0);
  OnSelchangeName();
}

void CIndexesKeysPage::OnSelchangeName() {
  const int at = m_comboName->GetSelection();
  // A placeholder entry has no record behind it; the list and the fields then stay empty.
  if (at < 0 || static_cast<size_t>(at) >= m_comboRecords.size()) return;
  const IndexRecord& record = *m_comboRecords[static_cast<size_t>(at)];
  m_list->Freeze();
  m_list->DeleteAllItems();
  long row = 0;
  for (const IndexColumn& column : record.columns) {
    m_list->InsertItem(row, U(column.name), kPageImageIndexColumn);
    m_list->SetItem(row, 1, U(column.order));
    ++row;
  }
  // Fits each column to its header as well as its cells; on Windows the last one also takes the
  // remaining width.
  for (int c = 0; c < 2; ++c) m_list->SetColumnWidth(c, wxLIST_AUTOSIZE_USEHEADER);
  if (row > 0)
    m_list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_list->Thaw();
  m_editIsPrimaryKey->ChangeValue(U(record.isPrimaryKey));
  m_editIsUnique->ChangeValue(U(record.isUnique));
  m_editPages->ChangeValue(U(record.pages));
  m_editType->ChangeValue(U(record.type));
  m_editCardinality->ChangeValue(U(record.cardinality));
}

// ---- CPermissionsPage

CPermissionsPage::CPermissionsPage(wxWindow* parent, wxImageList* images, bool column)
    : CCatalogListPage(parent, images), m_bColumn(column) {
  // wxRB_GROUP starts the group and the next button joins it, so choosing one turns the other off.
  m_radioAllUsers = new wxRadioButton(this, wxID_ANY, "&All users", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_radioThisUser = new wxRadioButton(this, wxID_ANY, "&This user");
  for (wxRadioButton* radio : {m_radioAllUsers, m_radioThisUser})
    radio->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnAllUsers(); });
  CreateList(0);
  // The order is tied to PermissionRow: cell c is written to column c + 1, behind the grantee.
  for (const char* title : {"Grantee", "SELECT", "INSERT", "UPDATE", "DELETE", "RI"}) m_list->AppendColumn(title);
  auto* radios = new wxBoxSizer(wxHORIZONTAL);
  radios->Add(m_radioAllUsers, 0, wxRIGHT, 16);
  radios->Add(m_radioThisUser, 0);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(radios, 0, wxEXPAND | wxALL, 8);
  sizer->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  SetSizer(sizer);
}

void CPermissionsPage::Clear() {
  CCatalogListPage::Clear();
  // Takes back what a failed read did to the page: the disabled buttons here and the hidden header
  // below.
  m_radioAllUsers->Enable();
  m_radioThisUser->Enable();
  m_list->SetWindowStyleFlag(m_list->GetWindowStyleFlag() & ~wxLC_NO_HEADER);
}

void CPermissionsPage::Load() {
  const int a = QuarterWidth(m_list);
  const int widths[] = {a + 20, a - 37, a - 37, a - 35, a - 37, a - 55};
  // The limit matters for narrow lists: with a = 50 the last width would be -5. Negative widths
  // are no sizes, and wxWidgets uses some of them as autosize codes.
  for (int c = 0; c < 6; ++c) m_list->SetColumnWidth(c, std::max(widths[c], 40));
  const std::string& user = m_ctx.info.m_strUserName;
  m_radioThisUser->SetLabel(user.empty() ? wxString("&This user") : "&This user (" + U(user) + ")");
  // The label with the user name has another length, so the buttons need to be placed again.
  Layout();
  // Without a stored value the default of 0 selects "This user".
  const bool all = kv::GetProfileInt(kExplorerSection, ProfileEntry(), 0) == 1;
  (all ? m_radioAllUsers : m_radioThisUser)->SetValue(true);
  // SetValue sends no event, so the first read is started here.
  OnAllUsers();
}

// Runs for the first load and for each change of the buttons, with a new server read every time.
// The choice is stored before the read, so it is kept even when the read fails or is canceled.
void CPermissionsPage::OnAllUsers() {
  wxBusyCursor wait;
  m_list->Freeze();
  m_list->DeleteAllItems();
  const bool all = m_radioAllUsers->GetValue();
  kv::WriteProfileInt(kExplorerSection, ProfileEntry(), all ? 1 : 0);
  auto read = std::make_shared<std::vector<PermissionRow>>();
  std::optional<CSchemaColumnItem> column;
  // On the table page column stays empty and LoadPermissions gets a null pointer, which tells the
  // two kinds of page apart.
  if (m_bColumn) column = m_ctx.column;
  const std::string of = column ? column->m_strName + " of " + ObjectText() : ObjectText();
  const LoadEnd end = LoadGuarded("Reading the permissions of " + of + "...",
                                  [read, column, all](CKVDatabase& db, const ExplorerConnectionInfo& info,
                                                      const CSchemaObjectItem& object) {
                                    return LoadPermissions(db, info, object, column ? &*column : nullptr, all,
                                                           info.m_strUserName, *read);
                                  });
  if (end == LoadEnd::Canceled) {
    // Every way out has to match the Freeze above, or the list would stop repainting.
    m_list->Thaw();
    return;
  }
  const std::vector<PermissionRow>& rows = *read;
  if (end == LoadEnd::Failed) {
    // The failure becomes the only row, without a header. The buttons are disabled until Clear, so
    // the read cannot be repeated by switching between them.
    m_list->InsertItem(0, U(std::string(kExceptionOccurredText) + " "), kPageImageNoData);
    m_radioAllUsers->Disable();
    m_radioThisUser->Disable();
    m_list->SetWindowStyleFlag(m_list->GetWindowStyleFlag() | wxLC_NO_HEADER);
    m_list->SetColumnWidth(0, wxLIST_AUTOSIZE);
  } else {
    long at = 0;
    for (const PermissionRow& row : rows) {
      m_list->InsertItem(at, U(row.grantee), row.IsPublic() ? kPageImagePublic : kPageImageUser);
      for (int c = 0; c < kPermCount; ++c) m_list->SetItem(at, c + 1, U(row.cells[static_cast<size_t>(c)]));
      ++at;
    }
    // Replaces the widths from Load by ones that fit the headers and the cells.
    for (int c = 0; c < m_list->GetColumnCount(); ++c) m_list->SetColumnWidth(c, wxLIST_AUTOSIZE_USEHEADER);
    // An object without permissions gives no rows, and then there is nothing to select.
    if (at > 0)
      m_list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  }
  m_list->Thaw();
}
