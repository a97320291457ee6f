// The export dialog as a user drives it: type and qualifier enabling, delimiter refusals, the
// remembered choices, the question about existing files (which deletes nothing), the browse step.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <fstream>

#include "common/ui/MessageBox.h"
#include "exec/ExportDialogRules.h"
#include "exec/ui/ExportDialogEx.h"
#include "support/TestEnv.h"

namespace {

// A directory counts as existing too, and any stat failure counts as absent.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

class ExportDialog : public testing::Test {
 protected:
  // Settings outlive a dialog, so each test starts by writing the defaults; otherwise one test's
  // choices would prefill the next. Message boxes are answered from the answer field and their
  // texts collected in boxes, so no test blocks on a real box.
  void SetUp() override {
    WriteExportDialogSettings(ExportDialogSettings{});
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text.utf8_string());
      return answer;
    });
    dir = kvtest::MakeTempDir("exp");
  }
  // Both hooks outlive the test, and their lambdas refer to the fixture, so they must be cleared
  // before it is destroyed.
  void TearDown() override {
    SetMessageBoxAnswerer(nullptr);
    CExportDialogEx::SetFileChooser(nullptr);
  }
  // Types count from 1 and list entries from 0, so type 2 selects entry 1. Setting a selection
  // from code sends no wx event, hence the direct call to the handler.
  void SelectType(CExportDialogEx& d, int type) {
    d.m_typeCtrl->SetSelection(type - 1);
    d.OnTypeChange();
  }
  std::vector<std::string> boxes;
  int answer = wxYES;
  std::string dir;
};

}  // namespace

TEST_F(ExportDialog, TypeAndQualifierDecideWhatIsEnabled) {
  CExportDialogEx d(nullptr, "report", 1, dir);
  EXPECT_TRUE(d.m_delimiterCtrl->IsEnabled());
  EXPECT_TRUE(d.m_publishExcelCtrl->IsEnabled());
  EXPECT_FALSE(d.m_publishHtmlCtrl->IsEnabled());
  // The back quote alone is enough to rule out Excel publishing, even though the type is still 1.
  d.m_qualifierCtrl->SetSelection(2);  // back quote
  d.OnSelChangeQualifier();
  EXPECT_FALSE(d.m_publishExcelCtrl->IsEnabled());
  SelectType(d, 2);
  EXPECT_FALSE(d.m_qualifierCtrl->IsEnabled());
  EXPECT_FALSE(d.m_delimiterCtrl->IsEnabled());
  EXPECT_FALSE(d.m_columnNamesCtrl->IsEnabled());
  EXPECT_FALSE(d.m_publishExcelCtrl->IsEnabled());
  EXPECT_TRUE(d.m_publishHtmlCtrl->IsEnabled());
  d.Destroy();
}

TEST_F(ExportDialog, DelimiterRefusalsAndRememberedChoices) {
  {
    CExportDialogEx d(nullptr, "report", 1, dir);
    EXPECT_EQ(dir + "/report", d.m_pathCtrl->GetValue().utf8_string());
    EXPECT_EQ("|", d.m_delimiterCtrl->GetValue().utf8_string());
    // Two rules are tried apart: "|;" fails for mixing two characters, while "//" repeats one
    // character but uses a forbidden one. "##" below passes both.
    d.m_delimiterCtrl->SetValue("|;");
    EXPECT_FALSE(d.AcceptChoices());
    d.m_delimiterCtrl->SetValue("//");
    EXPECT_FALSE(d.AcceptChoices());
    EXPECT_EQ((std::vector<std::string>{"Delimiter field cannot contain mixed characters.",
                                        "Delimiter field cannot contain any of the following characters:\n\n<>/"}),
              boxes);
    d.m_delimiterCtrl->SetValue("##");
    d.m_qualifierCtrl->SetSelection(1);
    d.OnSelChangeQualifier();
    d.m_columnNamesCtrl->SetValue(true);
    d.m_publishExcelCtrl->SetValue(false);
    ASSERT_TRUE(d.AcceptChoices());
    // The path was offered without an extension; accepting the dialog adds .csv for type 1.
    EXPECT_EQ(dir + "/report.csv", d.m_strPath);
    EXPECT_EQ("'", d.m_strQualifier);
    EXPECT_EQ("##", d.m_strDelimiter);
    EXPECT_TRUE(d.m_bColumnNames);
    EXPECT_FALSE(d.m_bPublishExcel);
    d.Destroy();
  }
  const ExportDialogSettings s = ReadExportDialogSettings();
  EXPECT_EQ(1, s.qualifier);
  EXPECT_EQ("##", s.delimiter);
  // Position 0 means the newly used delimiter heads the stored list, ahead of the older entries.
  EXPECT_EQ(0u, s.delimiterList.find("<##/><,/>"));
  EXPECT_EQ(dir + "/", s.initialDir);
  // The next dialog starts from them; an empty delimiter is stored as "<None>".
  CExportDialogEx d(nullptr, "r2", 1, dir);
  EXPECT_EQ("##", d.m_delimiterCtrl->GetValue().utf8_string());
  EXPECT_EQ(1, d.m_qualifierCtrl->GetSelection());
  d.m_delimiterCtrl->SetValue("");
  ASSERT_TRUE(d.AcceptChoices());
  EXPECT_EQ("<None>", ReadExportDialogSettings().delimiter);
  d.Destroy();
  // The stored "<None>" must turn back into an empty field, not appear as literal text.
  CExportDialogEx again(nullptr, "r3", 1, dir);
  EXPECT_EQ("", again.m_delimiterCtrl->GetValue().utf8_string());
  again.Destroy();
}

TEST_F(ExportDialog, ExistingFilesAreAskedAboutButKept) {
  std::ofstream(dir + "/r.csv") << "old";
  std::ofstream(dir + "/r.csv.xlsx") << "old";
  CExportDialogEx d(nullptr, dir + "/r.csv", 1);
  // The workbook name is the whole export path plus .xlsx, so r.csv gives r.csv.xlsx. With the box
  // ticked, both files appear in a single question.
  d.m_publishExcelCtrl->SetValue(true);
  answer = wxNO;
  // Answering No refuses the choices and leaves the dialog usable, so the same object can be
  // accepted below after a Yes.
  EXPECT_FALSE(d.AcceptChoices());
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("'" + dir + "/r.csv'\n'" + dir + "/r.csv.xlsx'\nThese files already exist. Replace existing files?",
            boxes[0]);
  answer = wxYES;
  EXPECT_TRUE(d.AcceptChoices());
  EXPECT_TRUE(d.m_bPublishExcel);
  EXPECT_TRUE(Exists(dir + "/r.csv"));
  EXPECT_TRUE(Exists(dir + "/r.csv.xlsx"));
  d.Destroy();
}

TEST_F(ExportDialog, BrowseAndHtml) {
  // Stands in for the native file dialog. The chosen path has no extension, so the .htm checked
  // below must come from accepting type 2.
  CExportDialogEx::SetFileChooser([&](wxWindow*, const std::string&, int type, std::string& chosen) {
    EXPECT_EQ(2, type);
    chosen = dir + "/page";
    return true;
  });
  CExportDialogEx d(nullptr, "x", 2, dir);
  // A synthetic click sent to the button's handler runs the browse step before ProcessEvent
  // returns.
  wxCommandEvent click(wxEVT_BUTTON, d.m_browse->GetId());
  click.SetEventObject(d.m_browse);
  d.m_browse->GetEventHandler()->ProcessEvent(click);
  d.m_publishHtmlCtrl->SetValue(true);
  ASSERT_TRUE(d.AcceptChoices());
  EXPECT_EQ(dir + "/page.htm", d.m_strPath);
  EXPECT_EQ(2, d.m_nType);
  EXPECT_TRUE(d.m_bPublishHtml);
  d.Destroy();
}
