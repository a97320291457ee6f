/*
 * Shows the driver information of one connection as a modal property sheet and saves it as a text
 * report. ShowDriverInfoSheet first tries the requested catalog switch, then builds
 * CMyPropertySheet, whose constructor creates the pages over one shared source and loads them, and
 * last runs the modal loop. A load that fails with the source closed is kept as text in
 * m_strCanceled, which the entry point throws once the sheet is gone. Saving hands the data of
 * those same pages to the report writer, so nothing is read from the controls.
 */
#include "drvinfo/ui/DriverInfoSheet.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/propdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <stdexcept>
#include <vector>

#include "common/ui/MessageBox.h"
#include "connection/KVDatabase.h"
#include "connection/ServerCall.h"
#include "drvinfo/DriverInfoReport.h"
#include "drvinfo/InfoHelpers.h"
#include "drvinfo/ui/DriverInfoSheetWindow.h"
#include "drvinfo/ui/InfoPage.h"

namespace {

// A function-local static, built at first use, holds the one answerer of the process. While it is
// empty, AskReportPath shows the real dialog.
ReportPathAnswerer& PathAnswerer() {
  static ReportPathAnswerer answerer;
  return answerer;
}

// A given parent is taken as it is, shown or not; only the fallback to the top window asks for a
// visible one.
wxWindow* SheetParent(wxWindow* parent) {
  if (parent) return parent;
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  return top && top->IsShown() ? top : nullptr;
}

// Only a cancel leaves this step as an error. The result of SQLSetConnectAttr is not looked at and
// other exceptions are swallowed, so after a refusal the sheet opens on whatever catalog the
// connection has. The handler for the cancel must stand before the catch-all, or it would be
// swallowed too.
void SetInitialCatalog(CKVDatabase& database, const std::string& catalog) {
  if (catalog.empty() || !database.IsOpen()) return;
  // Some drivers ask their server for the switch: off the UI thread, with Cancel.
  try {
    CallOnConnection(
        database, "Changing the current database to " + catalog + "...",
        [catalog](CKVDatabase& db) {
          // The attribute call takes a non-const pointer, so it gets a writable copy; SQL_NTS
          // makes the terminating zero necessary.
          std::vector<char> buffer(catalog.begin(), catalog.end());
          buffer.push_back('\0');
          SQLSetConnectAttr(db.m_hdbc, SQL_ATTR_CURRENT_CATALOG, buffer.data(), SQL_NTS);
        },
        nullptr);
  } catch (const ServerCallCanceled&) {
    throw std::runtime_error("Changing the current database to " + catalog + " was canceled.");
  } catch (...) {
  }
}

}  // namespace

CMyPropertySheet::CMyPropertySheet(wxWindow* parent, CKVDatabase& database, const DriverInfoSheetOptions& options)
    : m_pDatabase(&database), m_bCursorLib(options.cursorLib), m_source(database) {
  wxBusyCursor wait;
  Create(parent, wxID_ANY, "ODBC Driver Information", wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  // Made before the pages, since the Functions and Limits pages take the raw pointer; the sheet
  // keeps the ownership.
  m_checkImages = MakeCheckImageList();
  wxBookCtrlBase* book = GetBookCtrl();
  // This order is the order of the tabs, of the loading and of the sections handed to the report.
  // The book owns the pages as child windows; m_pages only points to them.
  m_pages = {new CDriverInfo(book, m_source),
             new CFunctions(book, m_source, m_checkImages.get(), options.scalarFunctionsLink, options.vistaOrLater,
                            options.explorerTheme),
             new CSupportedSQL(book, m_source),
             new CDataTypes(book, m_source),
             new CIdentifiers(book, m_source),
             new CLimits(book, m_source, m_checkImages.get(), options.vistaOrLater, options.explorerTheme),
             new CMisc1(book, m_source),
             new CMisc2(book, m_source)};
  for (CInfoPage* page : m_pages) book->AddPage(page, page->GetCaption());

  // The bottom row: the cursor-library notice at the left, then "Save As..." and "Close".
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  m_wndStatus =
      new wxStaticText(this, 103, m_bCursorLib ? "Cursor library is loaded" : "Cursor library is not loaded");
  row->Add(m_wndStatus, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  row->AddStretchSpacer();
  // An id of its own: with the stock Save As id the toolkit would show its own label.
  m_btnSaveAs = new wxButton(this, wxID_ANY, "Save &As...");
  m_btnClose = new wxButton(this, wxID_CANCEL, "Close");
  row->Add(m_btnSaveAs, 0, wxALL, 5);
  row->Add(m_btnClose, 0, wxALL, 5);
  GetInnerSizer()->Add(row, 0, wxEXPAND | wxBOTTOM, 4);
  m_btnSaveAs->SetDefault();
  SetEscapeId(wxID_CANCEL);
  m_btnSaveAs->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveAs(); });
  m_btnClose->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClose(); });
  // Alt+A reaches "Save As..." from every page, whichever control has the keyboard.
  wxAcceleratorEntry keys[] = {wxAcceleratorEntry(wxACCEL_ALT, 'A', wxID_SAVEAS)};
  // The key sends a menu command with wxID_SAVEAS while the button has an id of its own, so each
  // needs its own binding to OnSaveAs.
  SetAcceleratorTable(wxAcceleratorTable(1, keys));
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSaveAs(); }, wxID_SAVEAS);

  if (m_pDatabase->IsOpen()) {
    try {
      // The first exception ends the loop and the later pages stay unread. If the source is still
      // open it is a real error and leaves the constructor.
      for (CInfoPage* page : m_pages) page->LoadData();
    } catch (...) {
      // The user canceled a read that waited on the server: the sheet is not shown.
      if (m_source.IsOpen()) throw;
      m_strCanceled = drvinfo::CurrentExceptionText();
    }
  }
  // Laid out after the loading, so the size fits the texts just read; that size then becomes the
  // smallest the user can drag to.
  LayoutDialog();
  SetMinSize(GetSize());
}

// The pages go first: their lists use the image list, which goes with the members.
CMyPropertySheet::~CMyPropertySheet() { DestroyChildren(); }

std::string CMyPropertySheet::BuildReport() {
  std::vector<drvinfo::InfoPageData*> pages;
  for (CInfoPage* page : m_pages) pages.push_back(&page->Data());
  return drvinfo::ToCrLf(drvinfo::WriteReport(m_source, pages, m_bCursorLib));
}

// Returns an empty path for Cancel. With the first filter chosen, "report" becomes "report.txt"
// and "report.log" stays; under "All Files" a bare "report" stays bare.
std::string CMyPropertySheet::AskReportPath(const std::string& defaultName) {
  if (PathAnswerer()) return PathAnswerer()(defaultName);
  wxFileDialog dialog(this, "Save As", wxString(), wxString::FromUTF8(defaultName + ".txt"),
                      "ODBC Driver Information Files (*.txt)|*.txt|All Files (*.*)|*.*",
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return {};
  wxFileName name(dialog.GetPath());
  // The default extension, as the dialog of the desktop may not add it.
  if (!name.HasExt() && dialog.GetFilterIndex() == 0) name.SetExt("txt");
  return name.GetFullPath().utf8_string();
}

bool CMyPropertySheet::OnSaveAs() {
  try {
    std::string defaultName;
    {
      // This scope ends the wait cursor before the file dialog opens.
      wxBusyCursor wait;
      TransferDataFromWindow();
      defaultName = drvinfo::DefaultReportName(m_source);
    }
    std::string path = AskReportPath(defaultName);
    if (path.empty()) return false;
    wxBusyCursor wait;
    // Update paints at once what Refresh marked, so the area the dialog covered is redrawn before
    // the report keeps the UI thread busy.
    Refresh();
    Update();
    std::string bytes = BuildReport();
    std::string error;
    if (!drvinfo::SaveReport(path, bytes, error)) {
      KvMessageBox(wxString::FromUTF8(error), wxOK | wxICON_ERROR, this);
      return false;
    }
    return true;
  } catch (...) {
    std::string text = drvinfo::CurrentExceptionText();
    KvMessageBox(wxString::FromUTF8(text), wxOK | wxICON_ERROR, this);
    return false;
  }
}

void CMyPropertySheet::OnClose() {
  try {
    // EndModal is valid only while a modal loop runs; a sheet shown without one is just hidden.
    if (IsModal())
      EndModal(wxID_CANCEL);
    else
      Hide();
  } catch (...) {
  }
}

void SetReportPathAnswerer(ReportPathAnswerer answerer) { PathAnswerer() = std::move(answerer); }

void ShowDriverInfoSheet(wxWindow* parent, CKVDatabase& database, const DriverInfoSheetOptions& options) {
  SetInitialCatalog(database, options.initialCatalog);
  std::string canceled;
  {
    // The inner block destroys the sheet before the throw below, so the text is copied out first
    // and the caller reports it with no sheet window left.
    CMyPropertySheet sheet(SheetParent(parent), database, options);
    canceled = sheet.m_strCanceled;
    if (canceled.empty()) sheet.ShowModal();
  }
  if (!canceled.empty()) throw std::runtime_error(canceled);
}
