/*
 * Keeps the session's font in a function-local static; until a valid one is set, each call reads
 * the profile again, and a missing or zero Height gives an invalid wxFont.
 */
#include "explorer/ui/ExplorerFont.h"

#include "common/LogFont.h"
#include "common/ui/LogFontWx.h"
#include "platform/registry/Profile.h"

namespace {

constexpr const char* kFontSection = "Options\\Object Explorer\\Font";

wxFont& Chosen() {
  static wxFont font;
  return font;
}

}  // namespace

wxFont SharedExplorerFont() {
  if (Chosen().IsOk()) return Chosen();
  kv::LogFont lf;
  lf.height = kv::GetProfileInt(kFontSection, "Height", 0);
  if (lf.height == 0) return wxFont();
  kv::ReadLogFont(kFontSection, lf);
  return kv::FontFromLogFont(lf);
}

void SetSharedExplorerFont(const wxFont& font) { Chosen() = font; }
