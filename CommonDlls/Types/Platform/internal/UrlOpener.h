// The desktop's opener of web addresses, in place of the system's shell
// execution of a URL: a program (xdg-open unless the caller names another)
// started with the URL as its one argument, never through a shell.
//
// The opener counts as started once its process was spawned; what it does
// with the URL afterwards is the desktop's affair. The caller waits for it
// at most kOpenerWaitMs (an opener hands the URL on and ends); one still
// running then goes on and is reaped when it ends, so no zombie is left.
//
// Thread safety: any thread may call. This layer never logs.
#ifndef TYPES_PLATFORM_INTERNAL_URLOPENER_H_
#define TYPES_PLATFORM_INTERNAL_URLOPENER_H_

#include <string>

#include "Types/TypesExport.h"

namespace platform {

constexpr char kDefaultUrlOpener[] = "xdg-open";
constexpr int kOpenerWaitMs = 2000;

// Starts `opener` (a native path, or a bare name looked up in PATH; empty:
// kDefaultUrlOpener) with `url` (UTF-8) as its only argument. True when the
// process was spawned. False when either text holds a zero byte, the URL is
// empty or the program cannot be started.
TYPES_API bool OpenUrlWith(const std::string& opener, const std::string& url);

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_URLOPENER_H_
