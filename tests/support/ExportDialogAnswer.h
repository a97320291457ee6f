#pragma once
// Answers the Execute and Save As dialog the way a user does: picks the file type when told
// (1 delimited text, 2 HTML), types a file name into it and presses its OK button, inside the
// dialog's modal loop. Input tests only.
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <string>
#include <utility>

#include "exec/ui/ExportDialogEx.h"
#include "support/RealInput.h"

namespace kvtest {

class AnswerSaveAs : public wxEventFilter {
 public:
  explicit AnswerSaveAs(std::string name, int type = 0) : m_name(std::move(name)), m_type(type) {
    wxEvtHandler::AddFilter(this);
  }
  ~AnswerSaveAs() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_INIT_DIALOG)
      if (auto* d = dynamic_cast<CExportDialogEx*>(event.GetEventObject()))
        wxTheApp->CallAfter([this, d] {
          started = d->m_pathCtrl->GetValue().utf8_string();
          if (m_type > 0) {
            d->m_typeCtrl->SetSelection(m_type - 1);
            wxCommandEvent chosen(wxEVT_CHOICE, d->m_typeCtrl->GetId());
            chosen.SetEventObject(d->m_typeCtrl);
            chosen.SetInt(m_type - 1);
            d->m_typeCtrl->ProcessWindowEvent(chosen);
          }
          d->m_pathCtrl->SetValue(wxString::FromUTF8(m_name));
          if (wxWindow* ok = d->FindWindow(wxID_OK)) ClickWindow(ok);
        });
    return Event_Skip;
  }
  std::string started;  // what the dialog offered

 private:
  std::string m_name;
  int m_type;
};

}  // namespace kvtest
