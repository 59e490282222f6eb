/*
 * Turns the out-of-memory codes of SQLite, libcurl, c-ares and getaddrinfo into std::bad_alloc;
 * every other code returns without effect.
 */
#include "Types/Platform/internal/OutOfMemoryStatus.h"

#include <ares.h>
#include <curl/curl.h>
#include <netdb.h>
#include <sqlite3.h>

#include <cerrno>
#include <new>

namespace platform {

void RaiseIfSqliteOutOfMemory(int rc) {
  // An extended code keeps its primary code in the low byte.
  if ((rc & 0xFF) == SQLITE_NOMEM) throw std::bad_alloc();
}

void RaiseIfCurlOutOfMemory(int code) {
  if (code == CURLE_OUT_OF_MEMORY) throw std::bad_alloc();
}

void RaiseIfAresOutOfMemory(int status) {
  if (status == ARES_ENOMEM) throw std::bad_alloc();
}

void RaiseIfGetaddrinfoOutOfMemory(int status, int error) {
  // EAI_SYSTEM leaves the cause in errno, passed as `error`; only ENOMEM there counts.
  if (status == EAI_MEMORY || (status == EAI_SYSTEM && error == ENOMEM)) throw std::bad_alloc();
}

}  // namespace platform
