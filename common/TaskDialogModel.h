#pragma once
// The configuration and state of a task dialog: what it shows (texts, common and custom
// buttons, radio buttons, verification box, expandable information, footer, progress bar),
// how it is checked before it is shown, and what the user chose. The window that shows it
// (CKVTaskDialog) builds itself from BuildConfig() and reports the user's actions back through
// the Route* operations; setters that change an element act on the live window.
#include <string>
#include <vector>

// Common buttons (flags).
enum : int {
  TDCBF_OK_BUTTON = 0x01,
  TDCBF_YES_BUTTON = 0x02,
  TDCBF_NO_BUTTON = 0x04,
  TDCBF_CANCEL_BUTTON = 0x08,
  TDCBF_RETRY_BUTTON = 0x10,
  TDCBF_CLOSE_BUTTON = 0x20,
};

// Ids the common buttons answer with.
enum : int {
  TDID_OK = 1,
  TDID_CANCEL = 2,
  TDID_RETRY = 4,
  TDID_YES = 6,
  TDID_NO = 7,
  TDID_CLOSE = 8,
};

// Options.
enum : int {
  TDF_ENABLE_HYPERLINKS = 0x0001,
  TDF_USE_HICON_MAIN = 0x0002,
  TDF_USE_HICON_FOOTER = 0x0004,
  TDF_ALLOW_DIALOG_CANCELLATION = 0x0008,
  TDF_USE_COMMAND_LINKS = 0x0010,
  TDF_USE_COMMAND_LINKS_NO_ICON = 0x0020,
  TDF_EXPAND_FOOTER_AREA = 0x0040,
  TDF_EXPANDED_BY_DEFAULT = 0x0080,
  TDF_VERIFICATION_FLAG_CHECKED = 0x0100,
  TDF_SHOW_PROGRESS_BAR = 0x0200,
  TDF_SHOW_MARQUEE_PROGRESS_BAR = 0x0400,
  TDF_CALLBACK_TIMER = 0x0800,
  TDF_POSITION_RELATIVE_TO_WINDOW = 0x1000,
  TDF_RTL_LAYOUT = 0x2000,
  TDF_NO_DEFAULT_RADIO_BUTTON = 0x4000,
  TDF_CAN_BE_MINIMIZED = 0x8000,
};

// Icons.
enum : int {
  TD_NO_ICON = 0,
  TD_WARNING_ICON = -1,
  TD_ERROR_ICON = -2,
  TD_INFORMATION_ICON = -3,
  TD_SHIELD_ICON = -4,
  // The question mark of the message boxes that ask (Retry or Cancel).
  TD_QUESTION_ICON = -5,
};

// Progress bar states.
enum : int { PBST_NORMAL = 1, PBST_ERROR = 2, PBST_PAUSED = 3 };

enum class TaskDialogElement { Content, ExpandedInformation, Footer, MainInstruction };

struct TaskDialogButton {
  int id = 0;
  std::string text;      // a command link's note follows its text after "\n"
  unsigned state = 1;    // bit 0: enabled; bit 1: requires elevation
  bool Enabled() const { return (state & 1u) != 0; }
  bool RequiresElevation() const { return (state & 2u) != 0; }
};

// What the window is built from.
struct TaskDialogConfig {
  int flags = 0;
  int commonButtons = 0;
  std::string windowTitle, mainInstruction, content, footer;
  std::string expandedInformation, expandedControlText, collapsedControlText;
  std::string verificationText;  // empty: no verification box
  int mainIcon = 0, footerIcon = 0;
  int width = 0;                 // dialog units, 0 for automatic
  int defaultButton = 0, defaultRadioButton = 0;
  std::vector<TaskDialogButton> buttons, radioButtons;
};

// What Ctrl+C in the dialog puts on the clipboard: its title and each text it shows, in the order
// shown, a blank line between them (the details too while they are hidden).
std::string TaskDialogCopyText(const TaskDialogConfig& config);

// The live window, as the dialog changes it while it is shown.
class ITaskDialogWindow {
 public:
  virtual ~ITaskDialogWindow() = default;
  virtual void SetElementText(TaskDialogElement element, const std::string& text) = 0;
  virtual void UpdateMainIcon(int icon) = 0;
  virtual void EnableButton(int id, bool enable) = 0;
  virtual void SetButtonElevationRequired(int id, bool required) = 0;
  virtual void EnableRadioButton(int id, bool enable) = 0;
  virtual void ClickVerification(bool checked) = 0;
  virtual void SetProgressRange(int min, int max) = 0;
  virtual void SetProgressPos(int pos) = 0;
  virtual void SetProgressState(int state) = 0;
  virtual void SetProgressMarquee(bool on) = 0;
};

class CKVTaskDialogModel {
 public:
  // Misuse of any operation (shaping a shown dialog, an unknown button id, an empty button
  // text, ticking a verification box that has no text) throws std::invalid_argument.
  CKVTaskDialogModel(const std::string& content, const std::string& mainInstruction,
                     const std::string& windowTitle, int commonButtons = 0,
                     const std::string& footer = {});
  virtual ~CKVTaskDialogModel() = default;
  CKVTaskDialogModel(const CKVTaskDialogModel&) = delete;
  CKVTaskDialogModel& operator=(const CKVTaskDialogModel&) = delete;

  void SetMainIcon(int icon);
  void SetFooterIcon(int icon);
  void SetFooterText(const std::string& text);
  void SetContent(const std::string& text);
  void SetMainInstruction(const std::string& text);
  void SetVerificationText(const std::string& text);
  void SetExpansionArea(const std::string& expandedInformation,
                        const std::string& expandedControlText,
                        const std::string& collapsedControlText);
  void SetDialogWidth(int width);
  void AddButton(const std::string& text, int id);
  void EnableButton(int id, bool enable);
  void AddRadioButton(const std::string& text, int id);
  void EnableRadioButton(int id, bool enable);
  void SetDefaultButton(int id);
  void SetDefaultRadioButton(int id);
  void SetVerificationChecked(bool checked);
  // Options are shaping: refused while shown.
  void SetOptions(int flags);
  void AddOptions(int flags);
  int GetOptions() const { return m_nFlags; }
  void SetProgressBarRange(int min, int max);
  void SetProgressBarPosition(int pos);
  void SetProgressBarState(int state);
  void SetProgressBarMarquee(bool on);

  bool IsShown() const { return m_window != nullptr; }
  bool GetVerificationChecked() const { return m_bVerificationChecked; }
  int GetSelectedButtonId() const { return m_nButtonId; }
  int GetSelectedRadioButtonId() const { return m_nRadioId; }

  // The configuration a window shows: command-link options dropped without custom buttons,
  // a blank footer for a footer icon without text, the checked option dropped without a
  // verification text.
  TaskDialogConfig BuildConfig() const;

  static int GetCommonButtonId(int flag);
  static int GetCommonButtonFlag(int id);
  static int GetCommonButtonCount() { return 6; }

  // Notifications from the window. RouteButtonClicked answers the handler's result: 0 lets
  // the dialog close with that button, anything else keeps it open.
  void RouteCreated();
  void RouteDialogConstructed(ITaskDialogWindow* window);
  void RouteDestroyed();
  int RouteButtonClicked(int id);
  void RouteRadioButtonClicked(int id);
  void RouteVerificationClicked(bool checked);
  void RouteExpandoButtonClicked(bool expanded);
  void RouteHyperlinkClicked(const std::string& url);
  int RouteHelp();
  void RouteTimer(long milliseconds);

 protected:
  virtual int OnCreated() { return 0; }
  virtual int OnDialogConstructed() { return 0; }
  virtual int OnDestroyed() { return 0; }
  virtual int OnButtonClicked(int id) { return 0; }
  virtual int OnRadioButtonClicked(int id) { return 0; }
  virtual int OnVerificationClicked(bool checked) { return 0; }
  virtual int OnExpandoButtonClicked(bool expanded) { return 0; }
  // Opens the link with its blanks written "%20" (OpenLink does the opening).
  virtual int OnHyperlinkClicked(const std::string& url);
  virtual int OnHelp() { return 1; }
  virtual int OnTimer(long milliseconds) { return 0; }
  virtual void OpenLink(const std::string& url) {}

  ITaskDialogWindow* LiveWindow() const { return m_window; }
  void SetSelectedButtonId(int id) { m_nButtonId = id; }

 private:
  void RefuseWhileShown(const char* what) const;
  TaskDialogButton* FindButton(std::vector<TaskDialogButton>& list, int id);

  ITaskDialogWindow* m_window = nullptr;
  int m_nCommonButtons = 0;
  int m_nButtonDisabled = 0;
  int m_nButtonElevation = 0;
  int m_nFlags = TDF_ENABLE_HYPERLINKS | TDF_USE_COMMAND_LINKS | TDF_POSITION_RELATIVE_TO_WINDOW;
  int m_nWidth = 0;
  int m_nDefaultButton = 0;
  int m_nDefaultRadioButton = 0;
  int m_nMainIcon = 0;
  int m_nFooterIcon = 0;
  std::vector<TaskDialogButton> m_buttons;
  std::vector<TaskDialogButton> m_radioButtons;
  std::string m_strContent, m_strMainInstruction, m_strWindowTitle, m_strFooter;
  std::string m_strVerificationText;
  std::string m_strExpandedInformation, m_strExpandedControlText, m_strCollapsedControlText;
  int m_nProgressMin = 0, m_nProgressMax = 100;
  int m_nProgressState = PBST_NORMAL;
  int m_nProgressPos = 0;
  bool m_bVerificationChecked = false;
  int m_nRadioId = 0;
  int m_nButtonId = 0;
};

// Task dialogs are always available here.
bool IsTaskDialogAvailable();
bool CanUseTaskDialog();
