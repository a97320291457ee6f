/*
 * Keeps the texts, buttons, options and progress values of a task dialog and passes changes on to
 * a window while one is attached. Before showing, setters fill the members and BuildConfig copies
 * them into a TaskDialogConfig. RouteDialogConstructed then attaches the window through m_window,
 * which is what IsShown tests, and RouteDestroyed detaches it. In between, setters that shape the
 * dialog throw, while setters for live elements store the new value before they forward it. User
 * actions arrive through the Route methods, which call the overridable On handlers.
 */
#include "common/TaskDialogModel.h"

#include <stdexcept>

#include "common/StringHelpers.h"

CKVTaskDialogModel::CKVTaskDialogModel(const std::string& content,
                                       const std::string& mainInstruction,
                                       const std::string& windowTitle, int commonButtons,
                                       const std::string& footer)
    : m_nCommonButtons(commonButtons),
      m_strContent(content),
      m_strMainInstruction(mainInstruction),
      m_strWindowTitle(windowTitle),
      m_strFooter(footer) {
  // The member initialisers in the class have already run, so m_nFlags holds its defaults here;
  // they lack this bit, and the box starts unticked.
  m_bVerificationChecked = (m_nFlags & TDF_VERIFICATION_FLAG_CHECKED) != 0;
}

// Callers run this before they change any member, so a refused call leaves the model as it was.
void CKVTaskDialogModel::RefuseWhileShown(const char* what) const {
  if (IsShown()) throw std::invalid_argument(std::string(what) + " while the task dialog is shown");
}

// Returns the first entry with this id, or null when there is none. The pointer leads into the
// vector itself, so callers can change the entry through it, but it must not be kept across a
// push_back, which may move the elements.
TaskDialogButton* CKVTaskDialogModel::FindButton(std::vector<TaskDialogButton>& list, int id) {
  for (auto& b : list) {
    if (b.id == id) return &b;
  }
  return nullptr;
}

void CKVTaskDialogModel::SetMainIcon(int icon) {
  if (IsShown() && (m_nFlags & TDF_USE_HICON_MAIN)) {
    throw std::invalid_argument("SetMainIcon: the shown dialog uses an icon handle");
  }
  // The option and the icon value change together, so that the next BuildConfig does not describe
  // a numbered icon as a handle.
  m_nFlags &= ~TDF_USE_HICON_MAIN;
  m_nMainIcon = icon;
  if (m_window) m_window->UpdateMainIcon(icon);
}

void CKVTaskDialogModel::SetFooterIcon(int icon) {
  RefuseWhileShown("SetFooterIcon");
  m_nFlags &= ~TDF_USE_HICON_FOOTER;
  m_nFooterIcon = icon;
}

void CKVTaskDialogModel::SetFooterText(const std::string& text) {
  m_strFooter = text;
  if (m_window) m_window->SetElementText(TaskDialogElement::Footer, text);
}

void CKVTaskDialogModel::SetContent(const std::string& text) {
  m_strContent = text;
  if (m_window) m_window->SetElementText(TaskDialogElement::Content, text);
}

void CKVTaskDialogModel::SetMainInstruction(const std::string& text) {
  m_strMainInstruction = text;
  if (m_window) m_window->SetElementText(TaskDialogElement::MainInstruction, text);
}

void CKVTaskDialogModel::SetVerificationText(const std::string& text) {
  RefuseWhileShown("SetVerificationText");
  m_strVerificationText = text;
}

void CKVTaskDialogModel::SetExpansionArea(const std::string& expandedInformation,
                                          const std::string& expandedControlText,
                                          const std::string& collapsedControlText) {
  m_strExpandedInformation = expandedInformation;
  m_strExpandedControlText = expandedControlText;
  m_strCollapsedControlText = collapsedControlText;
  // A live window gets only the expanded information; the two control texts wait in the members
  // for the next BuildConfig.
  if (m_window) m_window->SetElementText(TaskDialogElement::ExpandedInformation, expandedInformation);
}

void CKVTaskDialogModel::SetDialogWidth(int width) {
  RefuseWhileShown("SetDialogWidth");
  m_nWidth = width;
}

void CKVTaskDialogModel::AddButton(const std::string& text, int id) {
  RefuseWhileShown("AddButton");
  if (text.empty()) throw std::invalid_argument("AddButton: empty text");
  m_buttons.push_back({id, text, 1u});
}

void CKVTaskDialogModel::EnableButton(int id, bool enable) {
  // Only custom buttons are searched, so the id of a common button throws unless a custom button
  // shares it.
  TaskDialogButton* b = FindButton(m_buttons, id);
  if (b == nullptr) throw std::invalid_argument("EnableButton: no button " + std::to_string(id));
  b->state = enable ? 1u : 0u;  // enabling also drops the elevation bit
  // Without a window the stored state is enough, because RouteDialogConstructed applies it once
  // the window exists.
  if (m_window) {
    m_window->EnableButton(id, enable);
    m_window->SetButtonElevationRequired(id, false);
  }
}

void CKVTaskDialogModel::AddRadioButton(const std::string& text, int id) {
  RefuseWhileShown("AddRadioButton");
  if (text.empty()) throw std::invalid_argument("AddRadioButton: empty text");
  m_radioButtons.push_back({id, text, 1u});
}

void CKVTaskDialogModel::EnableRadioButton(int id, bool enable) {
  TaskDialogButton* b = FindButton(m_radioButtons, id);
  if (b == nullptr) throw std::invalid_argument("EnableRadioButton: no radio button " + std::to_string(id));
  b->state = enable ? 1u : 0u;
  if (m_window) m_window->EnableRadioButton(id, enable);
}

void CKVTaskDialogModel::SetDefaultButton(int id) {
  RefuseWhileShown("SetDefaultButton");
  // Either a custom button or a common button of this dialog will do. With common buttons 0x09 (OK
  // and Cancel), id 2 maps to flag 0x08, which is present, and is accepted; id 6 maps to 0x02,
  // which is absent, and throws unless a custom button has that id.
  const bool custom = FindButton(m_buttons, id) != nullptr;
  const int flag = GetCommonButtonFlag(id);
  if (!custom && (flag == 0 || (m_nCommonButtons & flag) == 0)) {
    throw std::invalid_argument("SetDefaultButton: no button " + std::to_string(id));
  }
  m_nDefaultButton = id;
}

void CKVTaskDialogModel::SetDefaultRadioButton(int id) {
  RefuseWhileShown("SetDefaultRadioButton");
  if (FindButton(m_radioButtons, id) == nullptr) {
    throw std::invalid_argument("SetDefaultRadioButton: no radio button " + std::to_string(id));
  }
  m_nDefaultRadioButton = id;
}

void CKVTaskDialogModel::SetVerificationChecked(bool checked) {
  if (m_strVerificationText.empty()) {
    throw std::invalid_argument("SetVerificationChecked: the dialog has no verification text");
  }
  // The state is kept twice: the member answers GetVerificationChecked, and the flag carries the
  // tick into BuildConfig.
  m_bVerificationChecked = checked;
  if (checked) {
    m_nFlags |= TDF_VERIFICATION_FLAG_CHECKED;
  } else {
    m_nFlags &= ~TDF_VERIFICATION_FLAG_CHECKED;
  }
  if (m_window) m_window->ClickVerification(checked);
}

void CKVTaskDialogModel::SetOptions(int flags) {
  RefuseWhileShown("SetOptions");
  m_nFlags = flags;
}

// Going through SetOptions brings the same refusal while shown; bits already set stay set.
void CKVTaskDialogModel::AddOptions(int flags) { SetOptions(m_nFlags | flags); }

void CKVTaskDialogModel::SetProgressBarRange(int min, int max) {
  // Equal bounds count as empty too: 0 and 0 throws, 0 and 1 passes.
  if (min >= max) throw std::invalid_argument("SetProgressBarRange: empty range");
  m_nProgressMin = min;
  m_nProgressMax = max;
  if (m_window) m_window->SetProgressRange(min, max);
}

void CKVTaskDialogModel::SetProgressBarPosition(int pos) {
  m_nProgressPos = pos;
  if (m_window) m_window->SetProgressPos(pos);
}

void CKVTaskDialogModel::SetProgressBarState(int state) {
  m_nProgressState = state;
  if (m_window) m_window->SetProgressState(state);
}

void CKVTaskDialogModel::SetProgressBarMarquee(bool on) {
  RefuseWhileShown("SetProgressBarMarquee");
  if (on) {
    // Both bits are needed, since RouteDialogConstructed looks at the marquee bit only when the
    // progress bar bit is set. Switching the marquee off leaves the bar itself in place.
    m_nFlags |= TDF_SHOW_PROGRESS_BAR | TDF_SHOW_MARQUEE_PROGRESS_BAR;
  } else {
    m_nFlags &= ~TDF_SHOW_MARQUEE_PROGRESS_BAR;
  }
}

TaskDialogConfig CKVTaskDialogModel::BuildConfig() const {
  TaskDialogConfig c;
  c.flags = m_nFlags;
  // Only the copy loses the bits: the default options 0x1011 become 0x1001 here, while m_nFlags
  // keeps them for a button added later.
  if (m_buttons.empty()) c.flags &= ~(TDF_USE_COMMAND_LINKS | TDF_USE_COMMAND_LINKS_NO_ICON);
  c.commonButtons = m_nCommonButtons;
  c.windowTitle = m_strWindowTitle;
  c.mainInstruction = m_strMainInstruction;
  c.content = m_strContent;
  c.footer = m_strFooter;
  if (c.footer.empty() && m_nFooterIcon != 0) c.footer = " ";
  c.expandedInformation = m_strExpandedInformation;
  c.expandedControlText = m_strExpandedControlText;
  c.collapsedControlText = m_strCollapsedControlText;
  c.verificationText = m_strVerificationText;
  if (c.verificationText.empty()) c.flags &= ~TDF_VERIFICATION_FLAG_CHECKED;
  c.mainIcon = m_nMainIcon;
  c.footerIcon = m_nFooterIcon;
  c.width = m_nWidth;
  c.defaultButton = m_nDefaultButton;
  c.defaultRadioButton = m_nDefaultRadioButton;
  // Buttons are handed over as enabled and without elevation, whatever their stored state;
  // RouteDialogConstructed applies the real state to the finished window.
  for (const auto& b : m_buttons) c.buttons.push_back({b.id, b.text, 1u});
  for (const auto& b : m_radioButtons) c.radioButtons.push_back({b.id, b.text, 1u});
  return c;
}

// Expects a single flag: 0x08 gives 2, but a combination such as 0x09 matches no case and gives 0.
int CKVTaskDialogModel::GetCommonButtonId(int flag) {
  switch (flag) {
    case TDCBF_OK_BUTTON: return TDID_OK;
    case TDCBF_YES_BUTTON: return TDID_YES;
    case TDCBF_NO_BUTTON: return TDID_NO;
    case TDCBF_CANCEL_BUTTON: return TDID_CANCEL;
    case TDCBF_RETRY_BUTTON: return TDID_RETRY;
    case TDCBF_CLOSE_BUTTON: return TDID_CLOSE;
    default: return 0;
  }
}

int CKVTaskDialogModel::GetCommonButtonFlag(int id) {
  switch (id) {
    case TDID_OK: return TDCBF_OK_BUTTON;
    case TDID_CANCEL: return TDCBF_CANCEL_BUTTON;
    case TDID_RETRY: return TDCBF_RETRY_BUTTON;
    case TDID_YES: return TDCBF_YES_BUTTON;
    case TDID_NO: return TDCBF_NO_BUTTON;
    case TDID_CLOSE: return TDCBF_CLOSE_BUTTON;
    default: return 0;
  }
}

void CKVTaskDialogModel::RouteCreated() { OnCreated(); }

void CKVTaskDialogModel::RouteDialogConstructed(ITaskDialogWindow* window) {
  if (window == nullptr) throw std::invalid_argument("RouteDialogConstructed: no window");
  // Set before the rest so that setters called from OnDialogConstructed reach the window; from
  // here on the shaping setters throw.
  m_window = window;
  m_nButtonId = 0;
  // The radio button the window checks at the start is the choice until the user makes
  // another: the default one, else the first, unless none is to be checked.
  m_nRadioId = 0;
  if (!m_radioButtons.empty() && !(m_nFlags & TDF_NO_DEFAULT_RADIO_BUTTON)) {
    m_nRadioId = m_radioButtons.front().id;
    // With radio ids 10, 11 and 12 and default 11, the choice starts at 10 and becomes 11; with
    // default 0, which matches none, it stays 10.
    for (const auto& r : m_radioButtons)
      if (r.id == m_nDefaultRadioButton) m_nRadioId = r.id;
  }
  if (m_nFlags & TDF_SHOW_PROGRESS_BAR) {
    // A marquee shows no measurable progress, so range, position and state are sent only to an
    // ordinary bar. The range goes first, because the position is read against it.
    if (m_nFlags & TDF_SHOW_MARQUEE_PROGRESS_BAR) {
      window->SetProgressMarquee(true);
    } else {
      window->SetProgressRange(m_nProgressMin, m_nProgressMax);
      window->SetProgressPos(m_nProgressPos);
      window->SetProgressState(m_nProgressState);
    }
  }
  for (const auto& r : m_radioButtons) {
    if (!r.Enabled()) window->EnableRadioButton(r.id, false);
  }
  for (const auto& b : m_buttons) {
    if (!b.Enabled()) window->EnableButton(b.id, false);
    if (b.RequiresElevation()) window->SetButtonElevationRequired(b.id, true);
  }
  if (m_nButtonDisabled != 0 || m_nButtonElevation != 0) {
    for (int bit = 1; bit <= TDCBF_CLOSE_BUTTON; bit <<= 1) {
      if (m_nButtonDisabled & bit) window->EnableButton(GetCommonButtonId(bit), false);
      if (m_nButtonElevation & bit) window->SetButtonElevationRequired(GetCommonButtonId(bit), true);
    }
  }
  OnDialogConstructed();
}

void CKVTaskDialogModel::RouteDestroyed() {
  // The handler runs while the window is still attached, so an override can use LiveWindow;
  // afterwards the shaping setters work again.
  OnDestroyed();
  m_window = nullptr;
}

int CKVTaskDialogModel::RouteButtonClicked(int id) {
  // Recorded before the handler runs, so an override can read the id or replace it with
  // SetSelectedButtonId. It stays recorded even when the handler's answer keeps the dialog open.
  m_nButtonId = id;
  return OnButtonClicked(id);
}

void CKVTaskDialogModel::RouteRadioButtonClicked(int id) {
  m_nRadioId = id;
  OnRadioButtonClicked(id);
}

void CKVTaskDialogModel::RouteVerificationClicked(bool checked) {
  m_bVerificationChecked = checked;
  OnVerificationClicked(checked);
}

void CKVTaskDialogModel::RouteExpandoButtonClicked(bool expanded) {
  OnExpandoButtonClicked(expanded);
}

void CKVTaskDialogModel::RouteHyperlinkClicked(const std::string& url) { OnHyperlinkClicked(url); }

int CKVTaskDialogModel::RouteHelp() { return OnHelp(); }

void CKVTaskDialogModel::RouteTimer(long milliseconds) { OnTimer(milliseconds); }

int CKVTaskDialogModel::OnHyperlinkClicked(const std::string& url) {
  // Only blanks are rewritten: "a b" becomes "a%20b", and other characters pass through unchanged.
  OpenLink(ReplaceAll(url, " ", "%20"));
  return 0;
}

bool IsTaskDialogAvailable() { return true; }
bool CanUseTaskDialog() { return true; }

std::string TaskDialogCopyText(const TaskDialogConfig& config) {
  std::string text;
  for (const std::string* piece : {&config.windowTitle, &config.mainInstruction, &config.content,
                                   &config.expandedInformation, &config.footer}) {
    // Empty pieces are skipped before the separator is added, so no gap doubles: title "Save", no
    // instruction and content "Done" give "Save", one blank line, "Done".
    if (piece->empty()) continue;
    if (!text.empty()) text += "\n\n";
    text += *piece;
  }
  return text;
}
