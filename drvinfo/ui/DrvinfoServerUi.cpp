#include <sql.h>
#include <sqlext.h>

#include "drvinfo/ui/DrvinfoServerUi.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include "connection/KVDatabase.h"
#include "common/ui/MessageBox.h"
#include "common/ui/ServerWaitWindow.h"
#include "connection/ui/ConnectDialogs.h"
#include "drvinfo/DrvinfoServer.h"
#include "drvinfo/ui/DriverInfoSheet.h"

namespace {

class CDrvinfoWindows : public IDrvinfoWindows {
 public:
  struct BusyScope : Scope {
    wxBusyCursor cursor;
  };
  bool CanShow() const override { return wxTheApp != nullptr && wxTheApp->IsGUI() && wxIsMainThread(); }
  std::unique_ptr<Scope> Wait() override { return std::make_unique<BusyScope>(); }
  void RunSheet(CKVDatabase& db, const std::string& initialCatalog, bool cursorLib, const std::string& link,
                const DrvinfoExplorerLook& look) override {
    DriverInfoSheetOptions options;
    options.initialCatalog = initialCatalog;
    options.cursorLib = cursorLib;
    options.scalarFunctionsLink = link;
    options.vistaOrLater = look.vistaOrLater;
    options.explorerTheme = look.theme;
    ShowDriverInfoSheet(nullptr, db, options);
  }
  void ShowConnectCanceled(const std::string& text) override {
    // The program's own words and look for a canceled connect, in a box the toolkit draws: a
    // window of the program's like the sheet, which the program's window list holds.
    wxWindow* parent = wxTheApp->GetTopWindow();
    wxGenericMessageDialog box(parent != nullptr && parent->IsShown() ? parent : nullptr, wxString::FromUTF8(text),
                               kProgramCaption, wxOK | wxICON_INFORMATION | wxCENTRE);
    box.ShowModal();
  }
};

}  // namespace

void InstallDrvinfoWindows() {
  // Loaded where there is no application (a tool, a test without a display), the component
  // shows nothing: a call that would need a window fails instead.
  if (wxTheApp == nullptr || !wxTheApp->IsGUI()) return;
  SetDrvinfoWindows(std::make_shared<CDrvinfoWindows>());
  InstallConnectDialogs();
  // The component's own connect waits on the server as the program's do: painting, with Cancel.
  InstallServerWaitWindow();
}
