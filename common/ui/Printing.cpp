#include "common/ui/Printing.h"

#include <dlfcn.h>

#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/utils.h>

#include "common/ui/MessageBox.h"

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

namespace {

constexpr const char* kInstallPrinterText =
    "Before you can print, you need to install a printer.\nTo do this, add a printer in the desktop's "
    "printer settings.";

// The toolkit's own list of printers, the one its print dialog shows (the printers of the
// print system and the virtual "Print to File"), asked for the default one. The toolkit's
// printing calls are looked up in the running program, which has the toolkit loaded; where
// they are missing the check cannot be made and a printer is assumed.
bool DefaultPrinterExists() {
  using PrinterFn = int (*)(void* printer, void* data);
  using EnumerateFn = void (*)(PrinterFn func, void* data, void (*destroy)(void*), int wait);
  using IsDefaultFn = int (*)(void* printer);
  static const auto enumerate = reinterpret_cast<EnumerateFn>(dlsym(RTLD_DEFAULT, "gtk_enumerate_printers"));
  static const auto isDefault = reinterpret_cast<IsDefaultFn>(dlsym(RTLD_DEFAULT, "gtk_printer_is_default"));
  if (!enumerate || !isDefault) return true;
  struct Search {
    IsDefaultFn isDefault;
    bool found = false;
  } search{isDefault};
  // Waits until every print system has listed its printers; answering true stops the listing.
  enumerate(
      [](void* printer, void* data) -> int {
        auto* s = static_cast<Search*>(data);
        s->found = s->isDefault(printer) != 0;
        return s->found ? 1 : 0;
      },
      &search, nullptr, 1);
  return search.found;
}

}  // namespace

bool CheckPrinterInstalled(wxWindow* parent) {
  bool installed = false;
  {
    wxBusyCursor wait;
    installed = DefaultPrinterExists();
  }
  if (!installed) KvMessageBox(kInstallPrinterText, wxOK | wxICON_INFORMATION, parent);
  return installed;
}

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
  } else if (prompt || CheckPrinterInstalled(parent)) {
    wxPrinter printer(&data);
    if (dialogData) *dialogData = &printer.GetPrintDialogData();
    printed = printer.Print(parent, printout, prompt);
    if (printed) SharedPageSetupData().SetPrintData(printer.GetPrintDialogData().GetPrintData());
  }
  if (dialogData) *dialogData = nullptr;
  return printed;
}
