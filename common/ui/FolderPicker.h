#pragma once
// The folder chooser: a dialog that picks an existing folder, optionally inside a root.
#include <functional>
#include <optional>
#include <string>

class wxWindow;

struct FolderPickerRequest {
  std::string title;          // "Open" when the picker has none
  std::string root;           // empty: anywhere
  std::string initialFolder;  // empty: none
};

// Tests answer the dialog: the chosen folder, or nullopt for Cancel.
using FolderPickerAnswerer = std::function<std::optional<std::string>(const FolderPickerRequest&)>;
void SetFolderPickerAnswerer(FolderPickerAnswerer answerer);

class CFolderPicker {
 public:
  explicit CFolderPicker(wxWindow* owner);

  // True when the user chose a folder (inside the root, when there is one); its full
  // path is then in m_strPath. A root that is not an existing folder fails without
  // showing anything.
  bool Browse();

  std::string m_strPath;
  std::string m_strRoot;
  std::string m_strInitialFolder;
  std::string m_strTitle;
  int m_nImage = -1;
  wxWindow* m_pOwner = nullptr;
};
