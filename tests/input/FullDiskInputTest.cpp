// Saving results from a real query window onto a file of a disk that has no room for the new
// content: Ctrl+S of a grid after "Replace existing file?" Yes, and Ctrl+S of the text results.
// The user is told the disk is full, and the file that was there is still there byte for byte,
// with nothing left beside it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/ui/MessageBox.h"
#include "exec/ExportDialogRules.h"
#include "querywin/ui/Prompts.h"
#include "support/ExportDialogAnswer.h"
#include "support/LiveWindowFixture.h"
#include "support/RealInput.h"
#include "support/SmallDisk.h"

namespace {

class FullDiskInWindow : public kvtest::LiveWindowFixture {
 protected:
  void SetUp() override {
    kvtest::LiveWindowFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Every question is answered Yes ("Replace existing file?"), every box recorded.
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text.utf8_string());
      return (r.style & wxYES_NO) ? wxYES : wxOK;
    });
    f = Connect();
    ASSERT_NE(f, nullptr);
    while (old.size() < 17000) old += "\"kept\",\"from the save before\"\r\n";
  }

  kvtest::SmallDisk disk{1024 * 1024, "full"};
  CChildFrame* f = nullptr;
  std::string old;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, FullDiskInWindow, testing::Values("SQLite"));

TEST_P(FullDiskInWindow, CtrlSOfAGridOntoAnExistingFileKeepsIt) {
  KV_REQUIRE_SMALL_DISK(disk);
  const std::string out = disk.path() + "/out.csv";
  std::ofstream(out, std::ios::binary) << old;
  ExportDialogSettings settings;
  settings.exportToExcel = false;
  WriteExportDialogSettings(settings);

  ASSERT_TRUE(Run(f, Series(100000)));
  CMSHFlexGrid* grid = f->Panes()->ActiveGrid();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(100000, f->Panes()->GridDataRows(grid));
  {
    kvtest::AnswerSaveAs answer(out);
    kvtest::FocusForInput(grid);
    kvtest::Press('S', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return boxes.size() >= 2 && !kvtest::ModalDialog(); }))
        << ::testing::PrintToString(boxes);
  }
  EXPECT_EQ(boxes, (std::vector<std::string>{"'" + out + "'\nThis file already exists. Replace existing file?",
                                             "'" + out + "'.\n\nThe disk is full."}));
  EXPECT_EQ(old, kvtest::ReadFileBytes(out));
  EXPECT_EQ(std::vector<std::string>{"out.csv"}, disk.Names());
}

TEST_P(FullDiskInWindow, CtrlSOfTheTextResultsOntoAnExistingFileKeepsIt) {
  KV_REQUIRE_SMALL_DISK(disk);
  const std::string out = disk.path() + "/out.txt";
  std::ofstream(out, std::ios::binary) << old;
  std::vector<std::string> asked;
  kvui::SetFileAnswerer([&](const kvui::FileRequest& r) {
    asked.push_back(r.title.utf8_string());
    return wxString::FromUTF8(out);
  });

  PressInEditor(f, 'R', wxMOD_CONTROL);  // results in text
  ASSERT_TRUE(f->m_bResultsInText);
  ASSERT_TRUE(Run(f, Series(100000)));
  wxStyledTextCtrl* text = f->Panes()->Text();
  ASSERT_TRUE(disk.FillLeaving(256 * 1024));
  ASSERT_GT(static_cast<std::size_t>(text->GetLength()), disk.FreeBytes());
  boxes.clear();  // the note on text mode
  kvtest::FocusForInput(text);
  kvtest::Press('S', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return !boxes.empty(); }));
  kvui::SetFileAnswerer({});
  EXPECT_EQ(asked, std::vector<std::string>{"Save Text Results As"});
  EXPECT_EQ(boxes, std::vector<std::string>{"'" + out + "'.\nThe disk is full."});
  EXPECT_EQ(old, kvtest::ReadFileBytes(out));
  EXPECT_EQ(std::vector<std::string>{"out.txt"}, disk.Names());
}
