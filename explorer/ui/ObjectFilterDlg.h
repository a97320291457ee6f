#pragma once
// "Object Explorer Filter Settings": the name and the schema filter of one folder of the
// explorer, each an operator, strings separated by ";" (with a history), match case and match
// whole word. OK stores both filters for the folder and the connection.
#include <wx/dialog.h>

#include <string>

#include "explorer/ObjectFilters.h"

class wxCheckBox;
class wxChoice;
class wxComboBox;

class CObjectFilterSettingsDlg : public wxDialog {
 public:
  // folderText: the folder's node text (the caption names it); nameValue and schemaValue: the
  // stored values of its two filters.
  CObjectFilterSettingsDlg(wxWindow* parent, const std::string& folderText, const std::string& nameValue,
                           const std::string& schemaValue);

  // Read after OK.
  FilterSetting m_name, m_schema;

  void OnResetAll();
  // The whole-word box of a half is enabled unless its operator is Equals.
  void OnOperatorChange();
  bool AcceptChoices();

  wxChoice* m_cboNameOperator = nullptr;
  wxChoice* m_cboSchemaOperator = nullptr;
  wxComboBox* m_cboNameStrings = nullptr;
  wxComboBox* m_cboSchemaStrings = nullptr;
  wxCheckBox* m_chkNameCase = nullptr;
  wxCheckBox* m_chkNameWord = nullptr;
  wxCheckBox* m_chkSchemaCase = nullptr;
  wxCheckBox* m_chkSchemaWord = nullptr;

 private:
  void LoadFilterControls(const FilterSetting& s, wxChoice* op, wxComboBox* strings, wxCheckBox* matchCase,
                          wxCheckBox* wholeWord);
};
