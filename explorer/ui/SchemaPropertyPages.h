#pragma once
// The catalog pages of the schema property sheet: foreign-key relationships, indexes and keys,
// and table or column permissions of the selected object. Each page reads the catalog on the
// query window's connection the first time it is shown after the sheet was filled, reports a
// catalog error once in a stop box and shows "<Exception occurred>" in its place; its list
// sorts by a clicked column and copies the selected row (Ctrl+C and its context menu).
#include <wx/bmpcbox.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "explorer/SchemaPropertyData.h"

// Images of the pages' lists and combos, 16 pixels wide.
enum SchemaPageImage {
  kPageImageNone = 0,
  kPageImageNoData = 1,       // "<No data>", "<Exception occurred>"
  kPageImageIndex = 2,
  kPageImageForeignKey = 4,   // this table's own foreign key
  kPageImageIndexColumn = 5,
  kPageImageUser = 6,
  kPageImagePublic = 7,
  kPageImageReferencedBy = 8, // another table's key on this one
  kPageImageCount = 9
};
wxImageList* CreateSchemaPageImageList();

// What a page reads: the window's connection and facts, the object and (column pages) the
// column; set by the sheet before the page is shown.
struct SchemaPageContext {
  // Runs a reading on the window's connection off the UI thread while the window waits for it
  // (ISchemaViewHost::CallServer: the body holds what it uses by value); empty while the
  // window has no connection.
  std::function<void(const std::string& what, std::function<void(CKVDatabase&)> body)> callServer;
  // The window's connection went with a reading the user canceled: the sheet closes.
  std::function<void()> connectionLeft;
  ExplorerConnectionInfo info;
  std::optional<CSchemaObjectItem> object;
  std::optional<CSchemaColumnItem> column;
  std::function<void(const std::string&)> setMainStatus;
};

inline constexpr int kPageCopyCommand = 184;

// The frame of the three catalog pages: the context, the list with sorting and copying, and
// the load on first showing.
class CCatalogListPage : public wxPanel {
 public:
  CCatalogListPage(wxWindow* parent, wxImageList* images);

  void SetContext(SchemaPageContext context);
  // Loads the page unless it was loaded since it was last emptied.
  void EnsureLoaded();
  // Empties the page; the next showing reads the catalog again.
  virtual void Clear();
  bool IsLoaded() const { return m_bLoaded; }

  wxListCtrl* m_list = nullptr;
  bool m_bSortFlag = true;

 protected:
  virtual void Load() = 0;
  // Runs a catalog reading of the object (off the UI thread, the wait window saying `what`
  // when it takes long) with a wait cursor and "Please wait..." in the main status bar. A
  // failure shows its text (or "An unknown error has occurred.") in a stop box over the shown
  // sheet. A reading the user canceled says nothing: the page stays empty and reads again when
  // it is shown again, and the sheet closes when the window's connection went with the call.
  // `load` runs on the call's thread, on copies of the context's facts and object, and keeps
  // what it reads in what it holds by shared pointer.
  enum class LoadEnd { Loaded, Failed, Canceled };
  using CatalogLoad = std::function<bool(CKVDatabase&, const ExplorerConnectionInfo&, const CSchemaObjectItem&)>;
  LoadEnd LoadGuarded(const std::string& what, CatalogLoad load);
  // The object as the tree shows it, for the wait window.
  std::string ObjectText() const;
  void CreateList(long extraStyle);

  SchemaPageContext m_ctx;
  wxImageList* m_pImageList = nullptr;
  bool m_bLoaded = false;

 private:
  void OnColumnClick(wxListEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnListRightClick(wxListEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
};

// Shared by the relationships and indexes pages: the "&Name:" combo of images, with
// type-ahead selection.
class CNamedListPage : public CCatalogListPage {
 public:
  CNamedListPage(wxWindow* parent, wxImageList* images);
  void Clear() override;
  wxBitmapComboBox* m_comboName = nullptr;

 protected:
  void AddComboItem(const std::string& text, int image);
  // After a failed load: one "<Exception occurred>" item, the combo disabled.
  void ShowComboFailure();
  virtual void OnSelchangeName() = 0;

 private:
  void OnComboChar(wxKeyEvent& event);
  std::string m_typed;
  long m_lastTypeTime = 0;
};

class CRelationshipsPage : public CNamedListPage {
 public:
  CRelationshipsPage(wxWindow* parent, wxImageList* images);
  void Clear() override;
  std::vector<RelationshipRecord> m_relationships;

 protected:
  void Load() override;
  void OnSelchangeName() override;
};

class CIndexesKeysPage : public CNamedListPage {
 public:
  CIndexesKeysPage(wxWindow* parent, wxImageList* images);
  void Clear() override;
  std::map<std::string, IndexRecord> m_indexes;
  std::vector<std::string> m_primaryKeyNames;
  wxTextCtrl* m_editIsPrimaryKey = nullptr;
  wxTextCtrl* m_editIsUnique = nullptr;
  wxTextCtrl* m_editType = nullptr;
  wxTextCtrl* m_editCardinality = nullptr;
  wxTextCtrl* m_editPages = nullptr;

 protected:
  void Load() override;
  void OnSelchangeName() override;

 private:
  std::vector<const IndexRecord*> m_comboRecords;
};

// Table permissions (column false) and column permissions (column true).
class CPermissionsPage : public CCatalogListPage {
 public:
  CPermissionsPage(wxWindow* parent, wxImageList* images, bool column);
  void Clear() override;
  // Re-reads the list for the radio buttons' choice, which is remembered.
  void OnAllUsers();
  wxRadioButton* m_radioAllUsers = nullptr;
  wxRadioButton* m_radioThisUser = nullptr;

 protected:
  void Load() override;

 private:
  const char* ProfileEntry() const { return m_bColumn ? "Col Perm All Users" : "Table Perm All Users"; }
  bool m_bColumn;
};

class CTablePermPage : public CPermissionsPage {
 public:
  CTablePermPage(wxWindow* parent, wxImageList* images) : CPermissionsPage(parent, images, false) {}
};

class CColumnPermPage : public CPermissionsPage {
 public:
  CColumnPermPage(wxWindow* parent, wxImageList* images) : CPermissionsPage(parent, images, true) {}
};
