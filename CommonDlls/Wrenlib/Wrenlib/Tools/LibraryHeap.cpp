/*
 * Forwards each exported heap call to the C run-time malloc, realloc or free, casting the 64-bit
 * size to size_t.
 */
#include "Wrenlib/Tools/LibraryHeap.h"

#include <cstdlib>

namespace Wrenlib {

void* malloc_dll(uint64_t size) { return std::malloc(static_cast<std::size_t>(size)); }

void* realloc_dll(void* block, uint64_t size) {
  return std::realloc(block, static_cast<std::size_t>(size));
}

void free_dll(void* block) { std::free(block); }

}  // namespace Wrenlib
