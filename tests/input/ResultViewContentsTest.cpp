// View Contents as a user opens it, with a double-click on a grid cell of a real run, and what
// its box then shows: text that is not UTF-8 with each bad byte marked, a value without blanks
// wrapped (and scrolled sideways when not wrapped), and a value of 50 MB shown whole, at once,
// with its memory given back when the dialog closes.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <fstream>
#include <functional>
#include <string>

#include "platform/registry/Profile.h"
#include "querywin/ui/CFStatusBar.h"
#include "results/ResultViewRules.h"
#include "results/ui/GridViewContentsDlg.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ValueTextView.h"
#include "support/GridWindowFixture.h"
#include "support/RealInput.h"
#include "support/UiActions.h"

namespace {

using kvtest::Press;
using kvtest::PumpFor;
using kvtest::WaitFor;

std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

constexpr std::size_t kMB = 1024 * 1024;

class ResultViewContents : public kvtest::GridWindowFixture {
 protected:
  // Double-clicks a data cell (wx coordinates) and runs `check` with the View Contents dialog
  // once it is up; the check ends by closing it. False when no dialog came and went.
  bool OpenAndCheck(CMSHFlexGrid* grid, int row, int col, std::function<void(CGridViewContentsDlg*)> check) {
    bool seen = false;
    kvtest::WhenModal([&](wxDialog* d) {
      auto* dialog = dynamic_cast<CGridViewContentsDlg*>(d);
      if (!dialog) return;
      seen = true;
      WaitFor([dialog] { return dialog->ShownBox()->IsShownOnScreen(); });
      PumpFor(100);
      check(dialog);
    });
    kvtest::WaitOutDoubleClick();
    grid->MakeCellVisible(row, col);
    PumpFor(20);
    kvtest::DoubleClickPoint(grid->GetGridWindow(),
                             grid->CalcScrolledPosition(grid->CellToRect(row, col).GetTopLeft()) + wxPoint(5, 5));
    return WaitFor([&] { return seen && !kvtest::ModalDialog(); }, 120000);
  }
  // Closes the dialog with its Close button.
  static void ClickClose(CGridViewContentsDlg* dialog) {
    kvtest::ClickWindow(dialog->FindWindow(wxID_CANCEL));
    WaitFor([dialog] { return !dialog->IsModal(); });
  }
  // Rows of the box's pixels, read back from its window, that hold text.
  static int InkedPixelRows(wxWindow* box) {
    box->Update();
    PumpFor(300);
    const wxSize size = box->GetClientSize();
    wxBitmap shot(size);
    {
      wxMemoryDC mem(shot);
      wxClientDC window(box);
      mem.Blit(0, 0, size.x, size.y, &window, 0, 0);
    }
    const wxImage image = shot.ConvertToImage();
    int rows = 0;
    for (int y = 0; y < size.y; ++y) {
      for (int x = 0; x < size.x - 20; ++x) {  // leave out where an overlay scroll bar may show
        if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 100) {
          ++rows;
          break;
        }
      }
    }
    return rows;
  }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, ResultViewContents, testing::Values("SQLite"));

TEST_P(ResultViewContents, TextThatIsNotUtf8ShowsEachBadByteMarked) {
  WriteViewContentsWrap(false);
  CMSHFlexGrid* grid = RunGrid("select cast(x'636166e9' as text) as bad, 'ok' as good");
  ASSERT_NE(grid, nullptr);
  const std::string marked = "caf\xef\xbf\xbd";
  ASSERT_TRUE(OpenAndCheck(grid, 0, 0, [&](CGridViewContentsDlg* d) {
    CValueTextView* box = d->ShownBox();
    EXPECT_EQ(marked, std::string(box->Value()));
    EXPECT_EQ(marked, box->RowText(0));
    EXPECT_EQ("bad - View Contents", d->GetTitle().utf8_string());
    // The box's context menu: Select All, then Copy.
    kvtest::PutTextOnClipboard("before");
    const wxPoint inside(20, box->GetCharHeight() / 2);
    EXPECT_TRUE(kvtest::ChooseFromContextMenu(box, inside, "a"));
    EXPECT_EQ(std::make_pair(std::size_t(0), marked.size()), box->GetSelection());
    EXPECT_TRUE(kvtest::ChooseFromContextMenu(box, inside, "c"));
    EXPECT_EQ(marked, kvtest::ReadClipboard("UTF8_STRING"));
    // And with the keys: a click leaves nothing selected, Ctrl+A and Ctrl+C copy it all.
    kvtest::PutTextOnClipboard("before");
    kvtest::ClickPoint(box, inside);
    EXPECT_EQ(box->GetSelection().first, box->GetSelection().second);
    Press('A', wxMOD_CONTROL);
    Press('C', wxMOD_CONTROL);
    EXPECT_EQ(marked, kvtest::ReadClipboard("UTF8_STRING"));
    ClickClose(d);
  }));
}

TEST_P(ResultViewContents, AValueWithoutBlanksWrapsOrScrollsSideways) {
  WriteViewContentsWrap(false);
  std::string value;
  for (int i = 0; i < 300; ++i) value += "0123456789";
  CMSHFlexGrid* grid = RunGrid("select '" + value + "' as v");
  ASSERT_NE(grid, nullptr);
  ASSERT_TRUE(OpenAndCheck(grid, 0, 0, [&](CGridViewContentsDlg* d) {
    CValueTextView* box = d->ShownBox();
    // Not wrapped: one row, and a horizontal scroll bar to reach the rest of it.
    EXPECT_FALSE(box->IsWrapping());
    EXPECT_EQ(1u, box->RowCount());
    EXPECT_GT(box->GetScrollRange(wxHORIZONTAL), box->GetScrollThumb(wxHORIZONTAL));
    const int oneRow = InkedPixelRows(box);
    EXPECT_GT(oneRow, 0);
    EXPECT_LE(oneRow, box->GetCharHeight() + 2);
    kvtest::ClickPoint(box, wxPoint(20, 5));
    Press(WXK_END);
    EXPECT_GT(box->ScrollX(), box->WidestRow() - box->GetClientSize().x - 10);
    EXPECT_EQ(box->GetScrollPos(wxHORIZONTAL), box->ScrollX());

    // "Word wrap" clicked: the value runs over many rows, none wider than the box, and no
    // horizontal scroll bar is left.
    kvtest::ClickWindow(d->m_wrapBox);
    EXPECT_TRUE(box->IsWrapping());
    ASSERT_GT(box->RowCount(), 3u);
    std::string joined;
    for (std::size_t r = 0; r < box->RowCount(); ++r) {
      joined += box->RowText(r);
      EXPECT_LE(box->RowWidth(r), box->WrapWidth()) << r;
    }
    EXPECT_EQ(value, joined);
    EXPECT_LE(box->WrapWidth(), box->GetClientSize().x);
    EXPECT_LE(box->GetScrollRange(wxHORIZONTAL), box->GetScrollThumb(wxHORIZONTAL));
    EXPECT_GE(InkedPixelRows(box), 3 * (box->GetCharHeight() / 2));
    ClickClose(d);
  }));
  EXPECT_TRUE(ReadViewContentsWrap());
}

TEST_P(ResultViewContents, AFiftyMegabyteValueShowsWholeAndGivesItsMemoryBack) {
  WriteViewContentsWrap(true);
  std::string value;
  value.reserve(50'000'003);
  for (int i = 0; i < 25'000'000; ++i) value += "ab";
  value += "END";
  CMSHFlexGrid* grid = RunGrid("select replace(hex(zeroblob(25000000)), '00', 'ab') || 'END' as big, 'x' as small");
  ASSERT_NE(grid, nullptr);
  PumpFor(200);
  const std::size_t before = ResidentBytes();
  std::size_t shown = 0;
  ASSERT_TRUE(OpenAndCheck(grid, 0, 0, [&](CGridViewContentsDlg* d) {
    CValueTextView* box = d->ShownBox();
    shown = ResidentBytes();
    EXPECT_TRUE(box->Value() == value) << box->Value().size();
    // Wrapped: Ctrl+End brings the last row, with the value's end, into view.
    ASSERT_TRUE(box->IsWrapping());
    const std::size_t rows = box->RowCount();
    EXPECT_GT(rows, value.size() / 1000);
    kvtest::ClickPoint(box, wxPoint(20, 5));
    Press(WXK_END, wxMOD_CONTROL);
    EXPECT_EQ(rows - 1, box->FirstVisibleRow() + box->PageRows() - 1);
    const std::string last = box->RowText(rows - 1);
    EXPECT_EQ("END", last.substr(last.size() - 3));
    // Not wrapped: one row, its end reached with End.
    kvtest::ClickWindow(d->m_wrapBox);
    EXPECT_EQ(1u, box->RowCount());
    kvtest::ClickPoint(box, wxPoint(20, 5));
    Press(WXK_END);
    EXPECT_GT(box->ScrollX(), box->WidestRow() - box->GetClientSize().x - 10);
    shown = std::max(shown, ResidentBytes());
    ClickClose(d);
  }));
  PumpFor(200);
  const std::size_t after = ResidentBytes();
  // A small multiple of the value's 50 MB while shown; about nothing kept once closed.
  EXPECT_LT(shown, before + 300 * kMB) << (shown - before) / kMB << " MB more while shown";
  EXPECT_LT(after, before + 40 * kMB) << (after > before ? (after - before) / kMB : 0) << " MB kept after closing";
}
