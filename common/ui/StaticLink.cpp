/*
 * Turns a generic static text into an underlined link that opens its stored address on a left
 * click. Create makes the window, styles it and binds the mouse. Open passes the address to the
 * link opener, whose success callback marks the link visited and runs Decorate again for the new
 * colour.
 */
#include "common/ui/StaticLink.h"

#include <wx/utils.h>

#include "common/ui/LinkOpening.h"

CStaticLink::CStaticLink(wxWindow* parent, wxWindowID id, const wxString& label,
                         const std::string& link, const wxPoint& pos, const wxSize& size,
                         long style) {
  Create(parent, id, label, link, pos, size, style);
}

bool CStaticLink::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                         const std::string& link, const wxPoint& pos, const wxSize& size,
                         long style) {
  if (!wxGenericStaticText::Create(parent, id, label, pos, size, style)) return false;
  m_strLink = link;
  Decorate();
  SetCursor(wxCursor(wxCURSOR_HAND));
  Bind(wxEVT_LEFT_UP, &CStaticLink::OnLeftUp, this);
  return true;
}

void CStaticLink::Decorate() {
  wxFont font = GetFont();
  font.SetUnderlined(true);
  SetFont(font);
  SetForegroundColour(m_bVisited ? wxColour(128, 0, 128) : wxColour(0, 0, 255));
  Refresh();
}

bool CStaticLink::Open() {
  // Visited once the desktop's opener says it opened the link; its failure, whenever it
  // comes, is shown and the link stays unvisited.
  return OpenLinkFromWindow(this, m_strLink, [this] {
    m_bVisited = true;
    Decorate();
  });
}

void CStaticLink::OnLeftUp(wxMouseEvent& event) {
  Open();
  // Skipping lets the base control's own handling of the mouse release go on.
  event.Skip();
}
