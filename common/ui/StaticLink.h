#pragma once
// A text that works as a link: drawn underlined in blue (purple once visited), with the hand
// cursor; a left click opens the address the owner set, and a failure shows its error text.
#include <wx/generic/stattextg.h>

#include <string>

class CStaticLink : public wxGenericStaticText {
 public:
  CStaticLink() = default;
  CStaticLink(wxWindow* parent, wxWindowID id, const wxString& label,
              const std::string& link = {}, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);
  bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const std::string& link = {},
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = 0);

  // Opens the link as a click does; true when the desktop's opener was started. The link
  // turns visited once the opener reports that it opened it.
  bool Open();

  std::string m_strLink;
  bool m_bVisited = false;

 private:
  void Decorate();
  void OnLeftUp(wxMouseEvent& event);
  // No runtime class record: the driver-information component builds its own copy of this
  // class, and two records of one name in one process make the toolkit assert.
};
