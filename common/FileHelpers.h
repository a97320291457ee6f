#pragma once
// Shared helpers around files, folders and the desktop: unique names, opening documents
// and links, path splitting, folder creation, renaming with a readable message, file-name
// checks and a walk of settings subkeys. Failures come back as false with a message;
// only CreateGuidName raises.
#include <set>
#include <string>

// A new random identifier as 36 upper-case hexadecimal digits in groups of 8, 4, 4, 4
// and 12 joined by "_" (e.g. "3F2504E0_4F89_41D3_9A0C_0305E82C3301"), for temporary
// file names and unique keys. Raises a CComError when no random bytes can be had.
void CreateGuidName(std::string& name);

// Opens `file` with the desktop: without parameters a document or link opens in its
// default program (links only http, https and file); with parameters `file` is a
// program started with `parameters` as its one argument (a link given to the browser
// must be http, https or file). Never through a shell. False with the message when it
// cannot be started.
bool ShellOpen(std::string& message, const std::string& file, const std::string& parameters = {});

// The program that opens `file`: the desktop's opener when the file exists, else empty.
void FindAssociatedExe(const std::string& file, std::string& executable);

// The program used to open links: the desktop's default opener (xdg-open).
std::string GetBrowserPath();

// Shows the folder holding `path` in the desktop's file manager.
bool ShowFileInExplorer(const std::string& path, std::string& message);

// Renames (moves) a file, also to another file system. An existing target is never
// replaced: callers delete it first. False with a message chosen by the cause.
bool RenameFileWithMessage(const std::string& oldName, const std::string& newName,
                           std::string& message);

// Splits a path into its folder (with its trailing "/"), its file name without the
// extension, and the extension (the text after the last "." of the file name, trimmed,
// without the dot).
void SplitPath(const std::string& path, std::string& folder, std::string& fileName,
               std::string& extension);
std::string GetFileExtension(const std::string& path);

// The absolute form of a path given relative to `currentFolder` (which ends with "/"), with
// "." and ".." steps and doubled "/" taken out. The result names the file the path names: where
// taking a ".." step out would change that (it follows a link to a folder), the links on the
// way are resolved instead.
std::string NormalizedAbsolutePath(const std::string& path, const std::string& currentFolder);

// Paths have no short form here: the result is the path itself when its folder exists.
// False when the path has no folder part; when the folder does not exist, the file name
// alone with `fileNameOnFailure` (true), else false with the result left as the path.
bool ShortenFolderPath(const std::string& path, std::string& result, bool fileNameOnFailure);

// Makes a folder and its missing parents; nothing when the path exists already (also
// as a file). False with "'<path>'\n" and the reason.
bool CreateFolderPath(const std::string& path, std::string& message);

// Empty message when the name holds none of \ / : * ? " < > |, else the message that
// lists them. Returns whether the name is acceptable.
bool CheckFileNameChars(std::string& message, const std::string& name);

// Every subkey at every depth below the current user's settings key `keyPath`, as
// paths relative to it (prefix + "\" + name; the name alone at the top when `prefix` is
// empty), added to the sorted set.
void CollectRegistrySubkeys(const std::string& keyPath, std::set<std::string>& paths,
                            const std::string& prefix = {});

// Lets go of the component libraries no longer in use. Never raises.
void FreeUnusedComLibraries() noexcept;

// A 32-bit process under a 64-bit system: never here.
bool IsWow64();

// Spreadsheets are written as files and opened with the desktop's program, so there is
// no spreadsheet dialog to bring forward: always false.
bool ActivateExcelCompatibilityChecker();
