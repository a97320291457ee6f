// Find and Find Next in the object explorer: the dialog, the search over the tree (nodes filled
// on the way, waiting events handled once a second, Stop in the progress window) and its
// reports.
#include "explorer/ui/SchemaView.h"

#include <wx/app.h>
#include <wx/utils.h>

#include "common/ui/MessageBox.h"
#include "explorer/ui/ExplorerFindDlg.h"

// The tree as the search walks it.
class SchemaFindTree : public IExplorerFindTree {
 public:
  explicit SchemaFindTree(CSchemaView& view) : v(view), m_canceled(view.m_nCanceledCalls) {}
  // A fill of the search was canceled: the search ends there.
  bool Canceled() const { return v.m_nCanceledCalls != m_canceled; }

  static wxTreeItemId Item(Node node) { return wxTreeItemId(const_cast<void*>(node)); }

  Node Root() override { return v.GetRootItem().GetID(); }
  std::vector<Node> Children(Node node) override {
    std::vector<Node> out;
    const wxTreeItemId item = Item(node);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = v.GetFirstChild(item, cookie); c.IsOk(); c = v.GetNextChild(item, cookie))
      out.push_back(c.GetID());
    return out;
  }
  std::string Label(Node node) override { return v.GetItemText(Item(node)).utf8_string(); }
  int Kind(Node node) override { return v.KindOf(Item(node)); }
  bool NeedsFill(Node node) override { return SchemaTreeModel::NeedsFill(v.NodeOf(Item(node))); }
  bool Fill(Node node) override { return v.FillForSearch(Item(node)); }
  bool Stopped() override {
    if (Canceled()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - v.m_lastPump > std::chrono::milliseconds(999)) {
      v.m_lastPump = now;
      // The progress window and its Stop stay alive while the search runs.
      wxTheApp->Yield(true);
    }
    return v.m_pSearchProgressDlg != nullptr && v.m_pSearchProgressDlg->m_bStop;
  }

 private:
  CSchemaView& v;
  int m_canceled;
};

bool CSchemaView::FillForSearch(const wxTreeItemId& item) {
  SchemaNode* node = NodeOf(item);
  if (node == nullptr) return false;
  const bool slices = m_bNoSlices;
  m_bNoSlices = true;
  const bool ok = ExpandItem(item, node->kind, true);
  m_bNoSlices = slices;
  return ok;
}

bool CSchemaView::CanFind() const {
  return m_pFrame != nullptr && !m_pFrame->IsExecuting() && GetCaret().IsOk() && GetSelectedCount() == 1;
}

bool CSchemaView::CanFindNext() const { return CanFind() && !SharedExplorerFindOptions().text.empty(); }

void CSchemaView::ResetFindState() {
  if (m_bFindStateReset) return;
  m_finder.Reset();
  if (m_pFrame != nullptr) m_pFrame->SetMainStatusText("");
  m_bFindStateReset = true;
}

void CSchemaView::OnFind() {
  if (!CanFind()) return;
  if (m_pFrame != nullptr) m_pFrame->SetMainStatusText("");
  m_bShowF3Hint = false;
  std::string prefill;
  const int kind = KindOf(GetCaret());
  // Objects, columns and parameters offer their name (folders, the root and placeholders not).
  if (m_pFrame != nullptr && m_pFrame->PopulateFindWhat() && kind >= kKindTable && kind <= kKindViewSortedDesc &&
      !IsFolderKind(kind) && kind != kKindNotCapable)
    prefill = FindTextFromLabel(GetItemText(GetCaret()).utf8_string());
  CEditDatabaseObjFindDlg dialog(wxGetTopLevelParent(this), prefill);
  const int answer = dialog.ShowModal();
  SetFocus();  // F3 goes on in the tree
  if (answer != wxID_OK) return;
  m_bShowF3Hint = true;
  SharedExplorerFindOptions() = dialog.m_options;
  ResetFindState();
  FindNext();
}

void CSchemaView::OnFindNext() {
  if (!CanFind()) return;
  if (SharedExplorerFindOptions().text.empty())
    OnFind();
  else
    FindNext();
}

void CSchemaView::FindNext() {
  const ExplorerFindOptions options = SharedExplorerFindOptions();
  if (m_pFrame != nullptr) m_pFrame->SetMainStatusText("");
  m_lastPump = std::chrono::steady_clock::now();
  m_bSearchRunning = true;
  m_bFindStateReset = false;
  Update();
  auto* progress = new CSearchProgressDlg(wxGetTopLevelParent(this));
  m_pSearchProgressDlg = progress;
  wxTheApp->Yield(true);
  try {
    SchemaFindTree tree(*this);
    bool fillFailed = false;
    IExplorerFindTree::Node failedNode = nullptr;
    const IExplorerFindTree::Node found = m_finder.Search(tree, GetCaret().GetID(), options, fillFailed, failedNode);
    const bool stopped = progress->m_bStop;
    if (tree.Canceled()) {
      // The user canceled a fill on the way: the search ends where it was, and says nothing.
      // The nodes it held may be gone with the tree's items; the next search starts afresh.
      m_finder.Reset();
    } else if (found != nullptr) {
      const wxTreeItemId item = SchemaFindTree::Item(found);
      SelectAlone(item);
      EnsureVisible(item);
      if (m_bShowF3Hint && m_pFrame != nullptr) {
        m_pFrame->SetMainStatusText("Press F3 to find the subsequent occurrence(s)");
        m_bShowF3Hint = false;
      }
    } else if (fillFailed) {
      // The node whose fill failed is where the search ended; its error was shown.
      SelectAlone(SchemaFindTree::Item(failedNode));
    } else if (!stopped) {
      m_pSearchProgressDlg = nullptr;
      progress->CloseAndDestroy();
      progress = nullptr;
      const bool info = m_pFrame == nullptr || m_pFrame->DisplayInfoMessages();
      const std::string report = std::string("Finished searching for: ") + (info ? "\n" : "") + "'" + options.text + "'";
      if (info) {
        KvMessageBox(wxString::FromUTF8(report), wxOK | wxICON_INFORMATION, this);
      } else {
        wxBell();
        if (m_pFrame != nullptr) m_pFrame->SetMainStatusText(report);
      }
    }
  } catch (...) {
    KvMessageBox("An unknown error has occurred.", wxOK | wxICON_STOP, this);
  }
  m_pSearchProgressDlg = nullptr;
  if (progress != nullptr) progress->CloseAndDestroy();
  m_bSearchRunning = false;
  // The progress window took the input while it was up; the tree has it again.
  SetFocus();
  Refresh();
}
