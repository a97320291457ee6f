#include "common/LinkOpener.h"

#include <utility>

#include "common/ErrorText.h"
#include "platform/shell/ShellLaunch.h"

namespace {
LinkOpener& Installed() {
  static LinkOpener opener;
  return opener;
}
}  // namespace

void SetLinkOpener(LinkOpener opener) { Installed() = std::move(opener); }

bool OpenLink(const std::string& link, std::string& error) {
  error.clear();
  bool ok = false;
  try {
    ok = Installed() ? Installed()(link, error) : kv::shell::OpenWithDefaultProgram(link, &error);
  } catch (...) {
    ok = false;
  }
  if (!ok && error.empty()) error = kUnknownErrorText;
  return ok;
}
