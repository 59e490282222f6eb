// The one mapping of the C libraries' out-of-memory statuses to
// std::bad_alloc.
//
// Running out of memory inside a C library below the platform layer
// (SQLite, libcurl, c-ares, the C library's name resolution) is running out
// of memory like any other: it is no answer of a store, a server or a
// resolver, so it never reads as a failed transfer, a missing record or an
// unknown host. Each function below raises std::bad_alloc when the status it
// is given says that memory ran out, and returns otherwise; the caller then
// handles every other status as before. Call it where the status comes
// back, once the library's frames have been left (a callback that the
// library calls carries its exceptions past them instead).
//
// Thread safety: any thread may call; nothing is kept.
#ifndef TYPES_PLATFORM_INTERNAL_OUTOFMEMORYSTATUS_H_
#define TYPES_PLATFORM_INTERNAL_OUTOFMEMORYSTATUS_H_

namespace platform {

// A result code of SQLite, primary or extended: SQLITE_NOMEM raises.
void RaiseIfSqliteOutOfMemory(int rc);

// A CURLcode of libcurl (a transfer's, an option's or the global set-up's):
// CURLE_OUT_OF_MEMORY raises.
void RaiseIfCurlOutOfMemory(int code);

// A status of c-ares (a query's, a channel's or the library's set-up):
// ARES_ENOMEM raises.
void RaiseIfAresOutOfMemory(int status);

// getaddrinfo's result with the errno it left: EAI_MEMORY raises, and so
// does EAI_SYSTEM with ENOMEM.
void RaiseIfGetaddrinfoOutOfMemory(int status, int error);

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_OUTOFMEMORYSTATUS_H_
