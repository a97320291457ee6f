#include "common/ui/Printing.h"

#include <wx/print.h>
#include <wx/printdlg.h>

namespace {
PrintSetupAnswerer g_answerer = nullptr;
PrintJobAnswerer g_jobAnswerer;
}  // namespace

wxPageSetupDialogData& SharedPageSetupData() {
  static wxPageSetupDialogData data = [] {
    wxPageSetupDialogData d;
    // Each pane prints with margins of its own; the setup chooses paper, orientation and printer.
    d.EnableMargins(false);
    return d;
  }();
  return data;
}

void SetPrintSetupAnswerer(PrintSetupAnswerer answerer) { g_answerer = answerer; }

bool ShowPrintSetup(wxWindow* parent) {
  wxPageSetupDialogData& data = SharedPageSetupData();
  if (g_answerer) return g_answerer(data);
  wxPageSetupDialog dialog(parent, &data);
  if (dialog.ShowModal() != wxID_OK) return false;
  data = dialog.GetPageSetupDialogData();
  return true;
}


void SetPrintJobAnswerer(PrintJobAnswerer answerer) { g_jobAnswerer = std::move(answerer); }

bool RunPrintJob(wxWindow* parent, wxPrintout* printout, bool prompt, const wxPrintDialogData** dialogData,
                 bool offerSelection) {
  wxPrintDialogData data(SharedPageSetupData().GetPrintData());
  if (offerSelection) {
    data.EnableSelection(true);
    data.SetSelection(true);
  }
  bool printed = false;
  if (g_jobAnswerer) {
    if (dialogData) *dialogData = &data;
    printed = g_jobAnswerer(*printout, prompt, data);
  } else {
    wxPrinter printer(&data);
    if (dialogData) *dialogData = &printer.GetPrintDialogData();
    printed = printer.Print(parent, printout, prompt);
    if (printed) SharedPageSetupData().SetPrintData(printer.GetPrintDialogData().GetPrintData());
  }
  if (dialogData) *dialogData = nullptr;
  return printed;
}
