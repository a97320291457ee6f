#include <sql.h>
#include <sqlext.h>

#include "drvinfo/ui/DrvinfoServerUi.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include "connection/KVDatabase.h"
#include "connection/ui/ConnectDialogs.h"
#include "drvinfo/DrvinfoServer.h"

namespace {

struct DriverInfoSheetOptions {
  std::string initialCatalog;
  bool cursorLib = false;
  std::string scalarFunctionsLink;
  bool vistaOrLater = true;
  int explorerTheme = 1;
};

std::string InfoText(CKVDatabase& db, SQLUSMALLINT item) {
  char buf[1024] = "";
  SQLSMALLINT len = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(db.m_hdbc, item, buf, sizeof buf, &len))) return {};
  return buf;
}

// A plain sheet of the connection's driver and data source.
void ShowDriverInfoSheet(wxWindow* parent, CKVDatabase& db, const DriverInfoSheetOptions& options) {
  if (!options.initialCatalog.empty()) {
    std::string catalog = options.initialCatalog;
    SQLSetConnectAttr(db.m_hdbc, SQL_ATTR_CURRENT_CATALOG, catalog.data(), SQL_NTS);
  }
  wxDialog sheet(parent, wxID_ANY, "ODBC Driver Information", wxDefaultPosition, wxDefaultSize,
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* pages = new wxNotebook(&sheet, wxID_ANY);
  auto* list = new wxListCtrl(pages, wxID_ANY, wxDefaultPosition, wxSize(520, 300), wxLC_REPORT | wxLC_SINGLE_SEL);
  list->AppendColumn("Property", wxLIST_FORMAT_LEFT, 200);
  list->AppendColumn("Value", wxLIST_FORMAT_LEFT, 300);
  const struct {
    const char* label;
    SQLUSMALLINT item;
  } rows[] = {
      {"Data Source Name", SQL_DATA_SOURCE_NAME}, {"DBMS Name", SQL_DBMS_NAME},
      {"DBMS Version", SQL_DBMS_VER},             {"Driver Name", SQL_DRIVER_NAME},
      {"Driver Version", SQL_DRIVER_VER},         {"Driver ODBC Version", SQL_DRIVER_ODBC_VER},
      {"Database Name", SQL_DATABASE_NAME},
  };
  for (const auto& r : rows) {
    const long i = list->InsertItem(list->GetItemCount(), r.label);
    list->SetItem(i, 1, wxString::FromUTF8(InfoText(db, r.item)));
  }
  pages->AddPage(list, "Driver Information");
  top->Add(pages, 1, wxEXPAND | wxALL, 7);
  auto* bottom = new wxBoxSizer(wxHORIZONTAL);
  bottom->Add(new wxStaticText(&sheet, wxID_ANY,
                               options.cursorLib ? "Cursor library is loaded" : "Cursor library is not loaded"),
              1, wxALIGN_CENTER_VERTICAL);
  bottom->Add(new wxButton(&sheet, wxID_CANCEL, "Close"), 0);
  top->Add(bottom, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 7);
  sheet.SetSizerAndFit(top);
  sheet.SetEscapeId(wxID_CANCEL);
  sheet.ShowModal();
}

class CDrvinfoWindows : public IDrvinfoWindows {
 public:
  struct BusyScope : Scope {
    wxBusyCursor cursor;
  };
  bool CanShow() const override { return wxTheApp != nullptr && wxTheApp->IsGUI() && wxIsMainThread(); }
  std::unique_ptr<Scope> Wait() override { return std::make_unique<BusyScope>(); }
  void RunSheet(CKVDatabase& db, const std::string& initialCatalog, bool cursorLib, const std::string& link,
                const DrvinfoExplorerLook& look) override {
    DriverInfoSheetOptions options;
    options.initialCatalog = initialCatalog;
    options.cursorLib = cursorLib;
    options.scalarFunctionsLink = link;
    options.vistaOrLater = look.vistaOrLater;
    options.explorerTheme = look.theme;
    ShowDriverInfoSheet(nullptr, db, options);
  }
};

}  // namespace

void InstallDrvinfoWindows() {
  // Loaded where there is no application (a tool, a test without a display), the component
  // shows nothing: a call that would need a window fails instead.
  if (wxTheApp == nullptr || !wxTheApp->IsGUI()) return;
  SetDrvinfoWindows(std::make_shared<CDrvinfoWindows>());
  InstallConnectDialogs();
}
