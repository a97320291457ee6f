#pragma once
// File dialogs of the query window and the main frame go through here, so that tests can
// answer them and no test ever waits on a window. Message boxes go through KvMessageBox.
#include <wx/string.h>

#include <functional>

class wxWindow;

namespace kvui {

struct FileRequest {
  bool save = false;
  wxString title;
  wxString folder;
  wxString fileName;
  wxString wildcard;
  wxString defaultExtension;  // without the dot
};

// The chosen full path; empty when the user cancelled.
wxString AskFilePath(const FileRequest& request, wxWindow* parent = nullptr);

// Tests answer in place of the user (empty functions restore the real windows).
using FileAnswerer = std::function<wxString(const FileRequest& request)>;
void SetFileAnswerer(FileAnswerer answerer);

}  // namespace kvui
