/*
 * Builds the About dialog and keeps its page-file figure current with a one-second timer. The
 * version texts are set once in the constructor, while the usage label is rewritten by
 * RefreshPageFileUsage, first directly and then on each tick. The figure comes from a replaceable
 * source shared by all dialogs of the process, or from GetPageFileUsage when none is set.
 */
#include "app/ui/AboutDlg.h"

#include <wx/artprov.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "app/ResourceLinks.h"
#include "app/ui/KorvaneApp.h"
#include "common/ResourceGuard.h"
#include "common/ui/StaticLink.h"

namespace {

constexpr int kVersionTextId = 1030;
constexpr int kLinkId = 1035;
constexpr int kOdbcVersionId = 1039;
constexpr int kUsageId = 1124;
constexpr int kRefreshTimerId = 1;

// A static inside the function is created on first use, so the source can be set before any dialog
// exists.
CAboutDlg::UsageSource& Source() {
  static CAboutDlg::UsageSource source;
  return source;
}

}  // namespace

// Read anew at each refresh, so a dialog already open follows the change. An empty function brings
// back the system's figure.
void CAboutDlg::SetPageFileUsageSource(UsageSource source) { Source() = std::move(source); }

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString("About ") + kProductCaption), m_timer(this, kRefreshTimerId) {
  wxBusyCursor wait;
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX)),
           0, wxALL, 12);

  auto* texts = new wxBoxSizer(wxVERTICAL);
  m_pVersion = new wxStaticText(this, kVersionTextId, kProductVersionText);
  texts->Add(m_pVersion, 0, wxBOTTOM, 8);

  auto* grid = new wxFlexGridSizer(2, 4, 8);
  grid->Add(new wxStaticText(this, wxID_ANY, "ODBC version: "));
  CKorvaneApp* app = KorvaneApp();
  // Copied once: a connection made while the dialog is open does not change this text. Without an
  // app object it stays empty.
  m_pOdbcVersion = new wxStaticText(this, kOdbcVersionId, app ? app->m_strOdbcVersion : wxString());
  grid->Add(m_pOdbcVersion);
  grid->Add(new wxStaticText(this, wxID_ANY, "Page file usage:"));
  m_pUsage = new wxStaticText(this, kUsageId, wxString());
  grid->Add(m_pUsage);
  texts->Add(grid, 0, wxBOTTOM, 8);

  // The readme beside the program stands for the product's site.
  const wxString folder = app ? app->GetModuleFolder() : wxFileName::GetCwd();
  m_link = new CStaticLink(this, kLinkId, "Korvane (using ODBC) 6.1 Readme", kv::ReadmeUrl(folder.utf8_string()));
  texts->Add(m_link, 0, wxBOTTOM, 8);
  top->Add(texts, 1, wxALL, 12);

  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(top, 1, wxEXPAND);
  outer->Add(CreateStdDialogButtonSizer(wxOK), 0, wxALL | wxALIGN_RIGHT, 8);
  SetSizerAndFit(outer);
  CentreOnParent();

  Bind(wxEVT_TIMER, &CAboutDlg::OnTimer, this, kRefreshTimerId);
  // A failed first reading must not keep the dialog from opening: the label stays as it is and the
  // timer tries again.
  try {
    RefreshPageFileUsage();
  } catch (...) {
  }
  m_timer.Start(1000);
}

// Stopped first, so no tick arrives while the labels it writes to are being torn down.
CAboutDlg::~CAboutDlg() { m_timer.Stop(); }

void CAboutDlg::RefreshPageFileUsage() {
  // -1 stands for an unreadable figure and shows as <Unknown>; 37 shows as "37%".
  int usage = Source() ? Source()() : GetPageFileUsage();
  m_pUsage->SetLabel(usage == -1 ? wxString("<Unknown>") : wxString::Format("%d%%", usage));
}

// Exceptions end here instead of passing into the toolkit's event loop; the label keeps its last
// text until a later tick succeeds.
void CAboutDlg::OnTimer(wxTimerEvent&) {
  try {
    RefreshPageFileUsage();
  } catch (...) {
  }
}

wxString CAboutDlg::GetVersionText() const { return m_pVersion->GetLabel(); }
wxString CAboutDlg::GetOdbcVersionText() const { return m_pOdbcVersion->GetLabel(); }
wxString CAboutDlg::GetPageFileUsageText() const { return m_pUsage->GetLabel(); }
