// The C run-time heap of the library, exported so the host can hand blocks
// across the library boundary: a block from malloc_dll or realloc_dll may be
// freed by free_dll or by the host's own free, and the other way round, as
// both share one run-time heap.
#ifndef WRENLIB_TOOLS_LIBRARYHEAP_H_
#define WRENLIB_TOOLS_LIBRARYHEAP_H_

#include <cstdint>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {

// malloc: a new block of `size` bytes; null when it cannot be had.
WRENLIB_API void* malloc_dll(uint64_t size);
// realloc: `block` (null: a new block) resized to `size` bytes, its contents
// kept up to the smaller size; null when it cannot be had (the block then
// stays as it was).
WRENLIB_API void* realloc_dll(void* block, uint64_t size);
// free: returns `block` (null: nothing) to the heap.
WRENLIB_API void free_dll(void* block);

}  // namespace Wrenlib

#endif  // WRENLIB_TOOLS_LIBRARYHEAP_H_
