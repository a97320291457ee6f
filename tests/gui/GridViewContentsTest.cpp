// View Contents over a real grid: the whole value of a long cell (not the reference the grid
// shows), Next and Previous with their enabling, and the kept word-wrap choice.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>

#include "results/ResultViewRules.h"
#include "results/ui/GridViewContentsDlg.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ValueTextView.h"

TEST(GridViewContents, WholeValuesNextPreviousAndWrap) {
  // Column 0 gets no header and no cell below; the name goes in column 1 and the body in column 2.
  auto store = std::make_shared<GridStore>(3);
  store->SetColumnHeader(1, "name", 12, GridColumnKind::Text);
  store->SetColumnHeader(2, "body", 12, GridColumnKind::Text);
  const std::string longValue = std::string(50000, 'x') + "end";
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"a", "first\nline"}, {"b", longValue}, {"c", ""}};
  for (const auto& [name, body] : rows) {
    store->BeginRow();
    store->AppendCell(name);
    // Only row b, 50,003 characters long, takes this branch, so its grid text differs from the
    // value the dialog must show.
    if (body.size() > 1000)
      store->AppendCell(body, "(double-click to view the contents) | KEY");
    else
      store->AppendCell(body);
    store->EndRow();
  }
  auto* frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(600, 400));
  auto* grid = new CMSHFlexGrid(frame, store, wxRect(0, 0, 580, 360));
  grid->ApplyCreationSettings(GridFontSetting{}, "", 0);
  // Three data rows plus the header at row 0, so row 1 is "a" and row 3 is "c".
  grid->SetRowCount(4);
  frame->Show();
  wxTheApp->Yield();
  grid->SetCurrentRow(1);
  grid->SetCurrentCol(2);
  // The choice is kept outside the dialog; starting from false makes the true read at the end
  // prove that the dialog stored it.
  WriteViewContentsWrap(false);

  {
    CGridViewContentsDlg d(frame, grid);
    EXPECT_EQ("body - View Contents", d.GetTitle().utf8_string());
    EXPECT_EQ("first\nline", std::string(d.ShownBox()->Value()));
    EXPECT_FALSE(d.m_previous->IsEnabled());
    EXPECT_TRUE(d.m_next->IsEnabled());
    d.OnNext();
    // Comparing inside EXPECT_TRUE keeps a failure from printing both long strings.
    EXPECT_TRUE(std::string(d.ShownBox()->Value()) == longValue);
    // Next also moves the grid's own current row, not just the dialog's text.
    EXPECT_EQ(2, grid->GetCurrentRow());
    EXPECT_TRUE(d.m_previous->IsEnabled());
    d.OnNext();
    EXPECT_EQ("", std::string(d.ShownBox()->Value()));
    EXPECT_FALSE(d.m_next->IsEnabled());
    d.m_wrapBox->SetValue(true);
    d.OnWrap();
    EXPECT_TRUE(d.ShownBox()->IsWrapping());
    d.OnPrevious();
    // The dialog was on row 3, the last one, so one step back gives row 2.
    EXPECT_EQ(2, d.m_nRow);
    EXPECT_TRUE(std::string(d.ShownBox()->Value()) == longValue);
  }
  EXPECT_TRUE(ReadViewContentsWrap());
  frame->Destroy();
  wxTheApp->Yield();
}
