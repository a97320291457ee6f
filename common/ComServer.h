#pragma once
// The component helpers of the program: whether a ProgID is registered, self-registration
// of a component that lies in the program's folder, and the calling thread's component error
// information (which ThrowComError attaches). FreeUnusedComLibraries is in FileHelpers.h.
#include <optional>
#include <string>

#include "common/ErrorText.h"

// True when the text names a registered class: a class id in braces ("{...}") that is well
// formed, or a ProgID registered in the classes store.
bool IsProgIdRegistered(const std::string& text);

// Makes sure the component is registered: true at once when the ProgID is, with a server
// file in the program's folder; otherwise runs
// DllRegisterServer of `serverFileName` in the program's folder (never anywhere else) and
// returns whether it reported success. False when the file is missing, cannot be loaded or
// has no such export; `whyNot` (when given) then receives the reason as the user may read it:
// the component's own description of its failure (a settings store that cannot be written, and
// why) when it gave one, else the text of its result code or of the missing file.
bool RegisterComServer(const std::string& progId, const std::string& serverFileName,
                       std::string* whyNot = nullptr);

// Takes the calling thread's error information out of the runtime (source and description
// in UTF-8); nothing when there is none.
std::optional<ComErrorInfo> TakeComErrorInfo();
