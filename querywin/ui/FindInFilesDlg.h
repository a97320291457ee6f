#pragma once
// The "Find in Files" dialog: what to find, in which files and folders, and how. OK checks
// the three texts and that every folder can be entered, keeps the histories and options, and
// leaves the search's options in m_options.
#include <wx/dialog.h>

#include <string>

#include "querywin/FindInFiles.h"

class wxCheckBox;
class wxComboBox;

class CFindInFilesDlg : public wxDialog {
 public:
  // `initialFindWhat`: the text the window proposes (its editor's selection); empty for none.
  CFindInFilesDlg(wxWindow* parent, const std::string& initialFindWhat);

  kv::fif::Options m_options;

  wxComboBox* m_cbFindWhat = nullptr;
  wxComboBox* m_cbFileTypes = nullptr;
  wxComboBox* m_cbLookIn = nullptr;
  wxCheckBox* m_matchCase = nullptr;
  wxCheckBox* m_wholeWord = nullptr;
  wxCheckBox* m_subfolders = nullptr;
  wxCheckBox* m_fileNamesOnly = nullptr;
  wxCheckBox* m_skipBinary = nullptr;

  void OnBrowse();
  // Validates; true (and the settings saved) when the search can start.
  bool OnOK();

 private:
  void Refuse(const wxString& text, wxComboBox* field);
};
