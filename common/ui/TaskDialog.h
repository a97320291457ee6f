#pragma once
// The task dialog window: main instruction, content with links, radio buttons, command links,
// verification box, expandable information, footer, progress bar and common buttons, built from
// the configuration of CKVTaskDialogModel.
#include <wx/dialog.h>

#include <functional>
#include <string>

#include "common/TaskDialogModel.h"

class TaskDialogWindow;

class CKVTaskDialog : public CKVTaskDialogModel {
 public:
  // Arguments in this order: content, main instruction, window title, common buttons, footer.
  using CKVTaskDialogModel::CKVTaskDialogModel;
  ~CKVTaskDialog() override;

  // Shows the dialog modally over `parent` (the active window when null) and answers the
  // pressed button's id; 0 when no dialog could be shown (callers treat it as Cancel).
  int DoModal(wxWindow* parent = nullptr);

  // Tests answer task dialogs in place of a user: while an answerer is set, DoModal builds and
  // shows the window without a modal loop, hands the dialog to the answerer (which acts through
  // the Click* operations below) and answers the button it pressed, or 0 when it pressed none.
  using Answerer = std::function<void(CKVTaskDialog& dialog)>;
  static void SetTestAnswerer(Answerer answerer);

  // The user's actions, while the dialog is shown. False when the control is missing or
  // disabled.
  bool ClickButton(int id);
  bool ClickRadioButton(int id);
  bool ClickVerification(bool checked);
  bool ClickExpando(bool expanded);
  bool ClickHyperlink(const std::string& url);
  // The window while the dialog is shown, else null.
  wxDialog* GetWindow() const;

 protected:
  // Opens the link through the program's link opener; a failure shows its text.
  void OpenLink(const std::string& url) override;

 private:
  friend class TaskDialogWindow;
  TaskDialogWindow* m_dialog = nullptr;
};
