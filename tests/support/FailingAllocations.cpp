// The global allocation functions of a test program that includes
// FailingAllocations.h: each goes through the failing allocator there.
#include "support/FailingAllocations.h"

#include <cstddef>
#include <new>

// Kept out of line: the compiler would otherwise see free() inlined where
// the memory came from operator new and warn of a mismatch.
__attribute__((noinline)) void* operator new(std::size_t size) {
  if (void* bytes = tessaron_test::failing_allocations::Allocate(size)) return bytes;
  throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t size) {
  if (void* bytes = tessaron_test::failing_allocations::Allocate(size)) return bytes;
  throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return tessaron_test::failing_allocations::Allocate(size);
}
__attribute__((noinline)) void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return tessaron_test::failing_allocations::Allocate(size);
}
__attribute__((noinline)) void operator delete(void* bytes) noexcept {
  tessaron_test::failing_allocations::Release(bytes);
}
__attribute__((noinline)) void operator delete[](void* bytes) noexcept {
  tessaron_test::failing_allocations::Release(bytes);
}
__attribute__((noinline)) void operator delete(void* bytes, std::size_t) noexcept {
  tessaron_test::failing_allocations::Release(bytes);
}
__attribute__((noinline)) void operator delete[](void* bytes, std::size_t) noexcept {
  tessaron_test::failing_allocations::Release(bytes);
}
__attribute__((noinline)) void operator delete(void* bytes, const std::nothrow_t&) noexcept {
  tessaron_test::failing_allocations::Release(bytes);
}
__attribute__((noinline)) void operator delete[](void* bytes, const std::nothrow_t&) noexcept {
  tessaron_test::failing_allocations::Release(bytes);
}
