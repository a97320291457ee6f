#pragma once
// The questions a query window asks before it ends a transaction or gives up its connection,
// and the catalog combo shown from the database context's model. Every box goes through the
// program's message box and task dialog, which tests answer.
#include <sql.h>
#include <sqlext.h>

#include "connection/DatabaseContext.h"
#include "connection/Transactions.h"

class wxWindow;
class CImageComboBoxEx;
class IQueryWindowShell;

namespace kvui {

// "Do you want to commit pending transactions ...": Yes, No and Cancel.
CommitAnswer AskCommitPending(wxWindow* parent);

// Before a change of the connection's attributes closes it, while the main frame's "Display
// Disconnect Prompt" setting is on: a task dialog with Yes, No and Cancel and the box "&Do not
// show this message again". Yes or No with the box ticked switches the setting off and stores
// it. True for Yes (and always while the setting is off).
bool ConfirmDisconnectForChange(IQueryWindowShell* shell, wxWindow* owner);

// Before a database switch by reconnecting, while the setting is on: a Yes/No box. True for
// Yes (and always while the setting is off).
bool ConfirmDisconnectForSwitch(IQueryWindowShell* shell, wxWindow* parent);

// Shows the model in the combo: its items in order, its selection (none: no current item),
// enabled as the model says; the dropped width fitted to the items.
void ShowCatalogModel(CImageComboBoxEx& combo, const CatalogComboModel& model);

}  // namespace kvui
