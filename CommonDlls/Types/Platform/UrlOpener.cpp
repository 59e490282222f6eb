/*
 * Opens a URL by starting an opener program, the default one when none is named, with the URL as
 * its only argument, and waits a bounded time for it.
 */
#include "Types/Platform/internal/UrlOpener.h"

#include <cstdint>
#include <vector>

#include "Types/Platform/Process.h"

namespace platform {

bool OpenUrlWith(const std::string& opener, const std::string& url) {
  if (url.empty()) return false;
  const std::vector<std::string> argv = {opener.empty() ? kDefaultUrlOpener : opener, url};
  ChildPipes pipes;
  uint32_t pid = 0;
  // SpawnProcess refuses texts holding a zero byte.
  if (!SpawnPiped(argv, false, false, &pipes, &pid)) return false;
  // An opener still running after kOpenerWaitMs goes to ReleaseProcess rather than being waited on
  // further; once the program has started, the call reports success.
  if (!WaitProcessFor(pid, kOpenerWaitMs, nullptr)) ReleaseProcess(pid);
  return true;
}

}  // namespace platform
