#pragma once
// Printing shared by every pane that prints: the page setup of the session (paper,
// orientation and printer, as File > Print Setup... leaves them). The print dialog always
// offers printing to a file, so a machine without printers still prints through it and
// previews; printing without the dialog needs the desktop's default printer, and without one
// the user is told to install a printer.
#include <wx/cmndata.h>

#include <functional>

class wxPrintout;
class wxWindow;

// The session's page setup; every print job and preview starts from its print data, and a
// print dialog's choices are kept back into it.
wxPageSetupDialogData& SharedPageSetupData();

// The page-setup dialog over the session's data; true when the user chose OK.
bool ShowPrintSetup(wxWindow* parent);

// Tests answer the page-setup dialog: the function gets the data and answers whether it was
// confirmed.
using PrintSetupAnswerer = bool (*)(wxPageSetupDialogData& data);
void SetPrintSetupAnswerer(PrintSetupAnswerer answerer);

// True when the desktop has a default printer. Without one it shows "Before you can print, you
// need to install a printer..." in an information box and answers false.
bool CheckPrinterInstalled(wxWindow* parent);

// Prints `printout` (with the print dialog when `prompt`), starting from the session's page
// setup and keeping the printer and paper chosen in the dialog. Without the dialog the job goes
// to the default printer, and only after CheckPrinterInstalled. `dialogData`, when given, is
// pointed at the job's dialog data while it runs (a printout reads the "Selection" choice
// there). True when the job was printed; false when cancelled or failed.
bool RunPrintJob(wxWindow* parent, wxPrintout* printout, bool prompt,
                 const wxPrintDialogData** dialogData = nullptr, bool offerSelection = false);

// Tests answer print jobs instead of a printer: the answerer gets the printout, whether the
// dialog would have been shown, and the job's dialog data (which it may change as a user
// would), and answers whether the job went ahead. It stands for the printer too: no printer
// check is made while it is set.
using PrintJobAnswerer = std::function<bool(wxPrintout& printout, bool prompt, wxPrintDialogData& data)>;
void SetPrintJobAnswerer(PrintJobAnswerer answerer);
