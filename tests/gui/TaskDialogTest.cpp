/*
 * Drives CKVTaskDialog through its test answerer, a callback that receives the built dialog during
 * DoModal, inspects its controls and presses buttons by id. What the callback clicks is then
 * checked twice: in the live controls, and after DoModal in the returned id and the choices the
 * dialog object keeps. One test leaves the answerer out and clicks from inside a real modal loop.
 * The message box layer is checked here too, both for its icon rules and as the place where a
 * failed link reports its error. Answerers and the link opener are process-wide, so each test
 * clears those it sets.
 */
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/commandlinkbutton.h>
#include <wx/gauge.h>
#include <wx/hyperlink.h>

#include <string>
#include <vector>

#include "common/LinkOpener.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"

namespace {
// Collects the descendants of a window that are a T, parents before their children and siblings in
// child order; root itself is not tested. The order matters to callers that index the result, such
// as links[0] for the button added first. The dynamic_cast also accepts derived classes, so a
// search for a base type can return more than plain controls of that type.
template <class T>
std::vector<T*> FindAll(wxWindow* root) {
  std::vector<T*> found;
  for (wxWindow* child : root->GetChildren()) {
    if (auto* t = dynamic_cast<T*>(child)) found.push_back(t);
    auto deeper = FindAll<T>(child);
    found.insert(found.end(), deeper.begin(), deeper.end());
  }
  return found;
}

// Clears the answerer on every way out of the scope, including an ASSERT that returns early.
// Without that, a later dialog would call a lambda whose captured locals are gone.
struct AnswererGuard {
  explicit AnswererGuard(CKVTaskDialog::Answerer a) { CKVTaskDialog::SetTestAnswerer(std::move(a)); }
  ~AnswererGuard() { CKVTaskDialog::SetTestAnswerer(nullptr); }
};
}  // namespace

TEST(TaskDialog, CommandLinksVerificationAndFooterAreShownAndAnswered) {
  CKVTaskDialog d("", "'/tmp/a.sql'\nThe file could not be located.", "Open Files with Connection",
                  TDCBF_CANCEL_BUTTON, "Press Ctrl+C to copy.");
  d.SetMainIcon(TD_ERROR_ICON);
  // The text up to the line break becomes the link's label and the rest its note, as the checks on
  // links[0] show.
  d.AddButton("&New Query\nOpen the file in a new query window.", 33171);
  d.AddButton("&Continue\nKeep processing other selected items.", 101);
  d.EnableButton(101, false);
  d.SetVerificationText("&Show item properties by default");
  d.SetVerificationChecked(true);
  d.AddOptions(TDF_EXPANDED_BY_DEFAULT);
  // The second argument is the expander's label while the area is open, the third its label while
  // closed.
  d.SetExpansionArea("q1 - Connection String\n\nDSN=a", "&Hide item properties",
                     "S&how item properties");
  d.SetDefaultButton(TDID_CANCEL);
  d.SetDialogWidth(300);

  // A failed ASSERT inside the lambda only leaves the lambda, not the test. This flag is set on
  // its last line, so it shows that the answerer ran and got to the end.
  bool looked = false;
  AnswererGuard guard([&](CKVTaskDialog& dlg) {
    wxDialog* w = dlg.GetWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsShown());
    EXPECT_EQ(w->GetTitle(), "Open Files with Connection");
    auto links = FindAll<wxCommandLinkButton>(w);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]->GetMainLabel(), "&New Query");
    EXPECT_EQ(links[0]->GetNote(), "Open the file in a new query window.");
    EXPECT_FALSE(links[1]->IsEnabled());
    auto boxes = FindAll<wxCheckBox>(w);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0]->GetValue());
    // The expansion area starts open, as asked, and closes again.
    wxButton* expando = nullptr;
    for (auto* b : FindAll<wxButton>(w)) {
      if (b->GetLabel() == "&Hide item properties") expando = b;
    }
    ASSERT_NE(expando, nullptr);
    wxStaticText* info = nullptr;
    for (auto* t : FindAll<wxStaticText>(w)) {
      if (t->GetLabel().Contains("Connection String")) info = t;
    }
    ASSERT_NE(info, nullptr);
    bool footer = false;
    for (auto* t : FindAll<wxStaticText>(w)) footer = footer || t->GetLabel() == "Press Ctrl+C to copy.";
    EXPECT_TRUE(footer);
    EXPECT_TRUE(info->IsShownOnScreen());
    EXPECT_TRUE(dlg.ClickExpando(false));
    EXPECT_EQ(expando->GetLabel(), "S&how item properties");
    EXPECT_FALSE(info->IsShownOnScreen());
    // A disabled button cannot be pressed; the user unticks the box and picks New Query.
    EXPECT_FALSE(dlg.ClickButton(101));
    EXPECT_TRUE(dlg.ClickVerification(false));
    EXPECT_TRUE(dlg.ClickButton(33171));
    looked = true;
  });
  EXPECT_EQ(d.DoModal(), 33171);
  EXPECT_TRUE(looked);
  // The window is destroyed by now, so this reads the state the dialog object kept: ticked before
  // the run, unticked by the answerer.
  EXPECT_FALSE(d.GetVerificationChecked());
  EXPECT_FALSE(d.IsShown());
  EXPECT_EQ(d.GetWindow(), nullptr);
}

TEST(TaskDialog, PlainButtonsCancelAndNoAnswer) {
  {
    CKVTaskDialog d("The imported settings will take effect when you restart.", "", "",
                    TDCBF_OK_BUTTON);
    AnswererGuard guard([](CKVTaskDialog& dlg) {
      EXPECT_TRUE(FindAll<wxCommandLinkButton>(dlg.GetWindow()).empty());
      // Without a Cancel button and without cancellation, closing the window is refused.
      EXPECT_FALSE(dlg.GetWindow()->Close());
      EXPECT_TRUE(dlg.ClickButton(TDID_OK));
    });
    EXPECT_EQ(d.DoModal(), TDID_OK);
  }
  {
    CKVTaskDialog d("c", "i", "t", TDCBF_YES_BUTTON | TDCBF_CANCEL_BUTTON);
    // Here Close() is accepted because the dialog has a Cancel button, and it counts as pressing
    // it.
    AnswererGuard guard([](CKVTaskDialog& dlg) { dlg.GetWindow()->Close(); });
    EXPECT_EQ(d.DoModal(), TDID_CANCEL);
  }
  {
    CKVTaskDialog d("c", "i", "t", TDCBF_YES_BUTTON | TDCBF_NO_BUTTON);
    // An answerer that presses nothing must not hang the test: DoModal returns 0, which is no
    // button's id.
    AnswererGuard guard([](CKVTaskDialog&) {});
    EXPECT_EQ(d.DoModal(), 0);
  }
}

TEST(TaskDialog, RadioButtonsProgressAndLinks) {
  // The anchor in the content becomes a hyperlink control labelled with the anchor's text. The
  // space in its address is deliberate: the opener has to receive it as %20, with the # before the
  // fragment left as it is.
  CKVTaskDialog d("Read more in\n<a href=\"file:///opt/K v/readme.htm#KLimitations\">Known "
                  "Limitations and Workarounds</a>.",
                  "", "t", TDCBF_OK_BUTTON);
  d.AddRadioButton("First", 30);
  d.AddRadioButton("Second", 31);
  d.SetDefaultRadioButton(31);
  d.AddOptions(TDF_SHOW_PROGRESS_BAR);
  // Range and position are set before a window exists, so the dialog has to keep them and apply
  // them to the gauge when it is built; the later move to 9 must reach the live gauge directly.
  d.SetProgressBarRange(0, 10);
  d.SetProgressBarPosition(4);

  std::vector<std::string> opened;
  // Returning false with an error text plays a failed opening, which the dialog must report in
  // exactly one message box holding that text.
  SetLinkOpener([&](const std::string& url, std::string& error) {
    opened.push_back(url);
    error = "no browser";
    return false;
  });
  std::vector<wxString> boxes;
  SetMessageBoxAnswerer([&](const MessageBoxRequest& r) {
    boxes.push_back(r.text);
    EXPECT_TRUE(r.style & wxICON_HAND);
    EXPECT_EQ(r.caption, "Korvane (using ODBC) 6.1");
    return wxOK;
  });
  AnswererGuard guard([&](CKVTaskDialog& dlg) {
    wxWindow* w = dlg.GetWindow();
    auto gauges = FindAll<wxGauge>(w);
    ASSERT_EQ(gauges.size(), 1u);
    EXPECT_EQ(gauges[0]->GetRange(), 10);
    EXPECT_EQ(gauges[0]->GetValue(), 4);
    dlg.SetProgressBarPosition(9);
    EXPECT_EQ(gauges[0]->GetValue(), 9);
    auto links = FindAll<wxHyperlinkCtrl>(w);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]->GetLabel(), "Known Limitations and Workarounds");
    EXPECT_EQ(dlg.GetSelectedRadioButtonId(), 31);
    // Moves the choice off the default, so the 30 read after DoModal can only come from this
    // click.
    EXPECT_TRUE(dlg.ClickRadioButton(30));
    EXPECT_TRUE(dlg.ClickHyperlink("file:///opt/K v/readme.htm#KLimitations"));
    EXPECT_TRUE(dlg.ClickButton(TDID_OK));
  });
  EXPECT_EQ(d.DoModal(), TDID_OK);
  EXPECT_EQ(d.GetSelectedRadioButtonId(), 30);
  EXPECT_EQ(opened, (std::vector<std::string>{"file:///opt/K%20v/readme.htm#KLimitations"}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "no browser");
  SetLinkOpener(nullptr);
  SetMessageBoxAnswerer(nullptr);
}

// A style that already names an icon keeps it. Otherwise Yes/No styles get the question mark, with
// or without Cancel, and the others tried here get the exclamation mark.
TEST(MessageBoxLayer, IconRulesAndAnswers) {
  EXPECT_EQ(MessageBoxStyleWithIcon(wxOK), wxOK | wxICON_EXCLAMATION);
  EXPECT_EQ(MessageBoxStyleWithIcon(wxOK | wxCANCEL), wxOK | wxCANCEL | wxICON_EXCLAMATION);
  EXPECT_EQ(MessageBoxStyleWithIcon(wxYES_NO), wxYES_NO | wxICON_QUESTION);
  EXPECT_EQ(MessageBoxStyleWithIcon(wxYES_NO | wxCANCEL), wxYES_NO | wxCANCEL | wxICON_QUESTION);
  EXPECT_EQ(MessageBoxStyleWithIcon(wxOK | wxICON_HAND), wxOK | wxICON_HAND);
  SetMessageBoxAnswerer([](const MessageBoxRequest& r) { return r.text == "Commit?" ? wxYES : wxNO; });
  EXPECT_EQ(KvMessageBox("Commit?", wxYES_NO), wxYES);
  SetMessageBoxAnswerer(nullptr);
}

TEST(TaskDialog, RealModalRunEndsWithThePressedButton) {
  CKVTaskDialog d("Commit the open transaction?", "", "t", TDCBF_YES_BUTTON | TDCBF_NO_BUTTON);
  d.SetVerificationText("&Do not show this message again");
  // The clicks run inside the dialog's own modal loop.
  wxTheApp->CallAfter([&d] {
    EXPECT_TRUE(d.IsShown());
    EXPECT_TRUE(d.GetWindow()->IsModal());
    // The box has to be ticked first, since pressing the button ends the dialog.
    d.ClickVerification(true);
    d.ClickButton(TDID_NO);
  });
  EXPECT_EQ(d.DoModal(), TDID_NO);
  EXPECT_TRUE(d.GetVerificationChecked());
  EXPECT_EQ(d.GetSelectedButtonId(), TDID_NO);
}

TEST(TaskDialog, KeptRadioChoiceAndAFooterSetWhileOpen) {
  // The radio button checked at the start is the answer when the user keeps it; none is
  // checked, and none answered, when the dialog asks for no default.
  for (const bool noDefault : {false, true}) {
    CKVTaskDialog d("Choose.", "", "t", TDCBF_OK_BUTTON);
    d.AddRadioButton("First", 30);
    d.AddRadioButton("Second", 31);
    if (noDefault) d.AddOptions(TDF_NO_DEFAULT_RADIO_BUTTON);
    AnswererGuard guard([&](CKVTaskDialog& dlg) {
      if (!noDefault) {
        // A footer given to the open dialog lies below its content, not at its corner.
        dlg.SetFooterText("Added later.");
        wxStaticText* footer = nullptr;
        wxStaticText* content = nullptr;
        for (wxStaticText* t : FindAll<wxStaticText>(dlg.GetWindow())) {
          if (t->GetLabel() == "Added later.") footer = t;
          if (t->GetLabel() == "Choose.") content = t;
        }
        ASSERT_NE(footer, nullptr);
        ASSERT_NE(content, nullptr);
        EXPECT_TRUE(footer->IsShown());
        // The footer's top edge must lie beyond the content's bottom edge, which also fails if the
        // new control was never laid out and sits at the origin.
        EXPECT_GT(footer->GetPosition().y, content->GetPosition().y + content->GetSize().y);
      }
      EXPECT_TRUE(dlg.ClickButton(TDID_OK));
    });
    EXPECT_EQ(d.DoModal(), TDID_OK);
    // Nothing calls SetDefaultRadioButton, so the button added first, 30, starts checked; 0 stands
    // for no choice.
    EXPECT_EQ(d.GetSelectedRadioButtonId(), noDefault ? 0 : 30);
  }
}
