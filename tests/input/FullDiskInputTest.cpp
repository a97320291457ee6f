// Saving results from a real query window onto a file of a disk that has no room for the new
// content: Ctrl+S of a grid after "Replace existing file?" Yes, and Ctrl+S of the text results.
// The user is told the disk is full, and the file that was there is still there byte for byte,
// with nothing left beside it. Ctrl+S of the text results where no file can be written says
// why in words the user can act on.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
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

// Save Text Results As where the file cannot be written, each cause in the box: a disk that
// takes no change names its folder and why (for a file that is there as for a new name), a name
// longer than the file system takes is named, a folder chosen for the file is said to be one.
TEST_P(FullDiskInWindow, CtrlSOfTheTextResultsWhereNoFileCanBeWrittenSaysWhy) {
  KV_REQUIRE_SMALL_DISK(disk);
  const std::string there = disk.path() + "/there.txt";
  std::ofstream(there, std::ios::binary) << old;
  ASSERT_TRUE(disk.SetReadOnly(true));
  const std::string dir = kvtest::MakeTempDir("textsave");
  std::filesystem::create_directory(dir + "/folder.txt");
  const std::string longName = std::string(252, 'y') + ".txt";
  const std::string readOnly = "Cannot create a temporary file in \"" + disk.path() + "\": " + std::strerror(EROFS);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {there, readOnly},
      {disk.path() + "/new.txt", readOnly},
      {dir + "/" + longName,
       "The name of the file is too long: 256 bytes, where the file system takes at most 255."},
      {dir + "/folder.txt", "This is a folder, not a file: give the name of a file."},
  };
  PressInEditor(f, 'R', wxMOD_CONTROL);  // results in text
  ASSERT_TRUE(f->m_bResultsInText);
  ASSERT_TRUE(Run(f, Series(10)));
  wxStyledTextCtrl* text = f->Panes()->Text();
  for (const auto& [path, why] : cases) {
    SCOPED_TRACE(path);
    kvui::SetFileAnswerer([&](const kvui::FileRequest&) { return wxString::FromUTF8(path); });
    boxes.clear();
    kvtest::FocusForInput(text);
    kvtest::Press('S', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.empty(); }));
    kvui::SetFileAnswerer({});
    EXPECT_EQ(boxes, std::vector<std::string>{"'" + path + "'\n" + why});
  }
  EXPECT_EQ(old, kvtest::ReadFileBytes(there));
  EXPECT_EQ(std::vector<std::string>{"there.txt"}, disk.Names());
  EXPECT_EQ(std::vector<std::string>{"folder.txt"}, [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
  }());
}
