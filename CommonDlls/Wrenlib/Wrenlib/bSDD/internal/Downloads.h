// Internal to Wrenlib: the log line of a failed download, and the clock
// tests put into the refresh decision.
#ifndef WRENLIB_BSDD_INTERNAL_DOWNLOADS_H_
#define WRENLIB_BSDD_INTERNAL_DOWNLOADS_H_

#include <cstdint>
#include <string>

#include "Wrenlib/bSDD/Downloads.h"

namespace bSDD {

// Writes `text`, ": " and `reply` in UTF-8 to the main text log as one entry.
void logDownloadFailure(const char* text, const std::wstring& reply);

namespace internal {

// Replaces the clock of the refresh decision (seconds since 1970); null
// restores the C library's. For tests; not while downloads run.
void SetDownloadClock(int64_t (*clock)());

}  // namespace internal

}  // namespace bSDD

#endif  // WRENLIB_BSDD_INTERNAL_DOWNLOADS_H_
