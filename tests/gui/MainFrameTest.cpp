#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/statusbr.h>

#include "app/ui/MainFrame.h"

TEST(MainFrame, ShowsTitleAndStatusBar) {
  auto* frame = new CMainFrame();
  frame->Show();
  wxTheApp->Yield();
  EXPECT_EQ(frame->GetTitle(), "Korvane (using ODBC) 6.1");
  ASSERT_NE(frame->GetStatusBar(), nullptr);
  EXPECT_GE(frame->GetStatusBar()->GetFieldsCount(), 1);
  frame->Destroy();
  wxTheApp->Yield();
}
