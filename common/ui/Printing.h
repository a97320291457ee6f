#pragma once
// Printing shared by every pane that prints: the page setup of the session (paper,
// orientation and printer, as File > Print Setup... leaves them). Printing to a file is always
// offered on this platform, so a machine without printers still prints and previews; there is
// no "install a printer first" case.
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

// Prints `printout` (with the print dialog when `prompt`), starting from the session's page
// setup and keeping the printer and paper chosen in the dialog. `dialogData`, when given, is
// pointed at the job's dialog data while it runs (a printout reads the "Selection" choice
// there). True when the job was printed; false when cancelled or failed.
bool RunPrintJob(wxWindow* parent, wxPrintout* printout, bool prompt,
                 const wxPrintDialogData** dialogData = nullptr, bool offerSelection = false);

// Tests answer print jobs instead of a printer: the answerer gets the printout, whether the
// dialog would have been shown, and the job's dialog data (which it may change as a user
// would), and answers whether the job went ahead.
using PrintJobAnswerer = std::function<bool(wxPrintout& printout, bool prompt, wxPrintDialogData& data)>;
void SetPrintJobAnswerer(PrintJobAnswerer answerer);
