/*
 * Drives the dialog model without a real window. Before showing, setters fill the model and
 * BuildConfig turns its state into the configuration. RouteDialogConstructed then attaches a
 * window, here a recorder, and sends it the starting states that differ from the defaults; from
 * then on element changes go straight through to it while structural changes throw. The other
 * Route calls play the user's clicks back into the model, and RouteDestroyed detaches the window
 * so that the model can be edited again.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/TaskDialogModel.h"

namespace {
// Records what the dialog asks of its window.
struct RecordingWindow : ITaskDialogWindow {
  // One line per call in order of arrival, so comparing the whole list also proves the order and
  // that nothing else was sent.
  std::vector<std::string> calls;
  void SetElementText(TaskDialogElement e, const std::string& t) override {
    calls.push_back("text " + std::to_string(static_cast<int>(e)) + " " + t);
  }
  void UpdateMainIcon(int i) override { calls.push_back("icon " + std::to_string(i)); }
  void EnableButton(int id, bool on) override {
    calls.push_back("enable " + std::to_string(id) + (on ? " on" : " off"));
  }
  void SetButtonElevationRequired(int id, bool on) override {
    calls.push_back("shield " + std::to_string(id) + (on ? " on" : " off"));
  }
  void EnableRadioButton(int id, bool on) override {
    calls.push_back("radio " + std::to_string(id) + (on ? " on" : " off"));
  }
  void ClickVerification(bool c) override { calls.push_back(c ? "verify on" : "verify off"); }
  void SetProgressRange(int a, int b) override {
    calls.push_back("range " + std::to_string(a) + " " + std::to_string(b));
  }
  void SetProgressPos(int p) override { calls.push_back("pos " + std::to_string(p)); }
  void SetProgressState(int s) override { calls.push_back("state " + std::to_string(s)); }
  void SetProgressMarquee(bool on) override { calls.push_back("marquee"); }
};

// Catches the link at the point where it would be opened, so the test can read the address the
// model finally passes on.
struct LinkDialog : CKVTaskDialogModel {
  using CKVTaskDialogModel::CKVTaskDialogModel;
  std::string opened;
  void OpenLink(const std::string& url) override { opened = url; }
};
}  // namespace

TEST(TaskDialogModel, ConfigurationRules) {
  CKVTaskDialogModel d("content", "instruction", "title", TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON);
  TaskDialogConfig c = d.BuildConfig();
  // The stored options keep the command-link bit even though the built configuration leaves it
  // out; that is why it reappears below once a button is added.
  EXPECT_EQ(d.GetOptions(), 0x1011);
  // No custom buttons: the command-link options are dropped.
  EXPECT_EQ(c.flags, TDF_ENABLE_HYPERLINKS | TDF_POSITION_RELATIVE_TO_WINDOW);
  EXPECT_EQ(c.content, "content");
  EXPECT_EQ(c.mainInstruction, "instruction");
  EXPECT_EQ(c.windowTitle, "title");
  EXPECT_FALSE(d.GetVerificationChecked());

  d.AddButton("&Import Now\nnote", TDID_YES);
  d.SetFooterIcon(TD_INFORMATION_ICON);
  d.SetDefaultButton(TDID_CANCEL);
  d.SetDialogWidth(280);
  c = d.BuildConfig();
  EXPECT_TRUE(c.flags & TDF_USE_COMMAND_LINKS);
  EXPECT_EQ(c.footer, " ");  // an icon without a footer text gets a blank footer
  EXPECT_EQ(c.defaultButton, TDID_CANCEL);
  EXPECT_EQ(c.width, 280);
  ASSERT_EQ(c.buttons.size(), 1u);
  EXPECT_EQ(c.buttons[0].id, TDID_YES);
  EXPECT_EQ(c.buttons[0].text, "&Import Now\nnote");

  // The checked option only travels with a verification text.
  d.AddOptions(TDF_VERIFICATION_FLAG_CHECKED);
  // The option is stored all the same: setting the text afterwards is enough to bring it into the
  // next configuration.
  EXPECT_FALSE(d.BuildConfig().flags & TDF_VERIFICATION_FLAG_CHECKED);
  d.SetVerificationText("&Do not show this message again");
  EXPECT_TRUE(d.BuildConfig().flags & TDF_VERIFICATION_FLAG_CHECKED);
  // Unticking before the dialog is shown clears the stored option, so the box starts empty
  // although its text remains.
  d.SetVerificationChecked(false);
  EXPECT_FALSE(d.BuildConfig().flags & TDF_VERIFICATION_FLAG_CHECKED);
}

TEST(TaskDialogModel, MisuseIsRefused) {
  CKVTaskDialogModel d("c", "", "t", TDCBF_OK_BUTTON);
  // There is no verification text yet, so there is no box to tick; the same call succeeds further
  // down once a text is set.
  EXPECT_THROW(d.SetVerificationChecked(true), std::invalid_argument);
  EXPECT_THROW(d.AddButton("", 100), std::invalid_argument);
  EXPECT_THROW(d.EnableButton(100, true), std::invalid_argument);
  // A default must be one of the dialog's own buttons, common or custom: OK was passed to the
  // constructor, and 101 is accepted as soon as it has been added.
  EXPECT_THROW(d.SetDefaultButton(TDID_CANCEL), std::invalid_argument);  // not a button here
  EXPECT_THROW(d.SetDefaultButton(100), std::invalid_argument);
  EXPECT_NO_THROW(d.SetDefaultButton(TDID_OK));
  d.AddButton("&Continue", 101);
  EXPECT_NO_THROW(d.SetDefaultButton(101));
  d.SetVerificationText("v");

  RecordingWindow w;
  d.RouteDialogConstructed(&w);
  EXPECT_TRUE(d.IsShown());
  // Buttons, width, verification text and default button are fixed once the window exists, so even
  // the valid id 101 is refused as a default here.
  EXPECT_THROW(d.AddButton("x", 102), std::invalid_argument);
  EXPECT_THROW(d.SetDialogWidth(10), std::invalid_argument);
  EXPECT_THROW(d.SetVerificationText("w"), std::invalid_argument);
  EXPECT_THROW(d.SetDefaultButton(101), std::invalid_argument);
  // Element changes are allowed and reach the live window.
  d.SetFooterText("Press Ctrl+C to copy.");
  d.EnableButton(101, false);
  d.SetVerificationChecked(true);
  d.SetMainIcon(TD_ERROR_ICON);
  // Attaching sent nothing, since button 101 was enabled and there was no progress bar. Enabling
  // or disabling a button live makes two calls, as its shield state is sent along with it.
  EXPECT_EQ(w.calls, (std::vector<std::string>{"text 2 Press Ctrl+C to copy.", "enable 101 off",
                                               "shield 101 off", "verify on", "icon -2"}));
  d.RouteDestroyed();
  EXPECT_FALSE(d.IsShown());
  // Id 102 is still free, because the attempt made while the dialog was shown threw without adding
  // it.
  EXPECT_NO_THROW(d.AddButton("x", 102));
}

TEST(TaskDialogModel, InitialStatesAndNotifications) {
  LinkDialog d("c", "", "t", TDCBF_CANCEL_BUTTON);
  d.AddButton("a", 10);
  d.AddButton("b", 11);
  d.EnableButton(11, false);
  d.AddRadioButton("r1", 20);
  d.AddRadioButton("r2", 21);
  d.EnableRadioButton(21, false);
  d.SetDefaultRadioButton(20);
  d.AddOptions(TDF_SHOW_PROGRESS_BAR);
  d.SetProgressBarRange(5, 50);
  d.SetProgressBarPosition(7);
  RecordingWindow w;
  d.RouteDialogConstructed(&w);
  // Progress comes first, then radio buttons, then push buttons. State 1 is sent although it was
  // never set, while the enabled buttons 10 and 20 cause no call.
  EXPECT_EQ(w.calls, (std::vector<std::string>{"range 5 50", "pos 7", "state 1", "radio 21 off",
                                               "enable 11 off"}));
  // The default radio button counts as the selection until a click replaces it.
  EXPECT_EQ(d.GetSelectedRadioButtonId(), 20);
  d.RouteRadioButtonClicked(21);
  d.RouteVerificationClicked(true);
  EXPECT_EQ(d.RouteButtonClicked(10), 0);
  EXPECT_EQ(d.GetSelectedButtonId(), 10);
  EXPECT_EQ(d.GetSelectedRadioButtonId(), 21);
  EXPECT_TRUE(d.GetVerificationChecked());
  EXPECT_EQ(d.RouteHelp(), 1);
  d.RouteHyperlinkClicked("file:///opt/Korvane 6/readme.htm#Usage");
  // The blank is escaped as %20 before the link is opened, while the "#" stays as it is so that
  // the fragment still works.
  EXPECT_EQ(d.opened, "file:///opt/Korvane%206/readme.htm#Usage");
}

TEST(TaskDialogModel, CommonButtonIdsAndFlags) {
  const int flags[] = {TDCBF_OK_BUTTON, TDCBF_YES_BUTTON, TDCBF_NO_BUTTON,
                       TDCBF_CANCEL_BUTTON, TDCBF_RETRY_BUTTON, TDCBF_CLOSE_BUTTON};
  // Paired by position with the flags above: entry i of one array must belong to entry i of the
  // other.
  const int ids[] = {1, 6, 7, 2, 4, 8};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(CKVTaskDialogModel::GetCommonButtonId(flags[i]), ids[i]);
    EXPECT_EQ(CKVTaskDialogModel::GetCommonButtonFlag(ids[i]), flags[i]);
  }
  // As a flag value, 3 is OK (1) and Yes (2) combined, which names no single button; as an id, it
  // lies between Cancel (2) and Retry (4) and has no flag. Both lookups answer 0.
  EXPECT_EQ(CKVTaskDialogModel::GetCommonButtonId(3), 0);
  EXPECT_EQ(CKVTaskDialogModel::GetCommonButtonFlag(3), 0);
  EXPECT_EQ(CKVTaskDialogModel::GetCommonButtonCount(), 6);
  EXPECT_TRUE(CanUseTaskDialog());
}
