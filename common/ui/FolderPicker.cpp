/*
 * Lets the user pick an existing folder and accepts it only when it lies inside the optional root.
 * Browse resolves the root first, asks the installed answerer or else a modal wxDirDialog, and
 * puts either answer through the same checks. The path member changes only on success, so a failed
 * or cancelled call leaves the previous choice.
 */
#include "common/ui/FolderPicker.h"

#include <wx/dirdlg.h>

#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {

std::mutex g_mutex;
FolderPickerAnswerer g_answerer;

// Compares whole path components, not characters: with root /data/a, /data/ab is refused because
// "ab" differs from "a". The root itself counts as inside.
bool IsInside(const fs::path& folder, const fs::path& root) {
  auto f = folder.lexically_normal();
  auto r = root.lexically_normal();
  auto fi = f.begin();
  for (auto ri = r.begin(); ri != r.end(); ++ri, ++fi) {
    if (ri->empty()) continue;  // a trailing "/" of the root
    if (fi == f.end() || *fi != *ri) return false;
  }
  return true;
}

}  // namespace

void SetFolderPickerAnswerer(FolderPickerAnswerer answerer) {
  std::lock_guard g(g_mutex);
  g_answerer = std::move(answerer);
}

CFolderPicker::CFolderPicker(wxWindow* owner) : m_pOwner(owner) {}

bool CFolderPicker::Browse() {
  std::error_code ec;
  fs::path root;
  if (!m_strRoot.empty()) {
    root = fs::weakly_canonical(m_strRoot, ec);
    if (ec || !fs::is_directory(root, ec)) return false;
  }
  FolderPickerRequest request{m_strTitle.empty() ? std::string("Open") : m_strTitle, root.string(),
                              m_strInitialFolder};
  FolderPickerAnswerer answerer;
  {
    std::lock_guard g(g_mutex);
    // Copied so that the lock is released before the call; an answerer that installs another one
    // would otherwise deadlock.
    answerer = g_answerer;
  }
  std::optional<std::string> chosen;
  if (answerer) {
    chosen = answerer(request);
  } else {
    std::string start = !m_strInitialFolder.empty() ? m_strInitialFolder : root.string();
    wxDirDialog dlg(m_pOwner, wxString::FromUTF8(request.title), wxString::FromUTF8(start),
                    wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dlg.ShowModal() == wxID_OK) chosen = std::string(dlg.GetPath().utf8_str());
  }
  if (!chosen || chosen->empty()) return false;
  // Links and ".." are resolved as for the root, since IsInside only compares names.
  fs::path folder = fs::weakly_canonical(*chosen, ec);
  if (ec || !fs::is_directory(folder, ec)) return false;
  if (!root.empty() && !IsInside(folder, root)) return false;
  m_strPath = folder.string();
  m_nImage = 0;
  return true;
}
