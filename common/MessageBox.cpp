/*
 * Routes a message box to the installed handler, else to the installed answerer, else to stderr
 * with the style's default answer. The two callbacks are shared state, set and copied under one
 * mutex.
 */
#include "common/MessageBox.h"

#include <cstdio>
#include <mutex>

namespace kv {
namespace {

// Boxes are shown on the UI thread only; the lock just keeps installing safe.
std::mutex g_mutex;
MessageBoxHandler g_handler;
MessageBoxAnswerer g_answerer;

}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard lock(g_mutex);
  g_handler = std::move(handler);
}

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer) {
  std::lock_guard lock(g_mutex);
  g_answerer = std::move(answerer);
}

const MessageBoxAnswerer& GetMessageBoxAnswerer() { return g_answerer; }

int DefaultMessageBoxAnswer(unsigned style) {
  // Rows follow the button type 0 to 5; rows with fewer than three buttons repeat the last one.
  // MB_YESNO with MB_DEFBUTTON2 is 0x104, so type 4 and def 1 give IDNO.
  static const int buttons[][3] = {
      {IDOK, IDOK, IDOK},          {IDOK, IDCANCEL, IDCANCEL},  {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL},     {IDYES, IDNO, IDNO},         {IDRETRY, IDCANCEL, IDCANCEL},
  };
  unsigned type = style & MB_TYPEMASK;
  unsigned def = (style & MB_DEFMASK) >> 8;
  // Values outside the table fall back to MB_OK or the first button, which keeps both indexes in
  // range.
  if (type > MB_RETRYCANCEL) type = MB_OK;
  if (def > 2) def = 0;
  return buttons[type][def];
}

int AfxMessageBox(const std::string& text, unsigned style, unsigned helpId) {
  MessageBoxHandler handler;
  MessageBoxAnswerer answerer;
  {
    // The callbacks are copied so that they run without the lock; one that opens another box or
    // installs a handler would otherwise block on this mutex.
    std::lock_guard lock(g_mutex);
    handler = g_handler;
    answerer = g_answerer;
  }
  if (handler) return handler(text, style, helpId);
  if (answerer) return answerer(text, style);
  std::fprintf(stderr, "%s\n", text.c_str());
  return DefaultMessageBoxAnswer(style);
}

}  // namespace kv
