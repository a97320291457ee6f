/*
 * Puts a query window's questions on screen, turns the button codes into the caller's answer, and
 * fills the catalog combo from its model. Both disconnect questions look at the shell's prompt
 * setting first; without a shell the question is put.
 */
#include "querywin/ui/ConnectionQuestions.h"

#include <wx/window.h>

#include "common/TaskDialogModel.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "platform/registry/Profile.h"
#include "querywin/ui/CatalogComboBox.h"
#include "querywin/ui/QueryWindowShell.h"

namespace kvui {

CommitAnswer AskCommitPending(wxWindow* parent) {
  switch (KvMessageBox(wxString::FromUTF8(kCommitPendingQuestion), wxYES_NO | wxCANCEL | wxICON_QUESTION, parent)) {
    case wxYES:
      return CommitAnswer::Yes;
    case wxNO:
      return CommitAnswer::No;
    // Any other way out of the box counts as Cancel, so nothing is committed or rolled back by
    // accident.
    default:
      return CommitAnswer::Cancel;
  }
}

bool ConfirmDisconnectForChange(IQueryWindowShell* shell, wxWindow* owner) {
  if (shell && !shell->DisplayDisconnectPrompt()) return true;
  CKVTaskDialog dialog(kDisconnectQuestion, "", kProgramCaption,
                       TDCBF_YES_BUTTON | TDCBF_NO_BUTTON | TDCBF_CANCEL_BUTTON);
  dialog.SetMainIcon(TD_INFORMATION_ICON);
  dialog.SetVerificationText("&Do not show this message again");
  dialog.SetDialogWidth(273);
  const int answer = dialog.DoModal(owner);
  // Cancel leaves the setting alone even with the box ticked. The shell's copy takes effect at
  // once, the profile value for later reads.
  if ((answer == TDID_YES || answer == TDID_NO) && dialog.GetVerificationChecked()) {
    if (shell) shell->SetDisplayDisconnectPrompt(false);
    kv::WriteProfileInt("Options\\Environment\\Connections", "Display Disconnect Prompt", 0);
  }
  return answer == TDID_YES;
}

bool ConfirmDisconnectForSwitch(IQueryWindowShell* shell, wxWindow* parent) {
  if (shell && !shell->DisplayDisconnectPrompt()) return true;
  return KvMessageBox(wxString::FromUTF8(kDisconnectQuestion), wxYES_NO, parent) == wxYES;
}

void ShowCatalogModel(CImageComboBoxEx& combo, const CatalogComboModel& model) {
  combo.Freeze();
  combo.Clear();
  for (size_t i = 0; i < model.items.size(); ++i) {
    // The text must match and the item must be last to get image 3; an earlier item with the same
    // text gets image 2 like the databases.
    const bool refresh = i + 1 == model.items.size() && model.items[i] == kRefreshCatalogItem;
    combo.InsertItem(wxString::FromUTF8(model.items[i]), refresh ? 3 : 2, -1, 0);
  }
  // A selection of -1, or one past the items, shows the blank item instead.
  if (model.selected >= 0 && model.selected < int(combo.GetCount()))
    combo.SetSelection(model.selected);
  else
    combo.InsertAndRemoveBlankItem();
  combo.Thaw();
  if (model.enabled) combo.AdjustDroppedWidth();
  combo.Enable(model.enabled);
}

}  // namespace kvui
