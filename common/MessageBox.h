#pragma once
// The one door of every message box of the program. Code of any layer calls
// kv::AfxMessageBox; the application installs the handler that adds the product caption and
// the default icons and shows the box. Tests install an answerer instead, which gets the
// final text and style and answers at once, so no test ever waits on a box.
#include <functional>
#include <string>

namespace kv {

// Box styles: the buttons in the low four bits, the icon in bits 4 to 7, the default button
// in bits 8 to 11 (the values of the classic message-box API, kept so stored and specified
// styles read the same).
enum MessageBoxStyle : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_TYPEMASK = 0xF,
  MB_ICONSTOP = 0x10,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_ICONMASK = 0xF0,
  MB_DEFBUTTON1 = 0x000,
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
  MB_DEFMASK = 0xF00,
};

// Answers.
enum MessageBoxResult : int {
  IDOK = 1,
  IDCANCEL = 2,
  IDABORT = 3,
  IDRETRY = 4,
  IDIGNORE = 5,
  IDYES = 6,
  IDNO = 7,
};

using MessageBoxHandler = std::function<int(const std::string& text, unsigned style, unsigned helpId)>;
using MessageBoxAnswerer = std::function<int(const std::string& text, unsigned style)>;

// Installed by the application: its box with caption and icons. Without one, boxes go
// straight to the answerer (or are answered with the default button).
void SetMessageBoxHandler(MessageBoxHandler handler);

// Installed by tests (empty to remove): answers every box in place of the user.
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);
const MessageBoxAnswerer& GetMessageBoxAnswerer();

// The answer of the default button of a style (the first button unless MB_DEFBUTTON2/3).
int DefaultMessageBoxAnswer(unsigned style);

// Shows a box through the installed handler; the result is the button chosen.
int AfxMessageBox(const std::string& text, unsigned style = MB_OK, unsigned helpId = 0);

}  // namespace kv
