/*
 * Builds and runs a message dialog from a configuration: texts with links, custom and common
 * buttons, radio buttons, an expandable part, a progress bar and a footer. CKVTaskDialog::DoModal
 * creates one TaskDialogWindow, announces it, starts its clock and runs it modally, or shows it
 * modeless when an answerer is registered. What the user does goes through the window to the
 * owner's Route methods, and a button ends the dialog only when its route returns 0. The window
 * keeps its own copy of the configuration, and later text changes are written there too.
 */
#include "common/ui/TaskDialog.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/panel.h>
#include <wx/commandlinkbutton.h>
#include <wx/display.h>
#include <wx/gauge.h>
#include <wx/hyperlink.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <map>
#include <utility>
#include <vector>

#include "common/ErrorText.h"
#include "common/ui/LinkOpening.h"
#include "common/StringHelpers.h"
#include "common/ui/MessageBox.h"

namespace {

// Empty until SetTestAnswerer is called; DoModal picks its way of running by whether it holds a
// function.
CKVTaskDialog::Answerer& TestAnswerer() {
  static CKVTaskDialog::Answerer answerer;
  return answerer;
}

wxString U(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

// The shield shares the warning picture. An unlisted value gives an empty art id; callers hide the
// main icon or leave out the footer icon when the value is 0.
wxArtID IconArt(int icon) {
  switch (icon) {
    case TD_WARNING_ICON: return wxART_WARNING;
    case TD_ERROR_ICON: return wxART_ERROR;
    case TD_INFORMATION_ICON: return wxART_INFORMATION;
    case TD_SHIELD_ICON: return wxART_WARNING;
    case TD_QUESTION_ICON: return wxART_QUESTION;
    default: return wxArtID();
  }
}

// A piece of a text: plain text, or a link ("<a href=\"url\">label</a>").
struct TextPiece {
  bool link = false;
  std::string text;
  std::string url;
};

// Cuts one line into pieces in reading order. For See <a href="u">x</a>. the tag is found at 4,
// the quote at 12 and the label at 16, which gives "See ", the link x with url u, and ".". With
// `links` false the whole line is one plain piece, and an empty line gives no pieces.
std::vector<TextPiece> SplitLinks(const std::string& line, bool links) {
  std::vector<TextPiece> pieces;
  size_t pos = 0;
  while (links) {
    const int open = FindNoCase(line, "<a href=", static_cast<int>(pos));
    if (open < 0) break;
    // Eight is the length of the searched "<a href=", so q1 is the first character of the address
    // or its opening quote.
    const size_t q1 = static_cast<size_t>(open) + 8;
    std::string url;
    size_t afterUrl;
    if (q1 < line.size() && (line[q1] == '"' || line[q1] == '\'')) {
      const size_t q2 = line.find(line[q1], q1 + 1);
      if (q2 == std::string::npos) break;
      url = line.substr(q1 + 1, q2 - q1 - 1);
      afterUrl = q2 + 1;
    } else {
      const size_t gt = line.find('>', q1);
      if (gt == std::string::npos) break;
      url = line.substr(q1, gt - q1);
      // Left on the '>' itself, not past it, so that the search below finds the same one again.
      afterUrl = gt;
    }
    const size_t gt = line.find('>', afterUrl);
    const int close = gt == std::string::npos ? -1 : FindNoCase(line, "</a>", static_cast<int>(gt));
    // An unfinished tag stops the search; the rest of the line, markup included, then becomes
    // plain text below.
    if (close < 0) break;
    if (static_cast<size_t>(open) > pos) pieces.push_back({false, line.substr(pos, open - pos), {}});
    pieces.push_back({true, line.substr(gt + 1, close - gt - 1), url});
    pos = static_cast<size_t>(close) + 4;
  }
  if (pos < line.size()) pieces.push_back({false, line.substr(pos), {}});
  return pieces;
}

// Splits at each newline and drops one carriage return before it. "a\r\nb\n" gives "a", "b" and an
// empty last line, and an empty text gives one empty line, so the result is never empty.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  for (;;) {
    const size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return lines;
}

}  // namespace

// The wx side of a running task dialog. The control handlers and the owner's Click methods share
// the Press methods, so a simulated press meets the same checks and notifications as a real one.
// It holds a reference to its owner, which must outlive it.
class TaskDialogWindow : public wxDialog, public ITaskDialogWindow {
 public:
  TaskDialogWindow(CKVTaskDialog& owner, wxWindow* parent, const TaskDialogConfig& config)
      : wxDialog(parent, wxID_ANY,
                 config.windowTitle.empty() ? wxString(kProgramCaption) : U(config.windowTitle),
                 wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
        m_owner(owner),
        m_config(config) {
    Build();
    Bind(wxEVT_CLOSE_WINDOW, &TaskDialogWindow::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &TaskDialogWindow::OnCharHook, this);
    if (config.flags & TDF_CALLBACK_TIMER) {
      m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_owner.RouteTimer(m_clock.Time()); });
    }
  }

  // Restarts the stopwatch, which has been running since construction, so the time given to
  // RouteTimer leaves out building the window and the creation callbacks. DoModal therefore calls
  // this after both. With TDF_CALLBACK_TIMER a tick comes every 200 ms.
  void Start() {
    m_clock.Start();
    if (m_config.flags & TDF_CALLBACK_TIMER) m_timer.Start(200);
  }

  ~TaskDialogWindow() override { m_timer.Stop(); }

  // ---- the user's actions
  bool PressButton(int id) {
    auto it = m_buttons.find(id);
    if (it == m_buttons.end() || !it->second->IsEnabled()) return false;
    // The owner decides: 0 ends the dialog with this id, anything else keeps it open. The true
    // returned below says that the press was delivered, not that the dialog ended.
    if (m_owner.RouteButtonClicked(id) == 0) Finish(id);
    return true;
  }

  bool PressRadio(int id) {
    auto it = m_radios.find(id);
    if (it == m_radios.end() || !it->second->IsEnabled()) return false;
    // SetValue sends no event of its own, so the owner is told once, by the call below. After a
    // real click the button is already set and this changes nothing.
    it->second->SetValue(true);
    m_owner.RouteRadioButtonClicked(id);
    return true;
  }

  bool PressVerification(bool checked) {
    if (m_verification == nullptr || !m_verification->IsEnabled()) return false;
    m_verification->SetValue(checked);
    m_owner.RouteVerificationClicked(checked);
    return true;
  }

  bool PressExpando(bool expanded) {
    if (m_expando == nullptr) return false;
    // The new state is on screen before the owner hears of it.
    SetExpanded(expanded);
    m_owner.RouteExpandoButtonClicked(expanded);
    return true;
  }

  bool PressLink(const std::string& url) {
    // Compares with the addresses FillText recorded, exactly and with case. The link is not opened
    // here; the owner's route decides what happens.
    for (const auto& l : m_links) {
      if (l == url) {
        m_owner.RouteHyperlinkClicked(url);
        return true;
      }
    }
    return false;
  }

  bool Ended() const { return m_ended; }
  int Result() const { return m_result; }
  void SetModalRun(bool modal) { m_modal = modal; }

  // ---- ITaskDialogWindow
  void SetElementText(TaskDialogElement element, const std::string& text) override {
    // The three texts built by FillText are replaced through their sizer; the main instruction is
    // one label and returns early. A sizer is null when the dialog was built without that part,
    // and then only the configuration copy changes.
    wxSizer* sizer = nullptr;
    switch (element) {
      case TaskDialogElement::Content: sizer = m_contentSizer; m_config.content = text; break;
      case TaskDialogElement::ExpandedInformation:
        sizer = m_expandedSizer;
        m_config.expandedInformation = text;
        break;
      case TaskDialogElement::Footer: sizer = m_footerSizer; m_config.footer = text; break;
      case TaskDialogElement::MainInstruction:
        m_config.mainInstruction = text;
        if (m_instruction) m_instruction->SetLabel(Wrapped(m_instruction, U(text)));
        Relayout();
        return;
    }
    if (sizer) {
      // True destroys the old controls as well; without it they would stay as children of the
      // window, no longer laid out.
      sizer->Clear(true);
      // Expanded texts must be children of the panel, since SetExpanded hides them by hiding the
      // panel.
      FillText(sizer, sizer == m_expandedSizer ? static_cast<wxWindow*>(m_expandedPanel) : this, text);
      if (sizer == m_footerSizer) ShowFooter(!text.empty());
      Relayout();
    }
  }
  void UpdateMainIcon(int icon) override {
    if (m_icon) {
      m_icon->SetBitmap(wxArtProvider::GetBitmap(IconArt(icon), wxART_MESSAGE_BOX));
      m_icon->Show(icon != 0);
      Relayout();
    }
  }
  void EnableButton(int id, bool enable) override {
    auto it = m_buttons.find(id);
    if (it != m_buttons.end()) it->second->Enable(enable);
  }
  void SetButtonElevationRequired(int id, bool required) override {
    auto it = m_buttons.find(id);
    if (it != m_buttons.end()) {
      // An empty bitmap takes the mark off again.
      it->second->SetBitmap(required ? wxArtProvider::GetBitmap(wxART_WARNING, wxART_BUTTON)
                                     : wxBitmap());
    }
  }
  void EnableRadioButton(int id, bool enable) override {
    auto it = m_radios.find(id);
    if (it != m_radios.end()) it->second->Enable(enable);
  }
  // Called by the program, not the user: unlike PressVerification it works on a disabled box too,
  // and it still notifies the owner.
  void ClickVerification(bool checked) override {
    if (m_verification) {
      m_verification->SetValue(checked);
      m_owner.RouteVerificationClicked(checked);
    }
  }
  // A gauge counts from 0, so the minimum is kept as an offset for SetProgressPos. Range 10 to 60
  // gives a gauge range of 50; position 35 then shows as 25, and 70 is held at 50. An empty or
  // reversed range becomes 1. Set the range before the position.
  void SetProgressRange(int min, int max) override {
    m_progressMin = min;
    if (m_gauge) m_gauge->SetRange(std::max(1, max - min));
  }
  void SetProgressPos(int pos) override {
    if (m_gauge) m_gauge->SetValue(std::clamp(pos - m_progressMin, 0, m_gauge->GetRange()));
  }
  void SetProgressState(int) override {}
  void SetProgressMarquee(bool on) override {
    // Switching the marquee off does nothing here; the next SetProgressPos brings the gauge back
    // to a fixed value.
    if (m_gauge && on) m_gauge->Pulse();
  }

  // ---- what tests inspect
  wxCheckBox* Verification() const { return m_verification; }
  wxGauge* Gauge() const { return m_gauge; }

 private:
  void ShowFooter(bool show) {
    if (!m_footerArea || !GetSizer()) return;
    GetSizer()->Show(m_footerLine, show);
    // The area holds nested sizers, so the last argument makes the change reach the icon and the
    // texts inside.
    GetSizer()->Show(m_footerArea, show, true);
  }

  void Relayout() {
    if (GetSizer()) {
      // Fit may make the window larger than the screen, so KeepOnScreen has to come last.
      GetSizer()->Layout();
      Fit();
      KeepOnScreen();
    }
  }

  // The width texts wrap at: the dialog's own width when it has one, never more than the
  // screen leaves beside the icon and the margins.
  int WrapWidth() const {
    // The configured width is in dialog units and covers the whole dialog, so 60 pixels are taken
    // off for what stands beside the text; if it converts to 400 pixels, texts wrap at 340.
    // Without a width, 260 dialog units are used.
    const int wanted = m_config.width > 0 ? std::max(100, ConvertDialogToPixels(wxSize(m_config.width, 0)).x - 60)
                                          : ConvertDialogToPixels(wxSize(260, 0)).x;
    // Takes off the 12 pixel border on both sides, the 10 pixel gap after the icon, the icon and
    // 40 more. The result below is never under 100, even on a very narrow screen.
    const int screen = ScreenArea().width - 2 * 12 - 10 - wxArtProvider::GetSizeHint(wxART_MESSAGE_BOX).x - 40;
    return std::max(100, std::min(wanted, screen));
  }

  wxRect ScreenArea() const {
    // The parent's display is used when there is a parent, since the dialog is centred on it. If
    // no display is found, the first one serves.
    const int index = wxDisplay::GetFromWindow(GetParent() ? GetParent() : this);
    return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
  }

  // A text wrapped to the wrap width in the control's font; a word wider than that (a path, a
  // connection string) is broken between its characters.
  wxString Wrapped(wxWindow* control, const wxString& text) const {
    // Pieces are measured in the control's current font, so set the font before calling this.
    const std::string wrapped = WrapToWidth(text.utf8_string(), WrapWidth(), [control](std::string_view piece) {
      return control->GetTextExtent(wxString::FromUTF8(piece.data(), piece.size())).x;
    });
    return U(wrapped);
  }

  // Whatever the texts, the dialog stays on the screen, its buttons with it: no larger than the
  // screen, and once shown, moved back onto it when it grew past an edge.
  void KeepOnScreen() {
    const wxRect area = ScreenArea();
    wxRect rect = GetScreenRect();
    if (rect.width > area.width || rect.height > area.height) {
      rect.width = std::min(rect.width, area.width);
      rect.height = std::min(rect.height, area.height);
      SetSize(rect.GetSize());
      Layout();
    }
    // Before it is shown only the size matters; Build centres the dialog afterwards.
    if (!IsShown()) return;
    wxPoint at = rect.GetPosition();
    // GetRight is the last pixel inside, hence the + 1: on an area from 0 to 1919 a dialog 400
    // wide may start at 1520 at most. The outer max lets the left and top edges win.
    at.x = std::max(area.x, std::min(at.x, area.GetRight() - rect.width + 1));
    at.y = std::max(area.y, std::min(at.y, area.GetBottom() - rect.height + 1));
    if (at != rect.GetPosition()) Move(at);
  }

  // Lines of text; links (when enabled) become link controls within their line.
  void FillText(wxSizer* sizer, wxWindow* parent, const std::string& text) {
    if (text.empty()) return;
    const bool links = (m_config.flags & TDF_ENABLE_HYPERLINKS) != 0;
    std::string plain;
    // Neighbouring lines without links are gathered into one label. It is written out before each
    // line with a link and once at the end, which keeps the order of the text.
    auto flushPlain = [&] {
      if (plain.empty()) return;
      // Created empty because Wrapped needs an existing control to measure with.
      auto* st = new wxStaticText(parent, wxID_ANY, wxString());
      st->SetLabel(Wrapped(st, U(plain)));
      sizer->Add(st, 0, wxBOTTOM, 2);
      plain.clear();
    };
    for (const auto& line : SplitLines(text)) {
      auto pieces = SplitLinks(line, links);
      bool hasLink = false;
      for (const auto& p : pieces) hasLink = hasLink || p.link;
      if (!hasLink) {
        if (!plain.empty()) plain += "\n";
        // A blank line becomes a space. Left empty, a leading one would be lost: "\nx" has to
        // become " \nx", but with `plain` still empty no newline would be added before x.
        plain += line.empty() ? " " : line;
        continue;
      }
      flushPlain();
      auto* row = new wxBoxSizer(wxHORIZONTAL);
      for (const auto& p : pieces) {
        if (p.link) {
          auto* link = new wxHyperlinkCtrl(parent, wxID_ANY, U(p.text), U(p.url));
          // The handler needs its own copy, as `pieces` is gone after this line of text while the
          // control lives on. The handler does not skip the event, so wxHyperlinkCtrl does not
          // launch a browser itself.
          const std::string url = p.url;
          link->Bind(wxEVT_HYPERLINK, [this, url](wxHyperlinkEvent&) { m_owner.RouteHyperlinkClicked(url); });
          m_links.push_back(url);
          row->Add(link, 0, wxALIGN_CENTER_VERTICAL);
        } else {
          row->Add(new wxStaticText(parent, wxID_ANY, U(p.text)), 0, wxALIGN_CENTER_VERTICAL);
        }
      }
      sizer->Add(row, 0, wxBOTTOM, 2);
    }
    flushPlain();
  }

  wxButton* AddPushButton(wxSizer* sizer, int id, const std::string& label) {
    // The wx id is wxID_ANY and the dialog's own id lives in the map and the handler. wxDialog's
    // built-in handling of its OK and Cancel ids thus does not end the dialog before the owner is
    // asked.
    auto* b = new wxButton(this, wxID_ANY, U(label));
    b->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { PressButton(id); });
    m_buttons[id] = b;
    sizer->Add(b, 0, wxLEFT, 6);
    return b;
  }

  // Creates all controls, top to bottom: icon and body, the button row, the verification box, then
  // the footer. The expando button and its panel are made early but placed later, because the
  // button belongs to the row and the panel may go below it.
  void Build() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* head = new wxBoxSizer(wxHORIZONTAL);
    m_icon = new wxStaticBitmap(this, wxID_ANY,
                                wxArtProvider::GetBitmap(IconArt(m_config.mainIcon), wxART_MESSAGE_BOX));
    m_icon->Show(m_config.mainIcon != 0);
    head->Add(m_icon, 0, wxRIGHT, 10);
    auto* body = new wxBoxSizer(wxVERTICAL);
    m_instruction = new wxStaticText(this, wxID_ANY, U(m_config.mainInstruction));
    wxFont bold = m_instruction->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    bold.SetPointSize(bold.GetPointSize() + 2);
    m_instruction->SetFont(bold);
    // Wrapped again now that the larger bold font is set; the width in the normal font would be
    // too small.
    m_instruction->SetLabel(Wrapped(m_instruction, U(m_config.mainInstruction)));
    m_instruction->Show(!m_config.mainInstruction.empty());
    body->Add(m_instruction, 0, wxBOTTOM, 8);
    m_contentSizer = new wxBoxSizer(wxVERTICAL);
    FillText(m_contentSizer, this, m_config.content);
    body->Add(m_contentSizer, 0, wxEXPAND);

    const bool expandInFooter = (m_config.flags & TDF_EXPAND_FOOTER_AREA) != 0;
    if (!m_config.expandedInformation.empty()) {
      // The expando control: a button that shows or hides the information below it.
      m_expando = new wxButton(this, wxID_ANY, U(CollapsedLabel()), wxDefaultPosition,
                               wxDefaultSize, wxBU_EXACTFIT | wxBU_LEFT);
      m_expandedPanel = new wxPanel(this, wxID_ANY);
      m_expandedSizer = new wxBoxSizer(wxVERTICAL);
      FillText(m_expandedSizer, m_expandedPanel, m_config.expandedInformation);
      m_expandedPanel->SetSizer(m_expandedSizer);
      m_expando->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressExpando(!m_expanded); });
      // No layout yet: the top sizer is attached only at the end of Build. The owner is not
      // notified of this first state.
      SetExpanded((m_config.flags & TDF_EXPANDED_BY_DEFAULT) != 0, false);
      if (!expandInFooter) body->Add(m_expandedPanel, 0, wxEXPAND | wxTOP, 6);
    }

    for (const auto& r : m_config.radioButtons) {
      // Only the first button gets wxRB_GROUP, which makes all of them one exclusive group.
      auto* rb = new wxRadioButton(this, wxID_ANY, U(r.text), wxDefaultPosition, wxDefaultSize,
                                   m_radios.empty() ? wxRB_GROUP : 0);
      const int id = r.id;
      rb->Bind(wxEVT_RADIOBUTTON, [this, id](wxCommandEvent&) { PressRadio(id); });
      m_radios[id] = rb;
      body->Add(rb, 0, wxTOP, 4);
    }
    if (!m_radios.empty() && !(m_config.flags & TDF_NO_DEFAULT_RADIO_BUTTON)) {
      auto it = m_radios.find(m_config.defaultRadioButton);
      // An unknown default falls back to the first button listed, not the one with the lowest id:
      // with ids 20 and 10 it is 20. The owner's route is not called for this choice.
      wxRadioButton* chosen = it != m_radios.end() ? it->second : m_radios.at(m_config.radioButtons.front().id);
      chosen->SetValue(true);
    }

    const bool commandLinks = (m_config.flags & (TDF_USE_COMMAND_LINKS | TDF_USE_COMMAND_LINKS_NO_ICON)) != 0;
    if (commandLinks) {
      for (const auto& b : m_config.buttons) {
        // The text up to the first newline is the link's title and the rest its note: "Save\nKeeps
        // the file" gives "Save" and "Keeps the file". Without a newline the whole text is the
        // title.
        const size_t nl = b.text.find('\n');
        const wxString main = U(b.text.substr(0, nl));
        const wxString note = nl == std::string::npos ? wxString() : Wrapped(this, U(b.text.substr(nl + 1)));
        auto* link = new wxCommandLinkButton(this, wxID_ANY, main, note);
        const int id = b.id;
        link->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { PressButton(id); });
        m_buttons[id] = link;
        body->Add(link, 0, wxEXPAND | wxTOP, 4);
      }
    }

    if (m_config.flags & TDF_SHOW_PROGRESS_BAR) {
      // The range is 0 to 100 until SetProgressRange changes it.
      m_gauge = new wxGauge(this, wxID_ANY, 100);
      body->Add(m_gauge, 0, wxEXPAND | wxTOP, 8);
    }
    head->Add(body, 1, wxEXPAND);
    top->Add(head, 1, wxEXPAND | wxALL, 12);

    // The row of the expando control and the push buttons, then the verification box.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (m_expando) row->Add(m_expando, 0, wxALIGN_CENTER_VERTICAL);
    row->AddStretchSpacer();
    // With command links the custom buttons are already in the body; the row then holds only
    // common ones.
    if (!commandLinks) {
      for (const auto& b : m_config.buttons) AddPushButton(row, b.id, b.text);
    }
    static const std::pair<int, const char*> common[] = {
        {TDCBF_OK_BUTTON, "OK"},         {TDCBF_YES_BUTTON, "&Yes"},   {TDCBF_NO_BUTTON, "&No"},
        {TDCBF_RETRY_BUTTON, "&Retry"},  {TDCBF_CANCEL_BUTTON, "Cancel"}, {TDCBF_CLOSE_BUTTON, "&Close"}};
    // Buttons appear in the order of the table, whatever the flags' values: OK with Cancel gives
    // OK first.
    for (const auto& [flag, label] : common) {
      if (m_config.commonButtons & flag) AddPushButton(row, CKVTaskDialogModel::GetCommonButtonId(flag), label);
    }
    if (m_buttons.empty()) {
      // A dialog without any button still gets OK.
      AddPushButton(row, TDID_OK, "OK");
      // The search for the default button below tests this flag and would otherwise pass over the
      // added OK.
      m_config.commonButtons |= TDCBF_OK_BUTTON;
    }
    top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    if (!m_config.verificationText.empty()) {
      m_verification = new wxCheckBox(this, wxID_ANY, U(m_config.verificationText));
      m_verification->SetValue((m_config.flags & TDF_VERIFICATION_FLAG_CHECKED) != 0);
      // The box has already changed when this event arrives, so only the owner needs telling.
      m_verification->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
        m_owner.RouteVerificationClicked(e.IsChecked());
      });
      top->Add(m_verification, 0, wxLEFT | wxRIGHT | wxBOTTOM, 12);
    }
    if (expandInFooter && m_expandedPanel) {
      top->Add(m_expandedPanel, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    }
    // The footer area is always laid out, hidden while it has no text, so that a footer set
    // on the open dialog takes its place below the rest.
    {
      m_footerSizer = new wxBoxSizer(wxVERTICAL);
      m_footerLine = new wxStaticLine(this);
      top->Add(m_footerLine, 0, wxEXPAND);
      m_footerArea = new wxBoxSizer(wxHORIZONTAL);
      if (m_config.footerIcon != 0) {
        m_footerArea->Add(new wxStaticBitmap(this, wxID_ANY,
                                             wxArtProvider::GetBitmap(IconArt(m_config.footerIcon), wxART_MENU)),
                          0, wxRIGHT, 6);
      }
      FillText(m_footerSizer, this, m_config.footer);
      m_footerArea->Add(m_footerSizer, 1);
      top->Add(m_footerArea, 0, wxEXPAND | wxALL, 10);
      top->Show(m_footerLine, !m_config.footer.empty());
      top->Show(m_footerArea, !m_config.footer.empty(), true);
    }
    SetSizerAndFit(top);
    KeepOnScreen();

    // The default button: the one asked for, else the first.
    wxButton* def = nullptr;
    if (auto it = m_buttons.find(m_config.defaultButton); it != m_buttons.end()) def = it->second;
    // Custom buttons come before common ones here; the common ones are tried in table order only
    // when there are no custom buttons.
    if (def == nullptr && !m_config.buttons.empty()) def = m_buttons[m_config.buttons.front().id];
    if (def == nullptr) {
      for (const auto& [flag, label] : common) {
        auto it = m_buttons.find(CKVTaskDialogModel::GetCommonButtonId(flag));
        if ((m_config.commonButtons & flag) && it != m_buttons.end()) {
          def = it->second;
          break;
        }
      }
    }
    if (def) {
      def->SetDefault();
      def->SetFocus();
    }
    m_default = def;
    CentreOnParent();
  }

  std::string CollapsedLabel() const {
    return m_config.collapsedControlText.empty() ? "See details" : m_config.collapsedControlText;
  }
  std::string ExpandedLabel() const {
    return m_config.expandedControlText.empty() ? "Hide details" : m_config.expandedControlText;
  }

  // Needs the expando button and its panel, which Build creates together; PressExpando checks for
  // the button before calling.
  void SetExpanded(bool expanded, bool relayout = true) {
    m_expanded = expanded;
    m_expando->SetLabel(U(expanded ? ExpandedLabel() : CollapsedLabel()));
    m_expandedPanel->Show(expanded);
    if (relayout) Relayout();
  }

  // Decides whether Esc and the window's close box work: either the flag or a common Cancel button
  // allows them. A custom button with the cancel id does not count.
  bool CanCancel() const {
    return (m_config.flags & TDF_ALLOW_DIALOG_CANCELLATION) ||
           (m_config.commonButtons & TDCBF_CANCEL_BUTTON);
  }

  void OnClose(wxCloseEvent& e) {
    // Once Finish has run, the close goes on to the default handling and the owner is not asked
    // again.
    if (m_ended) {
      e.Skip();
      return;
    }
    if (!CanCancel() && e.CanVeto()) {
      e.Veto();
      return;
    }
    // The owner may refuse with a nonzero result, but a close that cannot be vetoed ends the
    // dialog whatever it answers.
    if (m_owner.RouteButtonClicked(TDID_CANCEL) == 0 || !e.CanVeto()) {
      Finish(TDID_CANCEL);
    } else {
      e.Veto();
    }
  }

  void OnCharHook(wxKeyEvent& e) {
    // Not skipped even when cancelling is refused, so wxDialog's own Esc handling cannot close the
    // dialog.
    if (e.GetKeyCode() == WXK_ESCAPE) {
      if (CanCancel() && m_owner.RouteButtonClicked(TDID_CANCEL) == 0) Finish(TDID_CANCEL);
      return;
    }
    if (e.GetKeyCode() == WXK_F1) {
      m_owner.RouteHelp();
      return;
    }
    const int key = e.GetKeyCode();
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+C passes on to the controls.
    if (e.GetModifiers() == wxMOD_CONTROL && (key == 'C' || key == 'c' || key == WXK_INSERT)) {
      // Its texts are labels that cannot be selected: the dialog copies them itself.
      wxClipboardLocker open(wxTheClipboard);
      TaskDialogConfig shown = m_config;
      // Takes the title as displayed, since an empty configured title shows the program caption
      // instead.
      shown.windowTitle = GetTitle().utf8_string();
      // When the clipboard cannot be opened it is left as it was. SetData takes ownership of the
      // new object.
      if (!!open) wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(TaskDialogCopyText(shown))));
      return;
    }
    e.Skip();
  }

  // The first id wins; later calls do nothing. In a modeless run nothing closes here, and DoModal
  // reads the outcome through Ended and Result.
  void Finish(int id) {
    if (m_ended) return;
    m_ended = true;
    m_result = id;
    m_timer.Stop();
    if (m_modal && IsModal()) EndModal(id);
  }

  CKVTaskDialog& m_owner;
  TaskDialogConfig m_config;
  wxStaticBitmap* m_icon = nullptr;
  wxStaticText* m_instruction = nullptr;
  wxBoxSizer* m_contentSizer = nullptr;
  wxBoxSizer* m_expandedSizer = nullptr;
  wxBoxSizer* m_footerSizer = nullptr;
  wxBoxSizer* m_footerArea = nullptr;
  wxStaticLine* m_footerLine = nullptr;
  wxButton* m_expando = nullptr;
  wxPanel* m_expandedPanel = nullptr;
  bool m_expanded = false;
  wxCheckBox* m_verification = nullptr;
  wxGauge* m_gauge = nullptr;
  wxButton* m_default = nullptr;
  // Keyed by task dialog id, not wx id, and holding push buttons and command links alike. The
  // controls are children of the dialog, which destroys them.
  std::map<int, wxButton*> m_buttons;
  std::map<int, wxRadioButton*> m_radios;
  std::vector<std::string> m_links;
  int m_progressMin = 0;
  bool m_ended = false;
  bool m_modal = false;
  int m_result = 0;
  wxTimer m_timer;
  wxStopWatch m_clock;
};

CKVTaskDialog::~CKVTaskDialog() {
  // Destroy leaves the deletion to wx, which deletes a top-level window once pending events are
  // handled.
  if (m_dialog) m_dialog->Destroy();
}

void CKVTaskDialog::SetTestAnswerer(Answerer answerer) { TestAnswerer() = std::move(answerer); }

int CKVTaskDialog::DoModal(wxWindow* parent) {
  // One object shows one dialog at a time, so a callback must not call DoModal again on the same
  // object.
  if (IsShown() || m_dialog != nullptr) throw std::invalid_argument("DoModal: the task dialog is already shown");
  try {
    if (parent == nullptr && wxTheApp) parent = wxTheApp->GetTopWindow();
    const TaskDialogConfig config = BuildConfig();
    SetSelectedButtonId(0);
    auto* window = new TaskDialogWindow(*this, parent, config);
    // Set before the callbacks below, so that they can already use the Click methods and
    // GetWindow.
    m_dialog = window;
    RouteCreated();
    RouteDialogConstructed(window);
    window->Start();
    int result = 0;
    if (TestAnswerer()) {
      window->Show();
      // Lets the pending show and paint events run before the answerer acts. If it leaves the
      // dialog unanswered, the result is 0.
      wxTheApp->Yield(true);
      TestAnswerer()(*this);
      result = window->Ended() ? window->Result() : 0;
    } else {
      window->SetModalRun(true);
      const int rc = window->ShowModal();
      // The modal loop may end without Finish; its own return code is then the result.
      result = window->Ended() ? window->Result() : rc;
    }
    // The owner is told while the window still exists. The pointer is then cleared before Destroy,
    // so the destructor does not destroy it a second time.
    RouteDestroyed();
    m_dialog = nullptr;
    window->Destroy();
    if (result == 0) SetSelectedButtonId(0);
    return result;
  } catch (const std::invalid_argument&) {
    // Misuse of the dialog reaches the caller; other exceptions end below as result 0, after the
    // window is taken down.
    throw;
  } catch (...) {
    if (IsShown()) RouteDestroyed();
    if (m_dialog) {
      m_dialog->Destroy();
      m_dialog = nullptr;
    }
    return 0;
  }
}

// The Click methods act as the user would and return false when no dialog is open or the control
// is absent.
bool CKVTaskDialog::ClickButton(int id) { return m_dialog && m_dialog->PressButton(id); }
bool CKVTaskDialog::ClickRadioButton(int id) { return m_dialog && m_dialog->PressRadio(id); }
bool CKVTaskDialog::ClickVerification(bool checked) {
  return m_dialog && m_dialog->PressVerification(checked);
}
bool CKVTaskDialog::ClickExpando(bool expanded) { return m_dialog && m_dialog->PressExpando(expanded); }
bool CKVTaskDialog::ClickHyperlink(const std::string& url) { return m_dialog && m_dialog->PressLink(url); }
wxDialog* CKVTaskDialog::GetWindow() const { return m_dialog; }

void CKVTaskDialog::OpenLink(const std::string& url) { OpenLinkFromWindow(m_dialog, url); }
