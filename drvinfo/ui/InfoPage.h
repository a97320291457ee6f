#pragma once
// The base of the driver information pages: a panel over one page's data that shows its
// texts and display-only check boxes, loads the data from the connection and writes the
// page's section of the report. The pages share the sheet's image list of check marks.
#include <sql.h>
#include <sqlext.h>

#include <wx/panel.h>

#include <map>
#include <memory>
#include <string>

#include "drvinfo/DriverInfoSource.h"
#include "drvinfo/InfoPageData.h"

class wxCheckBox;
class wxImageList;
class wxListBox;
class wxListCtrl;
class wxSizer;
class wxStaticText;

// Two images of 16 x 13 pixels: 0 empty, 1 a check mark.
std::unique_ptr<wxImageList> MakeCheckImageList();

class CInfoPage : public wxPanel {
 public:
  CInfoPage(wxWindow* parent, DriverInfoSource& source, std::unique_ptr<drvinfo::InfoPageData> data,
            const wxString& caption);

  // Reads the page's information and shows it; nothing when the connection is not open.
  virtual void LoadData();
  // Appends the page's section of the report.
  virtual void WriteText(std::string& out);

  const wxString& GetCaption() const { return m_caption; }
  drvinfo::InfoPageData& Data() { return *m_data; }
  DriverInfoSource& Source() { return m_source; }

 protected:
  // Shows the data's texts and check states in their controls.
  virtual void ShowData();
  // Rows of label and value for the texts with these ids, in `columns` pairs per row.
  wxSizer* MakeTextRows(std::initializer_list<int> ids, int columns = 1);
  // A framed group of the check boxes standing under `group`, in `columns` columns.
  wxSizer* MakeCheckGroup(const char* group, int columns = 1);
  // Replaces a list box's items, sorted as the user expects: case ignored.
  static void FillSortedListBox(wxListBox* list, std::vector<std::string> items);

  DriverInfoSource& m_source;
  std::unique_ptr<drvinfo::InfoPageData> m_data;
  wxString m_caption;
  std::map<int, wxStaticText*> m_values;
  std::map<int, wxCheckBox*> m_checks;
};

// The pages of texts and check boxes only.
class CDriverInfo : public CInfoPage {
 public:
  CDriverInfo(wxWindow* parent, DriverInfoSource& source);
};

class CSupportedSQL : public CInfoPage {
 public:
  CSupportedSQL(wxWindow* parent, DriverInfoSource& source);
};

class CMisc1 : public CInfoPage {
 public:
  CMisc1(wxWindow* parent, DriverInfoSource& source);
};

class CMisc2 : public CInfoPage {
 public:
  CMisc2(wxWindow* parent, DriverInfoSource& source);
};

// The Functions page: API functions and scalar functions with check marks, and the link.
class CFunctions : public CInfoPage {
 public:
  CFunctions(wxWindow* parent, DriverInfoSource& source, wxImageList* checks, const std::string& link,
             bool vistaOrLater, int explorerTheme);
  void LoadData() override;
  // Sorts a list by a column as a header click does; the first click sorts descending.
  void SortByColumn(wxListCtrl* list, int column);

  wxListCtrl* m_listApi = nullptr;
  wxListCtrl* m_listScalar = nullptr;
  wxWindow* m_wndScalarLink = nullptr;
  std::string m_strLink;
  bool m_bSortAscending = true;
};

class CDataTypes : public CInfoPage {
 public:
  CDataTypes(wxWindow* parent, DriverInfoSource& source);
  void LoadData() override;
  // Shows the details and conversions of the selected type.
  void OnSelChangeTypeList();

  wxListBox* m_listTypes = nullptr;
  wxListBox* m_listConversions = nullptr;
  wxWindow* m_editSqlType = nullptr;
};

class CIdentifiers : public CInfoPage {
 public:
  CIdentifiers(wxWindow* parent, DriverInfoSource& source);
  void LoadData() override;

  wxListBox* m_listOdbc = nullptr;
  wxListBox* m_listDriver = nullptr;
  wxWindow* m_editSpecial = nullptr;
};

class CLimits : public CInfoPage {
 public:
  CLimits(wxWindow* parent, DriverInfoSource& source, wxImageList* checks, bool vistaOrLater, int explorerTheme);
  void LoadData() override;

  wxListCtrl* m_listAdd = nullptr;
  wxListCtrl* m_listDiff = nullptr;
};
