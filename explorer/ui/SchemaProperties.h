#pragma once
// The schema property sheet: one modeless sheet for the whole program, held by the main frame,
// that shows the properties of the explorer node a query window asks for. While it is shown
// the main frame is disabled, so the selection cannot change under it; every showing fills it
// again from that window's selection and connection. "Close" and Esc hide it and leave only
// its General page.
#include <wx/bookctrl.h>
#include <wx/propdlg.h>

#include <string>

#include "explorer/SchemaPropertyData.h"
#include "explorer/ui/SchemaPropertyPages.h"

class CSchemaView;
class CSchemaPropertiesSheet;
class wxTextCtrl;
class wxStaticText;

// The frame that holds the program's one sheet (the main frame). The sheet is created by the
// first explorer that shows it, hidden between showings and destroyed with the frame.
class ISchemaSheetHolder {
 public:
  CSchemaPropertiesSheet* m_pSchemaPropertiesSheet = nullptr;
  // The sheet's parent, disabled while the sheet is shown.
  virtual wxWindow* GetSheetParent() = 0;

 protected:
  ~ISchemaSheetHolder() = default;
};

// The General page: six label/value pairs.
class CSchemaPropertyPage : public wxPanel {
 public:
  explicit CSchemaPropertyPage(wxWindow* parent);
  void SetPairs(const GeneralPairs& pairs);
  std::string FirstValue() const;
  wxStaticText* m_labels[6] = {};
  wxTextCtrl* m_values[6] = {};
};

// The Connection String page.
class CConnectStringPage : public wxPanel {
 public:
  explicit CConnectStringPage(wxWindow* parent);
  std::string m_strConnect;
  wxTextCtrl* m_editConnect = nullptr;
};

class CSchemaPropertiesSheet : public wxPropertySheetDialog {
 public:
  CSchemaPropertiesSheet();
  ~CSchemaPropertiesSheet() override;

  // Creates the hidden window with its General page and "Close" button; false when that
  // failed.
  bool CreateAndPlace(wxWindow* parent);
  // The pages after General for a node kind (the sheet holds only General before).
  void AddPagesForKind(int kind);
  // Empties every page after General and takes it out of the sheet.
  void RemoveExtraPages();
  // Fills the sheet from the view's caret node: pages, General texts, caption. False when an
  // exception was caught (what was filled stays).
  bool Fill(CSchemaView& view);
  // Makes the page current (when the sheet holds it) and loads it when it was not yet.
  void ActivatePage(SchemaPage page);
  // Hides the sheet, leaves General alone in it and enables the main frame again.
  void OnClose();

  // The page the sheet shows now; General when it holds none of the others.
  SchemaPage CurrentPage() const;
  int PageIndex(SchemaPage page) const;

  CSchemaPropertyPage* m_pageGeneral = nullptr;
  CConnectStringPage* m_pageConnectString = nullptr;
  CIndexesKeysPage* m_pageIndexes = nullptr;
  CRelationshipsPage* m_pageRelationships = nullptr;
  CTablePermPage* m_pageTablePerm = nullptr;
  CColumnPermPage* m_pageColumnPerm = nullptr;
  wxImageList* m_imageList = nullptr;

 private:
  wxWindow* PageWindow(SchemaPage page) const;
  void OnPageChanged(wxBookCtrlEvent& event);
};

// The property-sheet commands of the explorer: Properties (General), Connection String,
// Relationships, Indexes and the two Permissions. Creates the sheet on first use, centres it
// on the main frame and shows it on the command's page.
void ShowSchemaProperties(CSchemaView& view, int command);

// Binds the six commands on the view, each enabled while it applies.
void BindSchemaPropertyCommands(CSchemaView& view);

// Whether the command applies to the caret node now.
bool CanShowSchemaProperties(const CSchemaView& view, int command);
