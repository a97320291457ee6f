/*
 * Opens links and shows folders through the desktop, or hands links to one process-wide
 * replacement opener when SetLinkOpener has installed it. Exceptions from the opener and from the
 * shell calls end here as a failed result, and a failure that brought no text gets
 * kUnknownErrorText. Showing a folder does not consult the replacement.
 */
#include "common/LinkOpener.h"

#include <utility>

#include "common/ErrorText.h"

namespace {
LinkOpener& Installed() {
  static LinkOpener opener;
  return opener;
}

template <class Start>
std::unique_ptr<kv::shell::StartedOpener> Started(Start start, std::string& error) {
  error.clear();
  std::unique_ptr<kv::shell::StartedOpener> opener;
  try {
    opener = start();
  } catch (...) {
    opener.reset();
  }
  // A start that wrote its own text before failing or throwing keeps it; the clear above stops a
  // caller's old text from passing for the reason.
  if (!opener && error.empty()) error = kUnknownErrorText;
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

std::unique_ptr<kv::shell::StartedOpener> StartOpeningLink(const std::string& link, std::string& error) {
  if (Installed()) {
    if (!OpenLink(link, error)) return nullptr;
    return kv::shell::StartedOpener::Ended({});
  }
  return Started([&] { return kv::shell::StartOpening(link, &error); }, error);
}

std::unique_ptr<kv::shell::StartedOpener> StartShowingFolder(const std::string& path, std::string& error) {
  return Started([&] { return kv::shell::StartShowingInFileManager(path, &error); }, error);
}
