#include "querywin/ui/Prompts.h"

#include <wx/filedlg.h>

namespace kvui {
namespace {
FileAnswerer g_fileAnswerer;
}  // namespace

wxString AskFilePath(const FileRequest& r, wxWindow* parent) {
  if (g_fileAnswerer) return g_fileAnswerer(r);
  long style = r.save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  wxFileDialog dlg(parent, r.title, r.folder, r.fileName, r.wildcard, style);
  if (dlg.ShowModal() != wxID_OK) return {};
  wxString path = dlg.GetPath();
  // A name typed without an extension gets the default one, as the filter suggests.
  if (r.save && !r.defaultExtension.empty() && dlg.GetFilterIndex() == 0 &&
      path.AfterLast('/').Find('.') == wxNOT_FOUND)
    path += "." + r.defaultExtension;
  return path;
}

void SetFileAnswerer(FileAnswerer answerer) { g_fileAnswerer = std::move(answerer); }

}  // namespace kvui
