/*
 * Covers an empty notebook with a grey surface and turns right clicks and keys on it into commands
 * for the main frame. Refit decides whether the surface shows; the notebook's size events only
 * resize it. A menu request runs through ShowContextMenu, which builds the menu, lets the frame
 * fill it, greys it, pops it up and sends the chosen id on. No command is carried out here: it
 * leaves as a wxEVT_MENU event for the frame to process.
 */
#include "app/ui/MDIClientWnd.h"

#include <wx/aui/aui.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <memory>

#include "app/ui/MainFrame.h"
#include "app/ui/MenuParts.h"
#include "common/ui/CommandState.h"
#include "common/ui/OpenConnectionsMenu.h"
#include "resources/CommandIds.h"
#include "resources/KeyTable.h"

namespace {

const wxColour kClientBackground(128, 128, 128);

// The product logo, drawn for the screen's density.
wxBitmap DrawLogo(bool highDpi) {
  // Whole steps only: 120 ppi and 192 ppi both double the logo to 300 x 88, while 96 ppi keeps 150
  // x 44.
  const int scale = highDpi ? 2 : 1;
  const wxSize size(150 * scale, 44 * scale);
  wxBitmap bmp(size, 24);
  wxMemoryDC dc(bmp);
  // The same grey as the window, so the corners outside the rounded rectangle blend in when the
  // bitmap is drawn.
  dc.SetBackground(wxBrush(kClientBackground));
  dc.Clear();
  dc.SetPen(wxPen(wxColour(96, 96, 96), scale));
  dc.SetBrush(wxBrush(wxColour(112, 112, 112)));
  dc.DrawRoundedRectangle(0, 0, size.x, size.y, 6 * scale);
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  font.SetPointSize((font.GetPointSize() + 4) * scale);
  font.MakeBold();
  dc.SetFont(font);
  dc.SetTextForeground(wxColour(200, 200, 200));
  const wxString text = "Korvane 6.1";
  wxSize extent = dc.GetTextExtent(text);
  dc.DrawText(text, (size.x - extent.x) / 2, (size.y - extent.y) / 2);
  // The bitmap must be out of the memory DC before other code draws it.
  dc.SelectObject(wxNullBitmap);
  return bmp;
}

}  // namespace

CMDIClientWnd::CMDIClientWnd(wxWindow* notebook, CMainFrame* frame)
    : wxWindow(notebook, wxID_ANY, wxDefaultPosition, notebook->GetClientSize(), wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
      m_pFrame(frame) {
  // Set before DrawLogo, which takes it as the scale; GetLogoPosition later picks its margin by
  // the same flag.
  m_bHighDpi = wxGetDisplayPPI().x > 96;
  m_logo = DrawLogo(m_bHighDpi);
  // wxAutoBufferedPaintDC requires this style. The system then erases nothing, so OnPaint has to
  // clear the whole area itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CMDIClientWnd::OnPaint, this);
  Bind(wxEVT_RIGHT_UP, &CMDIClientWnd::OnRightUp, this);
  Bind(wxEVT_KEY_DOWN, &CMDIClientWnd::OnKeyDown, this);
  notebook->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    // Lets the notebook's own size handling run too; without it the tabs would not be laid out.
    e.Skip();
    FitToNotebook();
  });
}

void CMDIClientWnd::FitToNotebook() {
  wxWindow* notebook = GetParent();
  // A hidden area keeps its old size here; Refit corrects it before showing it again.
  if (IsShown() && GetSize() != notebook->GetClientSize()) SetSize(notebook->GetClientSize());
}

void CMDIClientWnd::Refit() {
  wxWindow* notebook = GetParent();
  auto* book = dynamic_cast<wxAuiNotebook*>(notebook);
  // Any page counts, query window or not. A parent that is no wxAuiNotebook is taken as empty, so
  // the area stays shown.
  bool empty = !book || book->GetPageCount() == 0;
  if (empty) {
    // Sized before Show, so that it does not appear at a size left from before it was hidden.
    if (GetSize() != notebook->GetClientSize()) SetSize(notebook->GetClientSize());
    if (!IsShown()) Show();
    Raise();
  } else if (IsShown()) {
    Hide();
  }
}

wxPoint CMDIClientWnd::GetLogoPosition() const {
  wxSize size = GetClientSize();
  int margin = m_bHighDpi ? 16 : 14;
  // At 96 ppi a client area of 800 x 600 gives 800 - 14 - 150 = 636 and 600 - 14 - 44 = 542. In an
  // area smaller than logo and margin the result is negative and the logo's left or top is cut
  // off.
  return wxPoint(size.x - margin - m_logo.GetWidth(), size.y - margin - m_logo.GetHeight());
}

void CMDIClientWnd::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(kClientBackground));
  dc.Clear();
  if (m_logo.IsOk()) dc.DrawBitmap(m_logo, GetLogoPosition());
}

void CMDIClientWnd::OnRightUp(wxMouseEvent& event) {
  event.Skip();
  ShowContextMenu(event.GetPosition());
}

void CMDIClientWnd::OnKeyDown(wxKeyEvent& event) {
  bool menuKey = event.GetKeyCode() == WXK_WINDOWS_MENU ||
                 (event.GetKeyCode() == WXK_F10 && event.GetModifiers() == wxMOD_SHIFT);
  if (menuKey) {
    // The mouse position is in screen coordinates, while ShowContextMenu takes client ones.
    ShowContextMenu(ScreenToClient(wxGetMousePosition()));
    return;
  }
  // The modifiers must match exactly: with Alt held as well, the key falls through to Skip.
  if (event.GetKeyCode() == 'O' && event.GetModifiers() == (wxMOD_CONTROL | wxMOD_SHIFT)) {
    wxCommandEvent cmd(wxEVT_MENU, kvid::kFilesWithConnection);
    cmd.SetEventObject(m_pFrame);
    m_pFrame->ProcessWindowEvent(cmd);
    return;
  }
  event.Skip();
}

namespace {
// A label with the keys of its command after a tab.
wxString Keyed(const char* text, int command) {
  wxString label = wxString::FromUTF8(text);
  // KeysOfCommand must return a string, not null; an empty one leaves the label without a tab.
  if (const char* keys = kvid::KeysOfCommand(command); *keys) label += "\t" + wxString::FromUTF8(keys);
  return label;
}
}  // namespace

wxMenu* CMDIClientWnd::BuildContextMenu(bool active) {
  // The caller owns the returned menu. Appended submenus belong to their parent, so deleting this
  // one frees the whole tree.
  auto* menuPtr = new wxMenu;
  wxMenu& menu = *menuPtr;
  auto* fileNew = new wxMenu;
  if (active) {
    fileNew->Append(kvid::kNewQueryWithCurrentConnection,
        Keyed("&Query with Current Connection", kvid::kNewQueryWithCurrentConnection));
    fileNew->Append(kvid::kNewQueryWithChangedConnection,
        Keyed("Query with Chan&ged Connection...", kvid::kNewQueryWithChangedConnection));
    fileNew->AppendSeparator();
  }
  auto* newWithConnection = new wxMenu;
  newWithConnection->Append(kvid::kNewQueryDataSources,
      Keyed("&Data Sources...", kvid::kNewQueryDataSources));
  newWithConnection->AppendSubMenu(NewDriverSubmenu(), "\"DSN-less\" Lo&gins");
  newWithConnection->Append(kvid::kNewQueryConnectionString,
      Keyed("Connection &String...", kvid::kNewQueryConnectionString));
  fileNew->AppendSubMenu(newWithConnection, "Query with New &Connection");
  fileNew->Append(kvid::kNewQueryDisconnected, Keyed("Query &Disconnected", kvid::kNewQueryDisconnected));
  menu.AppendSubMenu(fileNew, "&New");

  auto* fileOpen = new wxMenu;
  // Left out without an active window: the frame enables kFileOpen only while a query window
  // exists, and the other two need a connection to start from.
  if (active) {
    fileOpen->Append(kvid::kFileOpen, Keyed("&File...", kvid::kFileOpen));
    fileOpen->Append(kvid::kFileOpenWithCurrentConnection,
        Keyed("File with &Current Connection...", kvid::kFileOpenWithCurrentConnection));
    fileOpen->Append(kvid::kFileOpenWithChangedConnection,
        Keyed("File with Chan&ged Connection...", kvid::kFileOpenWithChangedConnection));
    fileOpen->AppendSeparator();
  }
  fileOpen->Append(kvid::kFilesWithConnection,
      Keyed("Files &with Connection...", kvid::kFilesWithConnection));
  fileOpen->AppendSeparator();
  auto* openWithConnection = new wxMenu;
  openWithConnection->Append(kvid::kFileOpenWithDataSources,
      Keyed("&Data Sources...", kvid::kFileOpenWithDataSources));
  openWithConnection->AppendSubMenu(NewDriverSubmenu(), "\"DSN-less\" Lo&gins");
  openWithConnection->Append(kvid::kFileOpenWithConnectionString,
      Keyed("Connection &String...", kvid::kFileOpenWithConnectionString));
  fileOpen->AppendSubMenu(openWithConnection, "File with &New Connection");
  fileOpen->Append(kvid::kFileOpenDisconnected, Keyed("File &Disconnected...", kvid::kFileOpenDisconnected));
  menu.AppendSubMenu(fileOpen, "&Open");
  menu.AppendSeparator();
  menu.AppendSubMenu(NewRecentSubmenu(kvid::kRecentDataSourceFirst), "Recent &Data Sources");
  menu.AppendSubMenu(NewRecentSubmenu(kvid::kRecentDsnLessFirst), "Recent \"DSN-less\" Lo&gins");
  kvcmd::AppendOpenConnectionsMenu(menu);
  return menuPtr;
}

void CMDIClientWnd::ShowContextMenu(const wxPoint& clientPoint) {
  // A popup menu is not owned by the window it opens over, so it is freed here on every return.
  std::unique_ptr<wxMenu> menu(BuildContextMenu(m_pFrame->GetActiveChild() != nullptr));
  // The installed drivers and the recent connections, as in the menu bar.
  m_pFrame->FillConnectionSubmenus(menu.get());
  // What no handler enables stands greyed.
  kvcmd::GreyUnofferedItems(*menu, m_pFrame);
  int chosen = kvcmd::ShowPopupMenu(this, *menu, clientPoint);
  if (chosen == wxID_NONE) return;
  // The frame's own handlers carry the command out, as from the menu bar.
  wxCommandEvent cmd(wxEVT_MENU, chosen);
  cmd.SetEventObject(m_pFrame);
  m_pFrame->ProcessWindowEvent(cmd);
}
