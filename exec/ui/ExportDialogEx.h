#pragma once
// The dialog that chooses where and how an export is saved: the file and its type (delimited
// text or HTML), the qualifier and delimiter, whether the first row holds the column names,
// and whether the result is published (a workbook copy of delimited text, the HTML file opened
// in the browser). Its choices are remembered under "Grid\Export Options". Existing files are
// only asked about: they are replaced when the run writes them, never at OK.
#include <wx/dialog.h>

#include <functional>
#include <string>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxTextCtrl;

class CExportDialogEx : public wxDialog {
 public:
  // type: 1 delimited text, 2 HTML.
  CExportDialogEx(wxWindow* parent, const std::string& defaultFileName, int type,
                  const std::string& initialDir = {});

  // The browse step: a save-file dialog answering the chosen path (false when canceled).
  // Tests replace it.
  using FileChooser = std::function<bool(wxWindow* parent, const std::string& start, int type,
                                         std::string& chosen)>;
  static void SetFileChooser(FileChooser chooser);

  // The OK step: checks and stores the choices; true when the dialog may close.
  bool AcceptChoices();
  // The enabled states for the selected type and qualifier.
  void OnTypeChange();
  void OnSelChangeQualifier();

  // --- the choices (read after OK)
  int m_nType = 1;
  std::string m_strPath;
  std::string m_strFolder;  // where a bare file name is saved
  std::string m_strQualifier = "\"";
  std::string m_strDelimiter = "|";
  bool m_bColumnNames = false;
  bool m_bPublishExcel = false;
  bool m_bPublishHtml = false;
  bool m_bExcelAvailable = true;  // workbooks are always written here

  // --- controls (tests set them as a user would)
  wxTextCtrl* m_pathCtrl = nullptr;
  wxChoice* m_typeCtrl = nullptr;
  wxChoice* m_qualifierCtrl = nullptr;
  wxComboBox* m_delimiterCtrl = nullptr;
  wxCheckBox* m_columnNamesCtrl = nullptr;
  wxCheckBox* m_publishExcelCtrl = nullptr;
  wxCheckBox* m_publishHtmlCtrl = nullptr;
  wxButton* m_browse = nullptr;

 private:
  static bool EqualsNoCaseAscii(const std::string& a, const char* b);
  void EnableDelimitedTextControls(bool enable);
  void OnBrowse();
  void OnOk();
};
