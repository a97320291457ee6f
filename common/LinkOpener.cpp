#include "common/LinkOpener.h"

#include <utility>

#include "common/ErrorText.h"
#include "platform/shell/ShellLaunch.h"

namespace {
LinkOpener& Installed() {
  static LinkOpener opener;
  return opener;
}

kv::shell::OpenerEnded Reporting(LinkOpened opened) {
  return [opened = std::move(opened)](const std::string& error) {
    if (opened) opened(error);
  };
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

bool StartOpeningLink(const std::string& link, LinkOpened opened, std::string& error) {
  error.clear();
  if (Installed()) {
    if (!OpenLink(link, error)) return false;
    if (opened) opened({});
    return true;
  }
  bool ok = false;
  try {
    ok = kv::shell::StartOpening(link, Reporting(std::move(opened)), &error);
  } catch (...) {
    ok = false;
  }
  if (!ok && error.empty()) error = kUnknownErrorText;
  return ok;
}

bool StartShowingFolder(const std::string& path, LinkOpened opened, std::string& error) {
  error.clear();
  bool ok = false;
  try {
    ok = kv::shell::StartShowingInFileManager(path, Reporting(std::move(opened)), &error);
  } catch (...) {
    ok = false;
  }
  if (!ok && error.empty()) error = kUnknownErrorText;
  return ok;
}
