#pragma once
// The sheet window itself, for the entry point and for tests that look inside it.
#include <wx/propdlg.h>

#include <memory>
#include <string>
#include <vector>

#include "drvinfo/DriverInfoSource.h"
#include "drvinfo/ui/DriverInfoSheet.h"

class CInfoPage;
class wxButton;
class wxImageList;
class wxStaticText;

class CMyPropertySheet : public wxPropertySheetDialog {
 public:
  // Builds the sheet with its eight pages and loads them when the connection is open.
  CMyPropertySheet(wxWindow* parent, CKVDatabase& database, const DriverInfoSheetOptions& options);
  ~CMyPropertySheet() override;

  // Asks for a file and saves the report there; errors are shown in a box and the sheet stays.
  // True when a report was saved.
  bool OnSaveAs();
  // Ends the sheet.
  void OnClose();
  // The report of the pages as they stand, as it is saved (CR LF).
  std::string BuildReport();

  const std::vector<CInfoPage*>& Pages() const { return m_pages; }

  CKVDatabase* m_pDatabase;
  bool m_bCursorLib;
  wxStaticText* m_wndStatus = nullptr;
  wxButton* m_btnSaveAs = nullptr;
  wxButton* m_btnClose = nullptr;
  // Why the pages were not loaded when the user canceled a read; the sheet is then not shown.
  std::string m_strCanceled;

 private:
  std::string AskReportPath(const std::string& defaultName);

  OdbcDriverInfoSource m_source;
  std::unique_ptr<wxImageList> m_checkImages;
  std::vector<CInfoPage*> m_pages;
};
