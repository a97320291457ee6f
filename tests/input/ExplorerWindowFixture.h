#pragma once
// Query windows connected by the program's own connection code, for the explorer's input
// tests: the awkward objects of RiskyNames made on the live driver, "Use QI" on or off, the
// window's explorer with its Tables folder, and the waits and readers the tests share.
#include <sql.h>
#include <sqlext.h>

#include "live/OdbcLiveCases.h"
#include "live/RiskyNames.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <tuple>

#include "app/ui/MainFrame.h"
#include "common/StringHelpers.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "connection/ConnectSession.h"
#include "exec/QueryRunData.h"
#include "exec/ui/ExportDialogEx.h"
#include "exec/ui/QueryExecution.h"
#include "explorer/ExplorerMenu.h"
#include "explorer/ui/NumberOfRowsDlg.h"
#include "explorer/ui/SchemaView.h"
#include "platform/registry/Profile.h"
#include "querywin/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/ChildFrameExplorer.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ResultPanes.h"
#include "support/ConnectTestHost.h"
#include "support/MainFrameTest.h"
#include "support/ServerWaitActions.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"

namespace kvexplorer {

using namespace kvlive;
using kvtest::ChooseFromContextMenu;
using kvtest::ClickPoint;
using kvtest::Press;
using kvtest::TreeItemPoint;
using kvtest::WaitFor;

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Answers the export dialog as a user would: the path typed into its box, then a click on OK.
class AnswerExportDialog : public wxEventFilter {
 public:
  explicit AnswerExportDialog(std::string path) : m_path(std::move(path)) { wxEvtHandler::AddFilter(this); }
  ~AnswerExportDialog() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_INIT_DIALOG)
      if (auto* d = dynamic_cast<CExportDialogEx*>(event.GetEventObject()); d != nullptr && !m_shown) {
        m_shown = true;
        title = d->GetTitle().utf8_string();
        proposed = d->m_pathCtrl->GetValue().utf8_string();
        wxTheApp->CallAfter([this, d] {
          d->m_pathCtrl->SetValue(wxString::FromUTF8(m_path));
          d->m_publishExcelCtrl->SetValue(false);  // nothing opens a spreadsheet program here
          d->m_publishHtmlCtrl->SetValue(false);
          wxWindow* ok = d->FindWindow(wxID_OK);
          ASSERT_NE(ok, nullptr);
          kvtest::ClickWindow(ok);
        });
      }
    return Event_Skip;
  }
  std::string title, proposed;

 private:
  std::string m_path;
  bool m_shown = false;
};

class ExplorerWindowBase {
 protected:
  void Open(const DriverCase& d, bool quoted) {
    driver = d.name;
    connect = d.connect();
    KV_REQUIRE_SERVER(connect, d.name);
    ASSERT_TRUE(db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
    prefix = UniqueName(quoted ? "ewq" : "ewn");
    risky = std::make_unique<RiskyNames>(db, d, prefix);
    auto profile = std::make_shared<kv::MemoryProfile>();
    profile->WriteInt("Options\\New Connections", "Use QI", quoted ? 1 : 0);
    kv::SetAppProfile(profile);
    kv::SetProfileRegistryKey("Marlowen");
    kv::SetProfileName("Korvane (using ODBC) 6.1");
    InstallQueryWindowConnector();
    prompts = std::make_shared<kvtest::ScriptedPrompts>();
    SetConnectPrompts(prompts);
    kvtest::NoteAndDeclineBoxes(boxes);
    OpenWindow(quoted);
  }

  // The main frame and one query window connected by the program's connection code.
  void OpenWindow(bool quoted) {
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->SetSize(wxRect(0, 0, 1400, 1000));
    frame->Show();
    kvtest::PumpFor(50);
    frame->m_bNextConnectNoPrompt = true;
    IQueryWindow* w = frame->NewQueryWindow(wxString::FromUTF8(connect));
    kvtest::PumpFor(50);
    ASSERT_NE(w, nullptr) << ::testing::PrintToString(boxes);
    f = w->GetChildFrame();
    ASSERT_TRUE(f->IsConnected());
    // The menu bar changed with the first query window; without a window manager the toolkit
    // places the panes anew only on a real resize.
    frame->SetSize(wxRect(0, 0, 1400, 1001));
    kvtest::PumpFor(50);
    frame->SetSize(wxRect(0, 0, 1400, 1000));
    kvtest::PumpFor(50);
    v = GetObjectExplorer(*f);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(f->m_strQuotePrefix.empty(), !quoted && !f->m_bFileDatabase);
    tables = FolderItem(kKindTablesFolder);
    ASSERT_TRUE(tables.IsOk());
  }

  // Closes the query windows and the main frame (the program's end, less saving its state).
  void CloseWindow() {
    if (frame == nullptr) return;
    if (f != nullptr) WaitForRun();
    for (IQueryWindow* w : std::vector<IQueryWindow*>(frame->m_childFrames)) {
      w->GetChildFrame()->m_pDocument->View()->SetSavePoint();
      w->GetChildFrame()->RequestClose();
    }
    kvtest::PumpFor(20);
    frame->Destroy();
    kvtest::PumpFor(20);
    frame = nullptr;
    f = nullptr;
    v = nullptr;
  }

  void Close() {
    // SQLite answers at once: no call of its explorer waits long enough to show the wait window.
    if (driver == "SQLite") EXPECT_TRUE(waits.shown.empty()) << ::testing::PrintToString(waits.shown);
    SetNumberOfRowsAnswerer(nullptr);
    CloseWindow();
    SetQueryWindowConnector(nullptr);
    SetConnectPrompts(nullptr);
    CKVTaskDialog::SetTestAnswerer(nullptr);
    SetMessageBoxAnswerer([](const MessageBoxRequest& r) { return (r.style & wxYES_NO) ? wxYES : wxOK; });
    risky.reset();
    if (db.IsOpen()) SafeCloseDatabase(db);
  }

  bool WaitForRun() {
    return WaitFor([this] { return !f->RunData()->m_bExecuting.load() && !f->Execution()->IsSplitting(); }, 120000);
  }

  // A folder of the root by its kind (its text may carry " (filtered)").
  wxTreeItemId FolderItem(int kind) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = v->GetFirstChild(v->GetRootItem(), cookie); c.IsOk(); c = v->GetNextChild(v->GetRootItem(), cookie))
      if (UnsortedFolderKind(v->KindOf(c)) == kind) return c;
    return {};
  }

  // The table's node in the opened Tables folder.
  wxTreeItemId TableItem(const RiskyTable& t) {
    if (!v->IsExpanded(tables)) v->Expand(tables);
    WaitFor([this] { return !v->HasPendingInserts(); });
    return v->FindItemByLabel(tables, risky->Label(t));
  }

  // The rows of the window's result grid, "id|text" ordered by id.
  std::vector<std::string> GridRows() {
    std::vector<std::pair<long, std::string>> rows;
    CMSHFlexGrid* grid = f->Panes()->ActiveGrid();
    if (grid == nullptr) return {};
    for (long r = 1; r < grid->GetRowCount(); ++r) {
      std::string row;
      for (long c = 1; c < grid->GetColCount(); ++c) row += (c > 1 ? "|" : "") + grid->GetCellText(r, c).utf8_string();
      rows.emplace_back(std::atol(row.c_str()), row);
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> out;
    for (auto& r : rows) out.push_back(r.second);
    return out;
  }

  std::string Editor() const { return f->m_pQryView->GetText().utf8_string(); }
  std::string Messages() { return f->RunData()->MessagesCopy(); }

  CKVDatabase db;
  std::string driver, connect, prefix;
  std::unique_ptr<RiskyNames> risky;
  std::shared_ptr<kvtest::ScriptedPrompts> prompts;
  std::vector<std::string> boxes;
  kvtest::WaitWindowWatch waits;
  CMainFrame* frame = nullptr;
  CChildFrame* f = nullptr;
  CSchemaView* v = nullptr;
  wxTreeItemId tables;
};

}  // namespace kvexplorer
