/*
 * The dialog's controls are filled from the stored settings, kept consistent while the user
 * changes type or qualifier, and turned into the public result members when OK is pressed.
 * OnTypeChange and OnSelChangeQualifier decide which boxes are enabled, and AcceptChoices relies
 * on those states: a disabled publish box counts as not chosen and leaves its stored setting
 * alone. Settings are written once, after the checks have passed, so a refused OK changes nothing
 * on disk. The browse step can be swapped through a process-wide function guarded by a mutex.
 */
#include "exec/ui/ExportDialogEx.h"

#include <sys/stat.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <mutex>

#include "common/ui/MessageBox.h"
#include "exec/ExcelPublisher.h"
#include "exec/ExportDialogRules.h"

namespace {

std::mutex g_chooserLock;
CExportDialogEx::FileChooser g_chooser;

bool DefaultChooser(wxWindow* parent, const std::string& start, int type, std::string& chosen) {
  const wxString filter = "Export Files (*.csv;*.txt)|*.csv;*.txt|HTML Files (*.htm;*.html)|*.htm;*.html";
  wxFileDialog dialog(parent, "Save As", wxEmptyString, wxString::FromUTF8(start), filter,
                      wxFD_SAVE);
  // Filter indexes count from 0 and types from 1, so type 2 selects the second filter.
  dialog.SetFilterIndex(type == 2 ? 1 : 0);
  // On cancel `chosen` is left untouched, and OnBrowse then keeps the path that was typed.
  if (dialog.ShowModal() != wxID_OK) return false;
  chosen = dialog.GetPath().utf8_string();
  return true;
}

bool FileExists(const std::string& path) {
  // Whatever stat can find counts as existing, a folder as well as a file.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

void CExportDialogEx::SetFileChooser(FileChooser chooser) {
  std::lock_guard<std::mutex> lock(g_chooserLock);
  g_chooser = std::move(chooser);
}

CExportDialogEx::CExportDialogEx(wxWindow* parent, const std::string& defaultFileName, int type,
                                 const std::string& initialDir)
    : wxDialog(parent, wxID_ANY, "Save As", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  // A type other than 2 becomes 1, so the selection made from it further down is 0 or 1.
  m_nType = type == 2 ? 2 : 1;
  const ExportDialogSettings settings = ReadExportDialogSettings();
  m_strFolder = ExportDialogFolder(initialDir);
  const std::string start = ResolveExportPath(defaultFileName, m_strFolder);

  auto* grid = new wxFlexGridSizer(2, 6, 8);
  grid->AddGrowableCol(1);
  auto label = [&](const char* text) {
    grid->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL);
  };

  label("File &name:");
  auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
  m_pathCtrl = new wxTextCtrl(this, wxID_ANY, wxString::FromUTF8(start));
  m_browse = new wxButton(this, wxID_ANY, "&Browse...");
  pathRow->Add(m_pathCtrl, 1, wxEXPAND | wxRIGHT, 6);
  pathRow->Add(m_browse, 0);
  grid->Add(pathRow, 1, wxEXPAND);

  label("Save as &type:");
  m_typeCtrl = new wxChoice(this, wxID_ANY);
  m_typeCtrl->Append("Export Files (*.csv;*.txt)");
  m_typeCtrl->Append("HTML Files (*.htm;*.html)");
  m_typeCtrl->SetSelection(m_nType - 1);
  grid->Add(m_typeCtrl, 1, wxEXPAND);

  label("&Qualifier:");
  m_qualifierCtrl = new wxChoice(this, wxID_ANY);
  for (const std::string& name : kQualifierNames) m_qualifierCtrl->Append(wxString::FromUTF8(name));
  // A stored index outside 0 to 3 falls back to the first qualifier, since the setting may hold a
  // number the list does not have.
  m_qualifierCtrl->SetSelection(settings.qualifier >= 0 && settings.qualifier <= 3 ? settings.qualifier : 0);
  grid->Add(m_qualifierCtrl, 1, wxEXPAND);

  label("Delimite&r:");
  m_delimiterCtrl = new wxComboBox(this, wxID_ANY);
  for (const std::string& entry : ParseDelimiterList(settings.delimiterList))
    m_delimiterCtrl->Append(wxString::FromUTF8(entry));
  m_strDelimiter = settings.delimiter;
  // With "<None>" no entry is selected. Another delimiter is looked up in the list, and one that
  // is not there gives way to the first entry; an empty list leaves the box without a selection.
  if (!EqualsNoCaseAscii(m_strDelimiter, "<None>")) {
    int found = m_delimiterCtrl->FindString(wxString::FromUTF8(m_strDelimiter));
    if (found == wxNOT_FOUND && m_delimiterCtrl->GetCount() > 0) found = 0;
    if (found != wxNOT_FOUND) m_delimiterCtrl->SetSelection(found);
  }
  grid->Add(m_delimiterCtrl, 1, wxEXPAND);

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 0, wxEXPAND | wxALL, 10);
  m_columnNamesCtrl = new wxCheckBox(this, wxID_ANY, "&First row contains field names");
  m_publishExcelCtrl =
      new wxCheckBox(this, wxID_ANY, "&Publish a copy of the resulting CSV data as an Excel file");
  m_publishHtmlCtrl = new wxCheckBox(this, wxID_ANY, "Pu&blish after saving");
  m_columnNamesCtrl->SetValue(settings.columnNames);
  m_publishExcelCtrl->SetValue(settings.exportToExcel);
  m_publishHtmlCtrl->SetValue(settings.openHtml);
  for (wxCheckBox* box : {m_columnNamesCtrl, m_publishExcelCtrl, m_publishHtmlCtrl})
    top->Add(box, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
  top->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(top);
  // The fitted size is the minimum; the width is then raised to at least 560 so that long paths
  // have room, and the height is kept.
  SetSize(wxSize(std::max(GetSize().x, 560), GetSize().y));

  m_browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
  m_typeCtrl->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnTypeChange(); });
  m_qualifierCtrl->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelChangeQualifier(); });
  // This handler does not skip the event, so the standard OK handling of wxDialog does not run and
  // the dialog stays open when AcceptChoices refuses.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
  // Run once by hand, because SetSelection sends no event and the enabled states would otherwise
  // not match the initial type.
  OnTypeChange();
}

bool CExportDialogEx::EqualsNoCaseAscii(const std::string& a, const char* b) {
  return wxString::FromUTF8(a).IsSameAs(b, false);
}

void CExportDialogEx::EnableDelimitedTextControls(bool enable) {
  m_qualifierCtrl->Enable(enable);
  m_delimiterCtrl->Enable(enable);
  m_columnNamesCtrl->Enable(enable);
  m_publishHtmlCtrl->Enable(enable);
  m_publishExcelCtrl->Enable(enable && m_bExcelAvailable);
}

void CExportDialogEx::OnTypeChange() {
  // The list counts from 0: the first entry gives type 1. No selection is -1 and gives 0, which
  // ends in the last branch with the controls disabled.
  m_nType = m_typeCtrl->GetSelection() + 1;
  // Everything is enabled first and then narrowed by type, so controls switched off by the
  // previous type come back. For type 1 the qualifier has the last word on the workbook box.
  EnableDelimitedTextControls(true);
  if (m_nType == 1) {
    OnSelChangeQualifier();
    m_publishHtmlCtrl->Enable(false);
  } else if (m_nType == 2) {
    m_qualifierCtrl->Enable(false);
    m_delimiterCtrl->Enable(false);
    m_columnNamesCtrl->Enable(false);
    m_publishExcelCtrl->Enable(false);
  } else {
    EnableDelimitedTextControls(false);
    m_publishExcelCtrl->Enable(false);
  }
}

void CExportDialogEx::OnSelChangeQualifier() {
  // The workbook box needs three things at once: a qualifier other than the one at index 2,
  // workbooks being available, and type 1.
  m_publishExcelCtrl->Enable(m_qualifierCtrl->GetSelection() != 2 && m_bExcelAvailable &&
                             m_nType == 1);
}

void CExportDialogEx::OnBrowse() {
  // The chooser is copied under the lock and called after its release. A modal dialog can stay
  // open for long, and SetFileChooser would wait for all that time.
  FileChooser chooser;
  {
    std::lock_guard<std::mutex> lock(g_chooserLock);
    chooser = g_chooser;
  }
  std::string chosen;
  const std::string start = ResolveExportPath(m_pathCtrl->GetValue().utf8_string(), m_strFolder);
  const bool ok = chooser ? chooser(this, start, m_nType, chosen) : DefaultChooser(this, start, m_nType, chosen);
  if (ok) m_pathCtrl->SetValue(wxString::FromUTF8(chosen));
}

bool CExportDialogEx::AcceptChoices() {
  // An earlier refused OK may have set these, and the branches below set just those that belong to
  // the chosen type.
  m_bColumnNames = m_bPublishExcel = m_bPublishHtml = false;
  m_nType = m_typeCtrl->GetSelection() + 1;
  // A bare name is saved in the dialog's folder, never in the process's working folder.
  m_strPath = ResolveExportPath(GetChosenPath(m_pathCtrl->GetValue().Trim().Trim(false).utf8_string(), m_nType),
                                m_strFolder);
  // The part after the last '/', or the whole path when there is none. "/home/x/.csv" gives
  // ".csv", an extension without a name, and is refused like an empty name.
  std::string name = m_strPath.substr(m_strPath.rfind('/') == std::string::npos ? 0 : m_strPath.rfind('/') + 1);
  if (name.empty() || name == ".csv" || name == ".htm") {
    KvMessageBox("Enter the name of the file to save to.", wxOK | wxICON_INFORMATION, this);
    m_pathCtrl->SetFocus();
    return false;
  }

  // The workbook is asked about only when this run would write it, so an old workbook beside a
  // plain text export raises no question.
  const bool excel = m_nType == 1 && m_publishExcelCtrl->IsEnabled() && m_publishExcelCtrl->GetValue();
  const std::string question =
      ExistingFilesQuestion(m_strPath, excel ? WorkbookPathFor(m_strPath) : std::string(), FileExists);
  // An empty question means there is nothing to ask. An answer other than Yes returns before any
  // setting is stored.
  if (!question.empty() && KvMessageBox(wxString::FromUTF8(question), wxYES_NO, this) != wxYES)
    return false;

  // Read afresh and then changed field by field, so an HTML export keeps the stored qualifier,
  // delimiter and column-name choices.
  ExportDialogSettings settings = ReadExportDialogSettings();
  if (m_nType == 1) {
    const int q = m_qualifierCtrl->GetSelection();
    m_strQualifier = QualifierForIndex(q);
    m_strDelimiter = m_delimiterCtrl->GetValue().utf8_string();
    const std::string problem = CheckDelimiter(m_strDelimiter);
    if (!problem.empty()) {
      KvMessageBox(wxString::FromUTF8(problem), wxOK | wxICON_INFORMATION, this);
      m_delimiterCtrl->SetFocus();
      return false;
    }
    settings.qualifier = q;
    settings.delimiter = m_strDelimiter;
    std::vector<std::string> entries;
    for (unsigned i = 0; i < m_delimiterCtrl->GetCount(); ++i)
      entries.push_back(m_delimiterCtrl->GetString(i).utf8_string());
    settings.delimiterList = UpdateDelimiterList(m_strDelimiter, entries);
    m_bColumnNames = m_columnNamesCtrl->GetValue();
    settings.columnNames = m_bColumnNames;
    // A box disabled by the qualifier says nothing about the user's wish, so the stored choice
    // survives until the box can be used again.
    if (m_publishExcelCtrl->IsEnabled()) {
      m_bPublishExcel = m_publishExcelCtrl->GetValue();
      settings.exportToExcel = m_bPublishExcel;
    }
  } else if (m_nType == 2 && m_publishHtmlCtrl->IsEnabled()) {
    m_bPublishHtml = m_publishHtmlCtrl->GetValue();
    settings.openHtml = m_bPublishHtml;
  }
  // The folder is taken from the resolved path, so a bare name stores the dialog's folder.
  settings.initialDir = FolderOfPath(m_strPath);
  WriteExportDialogSettings(settings);
  return true;
}

void CExportDialogEx::OnOk() {
  if (AcceptChoices()) EndModal(wxID_OK);
}
