// The one reader of the kernel's /proc entries, for the process listing and
// the memory status alike.
#ifndef TYPES_PLATFORM_INTERNAL_PROCENTRIES_H_
#define TYPES_PLATFORM_INTERNAL_PROCENTRIES_H_

#include <cstddef>
#include <string>

namespace platform {

// The whole of a /proc entry, at most `limit` bytes; false when it cannot
// be opened. Running out of memory reaches the caller, the descriptor
// closed.
bool ReadProcEntry(const std::string& path, std::size_t limit, std::string* out);

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_PROCENTRIES_H_
