/*
 * Exercises the status bar helpers on a real, shown frame: writing and clearing pane texts,
 * measuring text in the bar's own font, containing exceptions from update handlers and passing the
 * main status text to whichever sink is registered. Each test builds its own StatusFrame, so
 * neither panes nor fonts carry over between tests. The sink is shared by the whole process, so
 * the test that registers one also removes it.
 */
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

#include <stdexcept>

#include "common/ui/StatusBar.h"

namespace {
struct StatusFrame {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "status");
  // Must stay declared after frame: members are initialised in declaration order, and the bar
  // needs its parent.
  CKVStatusBar* bar = new CKVStatusBar(frame);
  StatusFrame() {
    bar->SetFieldsCount(3);
    frame->SetStatusBar(bar);
    frame->Show();
    wxTheApp->Yield();
  }
  ~StatusFrame() {
    // The bar is a child of the frame and is deleted with it, so it gets no delete of its own.
    frame->Destroy();
    wxTheApp->Yield();
  }
};
}  // namespace

TEST(StatusBar, PaneTextsAreSetClearedAndRefused) {
  StatusFrame f;
  EXPECT_TRUE(f.bar->IsKindOf(wxCLASSINFO(CKVStatusBar)));
  EXPECT_TRUE(SetStatusPaneText(0, f.bar, "Please wait..."));
  EXPECT_TRUE(SetStatusPaneText(2, f.bar, std::string("Ln 1, Col 1")));
  wxTheApp->Yield();
  EXPECT_EQ(f.bar->GetStatusText(0), "Please wait...");
  EXPECT_EQ(f.bar->GetStatusText(2), "Ln 1, Col 1");
  EXPECT_TRUE(SetStatusPaneText(0, f.bar, ""));
  EXPECT_EQ(f.bar->GetStatusText(0), "");
  EXPECT_TRUE(SetStatusPaneText(1, f.bar, "\xc3\x84nderung"));
  EXPECT_EQ(f.bar->GetStatusText(1), wxString::FromUTF8("\xc3\x84nderung"));
  // With three panes the valid indexes are 0 to 2, so 3 is the first one past the end.
  EXPECT_FALSE(SetStatusPaneText(3, f.bar, "x"));
  EXPECT_FALSE(SetStatusPaneText(-1, f.bar, "x"));
  EXPECT_FALSE(SetStatusPaneText(0, nullptr, "x"));
}

TEST(StatusBar, MeasuresInTheBarsFont) {
  StatusFrame f;
  // Neither value is an expected result, so the checks below show that the call filled in both.
  int id = -5, style = -5;
  const int narrow = MeasureStatusPaneText(f.bar, 1, id, style, "Ln 8, Col 8");
  const int wide = MeasureStatusPaneText(f.bar, 1, id, style, "Ln 88888, Col 8888");
  EXPECT_EQ(id, 1);
  EXPECT_EQ(style, wxSB_NORMAL);
  EXPECT_GT(narrow, 0);
  EXPECT_GT(wide, narrow);
  wxFont big = f.bar->GetFont();
  big.SetPointSize(big.GetPointSize() * 3);
  f.bar->SetFont(big);
  EXPECT_GT(MeasureStatusPaneText(f.bar, 1, id, style, "Ln 88888, Col 8888"), wide * 2);
  EXPECT_EQ(MeasureStatusPaneText(nullptr, 0, id, style, "x"), -1);
}

TEST(StatusBar, AFailingUpdateHandlerNeverEscapes) {
  StatusFrame f;
  f.bar->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent&) { throw std::runtime_error("handler"); });
  // Calling the base first proves that the handler really throws; otherwise the no-throw check
  // below could pass without testing anything.
  EXPECT_ANY_THROW(f.bar->wxStatusBar::UpdateWindowUI(wxUPDATE_UI_FROMIDLE));  // the base lets it out
  EXPECT_NO_THROW(f.bar->UpdateWindowUI(wxUPDATE_UI_FROMIDLE));
}

TEST(StatusBar, MainStatusTextGoesToTheRegisteredFrame) {
  StatusFrame f;
  EXPECT_FALSE(SetMainStatusText("nobody"));
  wxString remembered;
  RegisterMainStatusSink([&](const wxString& text) {
    remembered = text;
    return SetStatusPaneText(0, f.bar, text);
  });
  EXPECT_TRUE(SetMainStatusText("Establishing new connection..."));
  EXPECT_EQ(remembered, "Establishing new connection...");
  EXPECT_EQ(f.bar->GetStatusText(0), "Establishing new connection...");
  // The sink refers to locals of this test, so it has to go before they do.
  RegisterMainStatusSink(nullptr);
  EXPECT_FALSE(SetMainStatusText("x"));
}
