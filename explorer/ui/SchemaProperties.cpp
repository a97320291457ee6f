/*
 * Shows the properties of an explorer node in one reusable modeless sheet and decides when the
 * commands for it are enabled. ShowSchemaProperties creates the sheet on first use, disables the
 * main frame, then runs Fill, which adds the tabs for the node's kind and hands the catalog pages
 * a context. A catalog page reads from the server only once it is current in a shown sheet,
 * through ActivatePage or OnPageChanged. OnClose takes the extra tabs out, which also drops their
 * contexts, and enables the main frame; hiding the sheet without it would leave the main frame
 * disabled.
 */
#include "explorer/ui/SchemaProperties.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "common/ui/MessageBox.h"
#include "explorer/ExplorerMenu.h"
#include "explorer/ui/SchemaView.h"
#include "resources/CommandIds.h"

namespace {

wxString U(const std::string& s) { return wxString::FromUTF8(s); }

const char* PageTitle(SchemaPage page) {
  switch (page) {
    case SchemaPage::General: return "General";
    case SchemaPage::ConnectionString: return "Connection String";
    case SchemaPage::Relationships: return "Relationships";
    case SchemaPage::Indexes: return "Indexes";
    // Both permission pages carry the same title, so a page is told apart by its window and not by
    // its tab text.
    case SchemaPage::TablePermissions:
    case SchemaPage::ColumnPermissions: return "Permissions";
  }
  return "";
}

}  // namespace

// ---- pages of this file

CSchemaPropertyPage::CSchemaPropertyPage(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
  static const char* const kLabels[6] = {"User ID:", "Data source:", "Server:", "DBMS name:", "Driver:", "ODBC version:"};
  auto* grid = new wxFlexGridSizer(6, 2, 8, 10);
  grid->AddGrowableCol(1);
  for (int i = 0; i < 6; ++i) {
    m_labels[i] = new wxStaticText(this, wxID_ANY, kLabels[i]);
    m_values[i] = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    grid->Add(m_labels[i], 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_values[i], 1, wxEXPAND);
  }
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(grid, 0, wxEXPAND | wxALL, 12);
  SetSizer(sizer);
}

// The index runs over both arrays of six controls, so pairs must not hold more than six. A pair
// that is not shown leaves the old text in its hidden controls.
void CSchemaPropertyPage::SetPairs(const GeneralPairs& pairs) {
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].shown) {
      m_labels[i]->SetLabel(U(pairs[i].label));
      m_values[i]->ChangeValue(U(pairs[i].value));
    }
    m_labels[i]->Show(pairs[i].shown);
    m_values[i]->Show(pairs[i].shown);
  }
  // A grid row whose label and value are both hidden takes no height once Layout has run, so the
  // shown pairs close up.
  Layout();
}

// Reads the text back from the control, so it gives the current node's value only after SetPairs.
std::string CSchemaPropertyPage::FirstValue() const { return m_values[0]->GetValue().utf8_string(); }

CConnectStringPage::CConnectStringPage(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
  m_editConnect = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_editConnect, 1, wxEXPAND | wxALL, 8);
  SetSizer(sizer);
}

// ---- the sheet

CSchemaPropertiesSheet::CSchemaPropertiesSheet() = default;

CSchemaPropertiesSheet::~CSchemaPropertiesSheet() {
  // The pages' lists use the image list: they go first.
  DestroyChildren();
  // The lists got it through SetImageList, which leaves ownership with the caller.
  delete m_imageList;
}

bool CSchemaPropertiesSheet::CreateAndPlace(wxWindow* parent) {
  wxBusyCursor wait;
  if (!Create(parent, wxID_ANY, kProgramCaption, wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER))
    return false;
  SetName("SchemaPropertiesSheet");
  if (m_imageList == nullptr) m_imageList = CreateSchemaPageImageList();
  wxBookCtrlBase* book = GetBookCtrl();
  // The pages are created once and reused for every showing: AddPage and RemovePage move them in
  // and out of the book without destroying them.
  m_pageGeneral = new CSchemaPropertyPage(book);
  m_pageConnectString = new CConnectStringPage(book);
  m_pageIndexes = new CIndexesKeysPage(book, m_imageList);
  m_pageRelationships = new CRelationshipsPage(book, m_imageList);
  m_pageTablePerm = new CTablePermPage(book, m_imageList);
  m_pageColumnPerm = new CColumnPermPage(book, m_imageList);
  // These are children of the book but not yet pages of it; left visible they could be drawn over
  // the General page.
  for (wxWindow* page : std::initializer_list<wxWindow*>{m_pageConnectString, m_pageIndexes, m_pageRelationships,
                                                         m_pageTablePerm, m_pageColumnPerm})
    page->Hide();
  book->AddPage(m_pageGeneral, PageTitle(SchemaPage::General));

  // A modeless sheet has one button: Cancel, called "Close". It, Esc and the window's close
  // box hide the sheet; it stays for the next showing.
  CreateButtons(wxCANCEL);
  if (wxWindow* close = FindWindow(wxID_CANCEL)) {
    close->SetLabel("Close");
    close->Show();
    close->Enable();
  }
  // None of the three handlers skips its closing event, so the dialog's default handling cannot
  // hide or destroy the sheet behind OnClose's back.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClose(); }, wxID_CANCEL);
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnClose(); });
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE || event.GetKeyCode() == WXK_CANCEL) {
      OnClose();
      return;
    }
    event.Skip();
  });
  book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, &CSchemaPropertiesSheet::OnPageChanged, this);
  // LayoutDialog fits the window to its contents, so the fixed size has to be set after it.
  LayoutDialog();
  SetSize(FromDIP(wxSize(560, 480)));
  return true;
}

wxWindow* CSchemaPropertiesSheet::PageWindow(SchemaPage page) const {
  switch (page) {
    case SchemaPage::General: return m_pageGeneral;
    case SchemaPage::ConnectionString: return m_pageConnectString;
    case SchemaPage::Relationships: return m_pageRelationships;
    case SchemaPage::Indexes: return m_pageIndexes;
    case SchemaPage::TablePermissions: return m_pageTablePerm;
    case SchemaPage::ColumnPermissions: return m_pageColumnPerm;
  }
  return nullptr;
}

// Tabs depend on the node's kind, so a page has no fixed position; -1 means that the book does not
// hold it now.
int CSchemaPropertiesSheet::PageIndex(SchemaPage page) const {
  wxBookCtrlBase* book = GetBookCtrl();
  const wxWindow* window = PageWindow(page);
  for (size_t i = 0; i < book->GetPageCount(); ++i)
    if (book->GetPage(i) == window) return static_cast<int>(i);
  return -1;
}

SchemaPage CSchemaPropertiesSheet::CurrentPage() const {
  const wxWindow* current = GetBookCtrl()->GetCurrentPage();
  for (SchemaPage page : {SchemaPage::ConnectionString, SchemaPage::Relationships, SchemaPage::Indexes,
                          SchemaPage::TablePermissions, SchemaPage::ColumnPermissions})
    if (current == PageWindow(page)) return page;
  return SchemaPage::General;
}

void CSchemaPropertiesSheet::AddPagesForKind(int kind) {
  // A second call without RemoveExtraPages in between would add the same windows twice.
  for (SchemaPage page : ExtraPagesForKind(kind)) {
    // A book refuses to select a page that is hidden.
    PageWindow(page)->Show();
    GetBookCtrl()->AddPage(PageWindow(page), PageTitle(page));
  }
}

void CSchemaPropertiesSheet::RemoveExtraPages() {
  wxBookCtrlBase* book = GetBookCtrl();
  // With General selected first, no removed page is the current one. ChangeSelection sends no page
  // event, so this cannot start a read.
  book->ChangeSelection(0);
  // Later pages move down after a removal, so index 1 is taken each time: from General,
  // Relationships, Indexes first Relationships goes, then Indexes.
  while (book->GetPageCount() > 1) {
    // Clear also resets the loaded mark, so the page reads again at its next showing. The
    // connection string page is not a catalog page and fails the cast.
    if (auto* list = dynamic_cast<CCatalogListPage*>(book->GetPage(1))) list->Clear();
    book->RemovePage(1);
  }
  for (wxWindow* page : std::initializer_list<wxWindow*>{m_pageConnectString, m_pageIndexes, m_pageRelationships,
                                                         m_pageTablePerm, m_pageColumnPerm})
    page->Hide();
}

bool CSchemaPropertiesSheet::Fill(CSchemaView& view) {
  try {
    ISchemaViewHost* host = view.m_pFrame;
    SchemaNode* node = view.NodeOf(view.GetCaret());
    if (host == nullptr || node == nullptr) return false;
    const int kind = node->kind;
    AddPagesForKind(kind);
    const ExplorerConnectionInfo& info = host->GetExplorerConnectionInfo();

    SchemaPageContext context;
    // Without a connection callServer stays empty, and a catalog page then ends its load as
    // failed. The lambdas hold a bare pointer to the host; closing the sheet drops them.
    if (host->GetExplorerDatabase() != nullptr)
      context.callServer = [host](const std::string& what, std::function<void(CKVDatabase&)> body) {
        host->CallServer(what, std::move(body));
      };
    // The window shows itself disconnected once the code that waited has unwound; the sheet,
    // which shows what that window's connection read, goes too.
    context.connectionLeft = [this] {
      CallAfter([this] {
        // The sheet may already have been closed by the time this runs.
        if (IsShown()) OnClose();
      });
    };
    context.info = info;
    context.setMainStatus = [host](const std::string& text) { host->SetMainStatusText(text); };

    const CSchemaObjectItem* object = node->pObject;
    const CSchemaColumnItem* column = nullptr;
    // A column or parameter node supplies only the column; the object it belongs to comes from its
    // parent node.
    if (IsColumnKind(kind) || kind == kKindParameter) {
      object = node->parent != nullptr ? node->parent->pObject : nullptr;
      column = node->pColumn;
    }
    GeneralPairs pairs;
    if (FillGeneralPairs(kind, info, object, column, pairs)) m_pageGeneral->SetPairs(pairs);

    if (kind == kKindRoot) {
      m_pageConnectString->m_strConnect = ConnectStringForPage(info);
      m_pageConnectString->m_editConnect->ChangeValue(U(m_pageConnectString->m_strConnect));
    } else if (object != nullptr) {
      context.object = *object;
      if (column != nullptr) context.column = *column;
      // SetContext takes its argument by value, so each page gets its own context. Nothing is read
      // yet.
      for (SchemaPage page : ExtraPagesForKind(kind))
        if (auto* list = dynamic_cast<CCatalogListPage*>(PageWindow(page))) list->SetContext(context);
    }
    // Must follow SetPairs, as the caption uses the first value on the General page.
    SetTitle(U(SheetTitle(kind, m_pageGeneral->FirstValue())));
    return true;
  } catch (...) {
    return false;
  }
}

// ShowSchemaProperties calls this twice. Before Show it only selects the tab, so the sheet opens
// on the right page; after Show the tab is already current and the call goes on to the load.
// ChangeSelection sends no event, so the load has to be started here.
void CSchemaPropertiesSheet::ActivatePage(SchemaPage page) {
  wxBookCtrlBase* book = GetBookCtrl();
  const int index = PageIndex(page);
  if (index >= 0 && book->GetSelection() != index) book->ChangeSelection(static_cast<size_t>(index));
  if (!IsShown()) return;
  if (auto* list = dynamic_cast<CCatalogListPage*>(book->GetCurrentPage())) list->EnsureLoaded();
}

void CSchemaPropertiesSheet::OnPageChanged(wxBookCtrlEvent& event) {
  event.Skip();
  // Each catalog page reads when it is first shown after the sheet was filled.
  if (!IsShown()) return;
  if (auto* list = dynamic_cast<CCatalogListPage*>(GetBookCtrl()->GetCurrentPage())) list->EnsureLoaded();
}

void CSchemaPropertiesSheet::OnClose() {
  RemoveExtraPages();
  // The parent is enabled before the sheet hides: on Windows, hiding the active window while its
  // owner is disabled can bring another program to the front.
  if (wxWindow* parent = GetParent()) parent->Enable(true);
  Hide();
}

// ---- the commands

bool CanShowSchemaProperties(const CSchemaView& view, int command) {
  ISchemaViewHost* host = view.m_pFrame;
  SchemaNode* node = view.NodeOf(view.GetCaret());
  if (host == nullptr || node == nullptr || host->GetSchemaSheetHolder() == nullptr) return false;
  const bool connected = host->GetExplorerDatabase() != nullptr;
  const bool executing = host->IsExecuting();
  const int kind = node->kind;
  if (command == explorercmd::kProperties)
    return PropertiesCommandEnabled(kind, connected, executing, view.GetSelectedCount());
  const SchemaPage page = PageOfCommand(command);
  // Properties was answered above, so a command that maps to General here has no page to show.
  if (page == SchemaPage::General || !connected) return false;
  bool offered = false;
  for (SchemaPage p : ExtraPagesForKind(kind)) offered = offered || p == page;
  if (!offered) return false;
  // This page makes no server call, so it is offered even during a run.
  if (page == SchemaPage::ConnectionString) return true;
  // The catalog pages read on the window's connection, which a run holds.
  if (executing || host->IsFindInFilesRunning()) return false;
  // With three columns selected, a column's page is refused; for other kinds the number selected
  // does not matter.
  return !IsColumnKind(kind) || view.GetSelectedCount() == 1;
}

void ShowSchemaProperties(CSchemaView& view, int command) {
  // The enabled state dates from an earlier update event, so the conditions are tested again.
  if (!CanShowSchemaProperties(view, command)) return;
  ISchemaSheetHolder* holder = view.m_pFrame->GetSchemaSheetHolder();
  wxWindow* mainFrame = holder->GetSheetParent();
  if (mainFrame == nullptr) return;
  {
    wxBusyCursor wait;
    if (holder->m_pSchemaPropertiesSheet == nullptr) {
      auto* sheet = new CSchemaPropertiesSheet();
      // The holder gets the sheet only after creation succeeded; after a failure its pointer stays
      // null and the next command tries again.
      if (sheet->CreateAndPlace(mainFrame)) {
        sheet->SetTitle("Connection Properties");
        holder->m_pSchemaPropertiesSheet = sheet;
      } else {
        delete sheet;
      }
      mainFrame->SetFocus();
    }
    if (holder->m_pSchemaPropertiesSheet == nullptr) return;
    holder->m_pSchemaPropertiesSheet->CentreOnParent();
  }
  CSchemaPropertiesSheet* sheet = holder->m_pSchemaPropertiesSheet;
  if (sheet->IsShown()) return;
  wxBusyCursor wait;
  const SchemaPage page = PageOfCommand(command);
  try {
    // The main frame stays disabled while the sheet is shown: the selection it shows cannot
    // change under it.
    mainFrame->Enable(false);
    sheet->Fill(view);
    sheet->ActivatePage(page);
    sheet->Enable();
    sheet->Show();
    sheet->Raise();
    // Paints the sheet now, because the ActivatePage after it may wait for the server.
    sheet->Update();
    sheet->ActivatePage(page);
  } catch (...) {
    // Otherwise an exception would leave the main frame disabled.
    mainFrame->Enable(true);
  }
}

void BindSchemaPropertyCommands(CSchemaView& view) {
  using namespace explorercmd;
  for (int command : {kConnectionString, kRelationships, kIndexes, kTablePermissions, kColumnPermissions, kProperties}) {
    // The handlers are bound on the view they refer to, so they do not outlive it. The command is
    // captured by value, as the loop variable changes.
    view.Bind(wxEVT_MENU, [&view, command](wxCommandEvent&) { ShowSchemaProperties(view, command); },
              kvid::WindowId(command));
    view.Bind(wxEVT_UPDATE_UI,
              [&view, command](wxUpdateUIEvent& event) {
                // Properties of the menu bar and Alt+Enter also need the explorer column shown.
                event.Enable(CanShowSchemaProperties(view, command) &&
                             (command != kProperties || view.IsShownOnScreen()));
              },
              kvid::WindowId(command));
  }
}
