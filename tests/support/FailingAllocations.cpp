// The global allocation functions of a test program that includes
// FailingAllocations.h, the failing allocator they go through, and the
// helpers that run calls with it.
#include "support/FailingAllocations.h"

#include <dirent.h>
#include <malloc.h>
#include <sanitizer/asan_interface.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>
#include <sstream>

namespace tessaron_test {
namespace {

// Every block begins with this header, as wide as malloc's alignment so
// that the bytes handed out keep it: the budget the block was counted in
// (0: none) and the bytes it was counted with. A block is counted in the
// budget that runs when it is made, and leaves that budget only when
// released while it still runs. Poisoned in the sanitized build while the
// block lives, so that a write just before a block is still reported.
struct alignas(std::max_align_t) BlockHeader {
  std::uint64_t budget;
  long long counted;
};
static_assert(sizeof(BlockHeader) == alignof(std::max_align_t));

// Atomic so that another thread's allocation outside a FailingAllocations'
// life races with nothing; relaxed, as no other memory hangs on them.
// The allocation after the next `allocations_left` fails (-1: none).
std::atomic<long long> allocations_left{-1};
// The running budget's number (0: none), its bytes, and the bytes held by
// blocks counted in it. Allocations fail once they would pass it.
std::atomic<std::uint64_t> running_budget{0};
std::atomic<long long> budget{0};
std::atomic<long long> held{0};
std::uint64_t budgets_begun = 0;
// Whether an allocation was made to fail since a FailingAllocations began.
std::atomic<bool> failed{false};

constexpr auto kRelaxed = std::memory_order_relaxed;

void* Allocate(std::size_t size) {
  const std::uint64_t counting = running_budget.load(kRelaxed);
  const long long left = allocations_left.load(kRelaxed);
  if (left == 0 || (counting != 0 &&
                    held.load(kRelaxed) + static_cast<long long>(size) > budget.load(kRelaxed))) {
    allocations_left.store(-1, kRelaxed);
    failed.store(true, kRelaxed);
    return nullptr;
  }
  if (left > 0) allocations_left.store(left - 1, kRelaxed);
  if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  void* block = std::malloc(sizeof(BlockHeader) + size);
  if (block == nullptr) return nullptr;
  auto* header = static_cast<BlockHeader*>(block);
  header->budget = counting;
  header->counted = 0;
  if (counting != 0) {
    header->counted = static_cast<long long>(::malloc_usable_size(block));
    held.fetch_add(header->counted, kRelaxed);
  }
  ASAN_POISON_MEMORY_REGION(header, sizeof(BlockHeader));
  return header + 1;
}

void Release(void* bytes) {
  if (bytes == nullptr) return;
  BlockHeader* header = static_cast<BlockHeader*>(bytes) - 1;
  ASAN_UNPOISON_MEMORY_REGION(header, sizeof(BlockHeader));
  if (header->budget != 0 && header->budget == running_budget.load(kRelaxed)) {
    held.fetch_sub(header->counted, kRelaxed);
  }
  std::free(header);
}

// Reports the descriptors in `after` that `before` does not hold, as left
// open by `what`.
void CheckNoneLeftOpen(const std::vector<std::string>& before,
                       const std::vector<std::string>& after, const char* what) {
  std::vector<std::string> added;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(added));
  if (added.empty()) return;
  std::ostringstream list;
  for (const std::string& target : added) list << ' ' << target;
  BOOST_ERROR(what << " left open:" << list.str());
}

}  // namespace

FailingAllocations::FailingAllocations(Kind kind, long long count) {
  failed.store(false, kRelaxed);
  if (kind == kAfter) {
    allocations_left.store(count, kRelaxed);
  } else {
    held.store(0, kRelaxed);
    budget.store(count, kRelaxed);
    running_budget.store(++budgets_begun, kRelaxed);
  }
}

FailingAllocations::~FailingAllocations() {
  allocations_left.store(-1, kRelaxed);
  running_budget.store(0, kRelaxed);
}

bool FailingAllocations::Failed() { return failed.load(kRelaxed); }

std::vector<std::string> OpenDescriptors() {
  std::vector<std::string> targets;
  DIR* folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) return targets;
  const int own = ::dirfd(folder);
  while (const dirent* entry = ::readdir(folder)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (entry->d_name[0] == '.' || *end != '\0' || fd == own) continue;
    char target[4096];
    const ssize_t size = ::readlinkat(own, entry->d_name, target, sizeof target);
    if (size < 0) continue;  // closed meanwhile
    std::string text(target, static_cast<std::size_t>(size));
    for (const char* kind : {"pipe:[", "socket:["}) {
      if (text.rfind(kind, 0) == 0) text.resize(std::char_traits<char>::length(kind) - 1);
    }
    targets.push_back(std::move(text));
  }
  ::closedir(folder);
  std::sort(targets.begin(), targets.end());
  return targets;
}

void FailEachAllocation(const std::function<void()>& prepare, const std::function<bool()>& call,
                        const std::function<void(bool ok, bool failed)>& check, long every) {
  for (long n = 0; n < 100000; n += every) {
    prepare();
    const std::vector<std::string> before = OpenDescriptors();
    bool ok = false;
    bool threw = false;
    try {
      const FailingAllocations failing(FailingAllocations::kAfter, n);
      ok = call();
    } catch (const std::exception& error) {
      BOOST_ERROR("allocation " << n << " failing: the call let out " << error.what());
      threw = true;
    }
    const bool failed = FailingAllocations::Failed();
    const std::string run =
        failed ? "allocation " + std::to_string(n) + " failing" : "no allocation failing";
    BOOST_TEST_CONTEXT(run) {
      if (!threw) check(ok, failed);
      CheckNoneLeftOpen(before, OpenDescriptors(), "the call");
    }
    if (!failed) return;
    BOOST_TEST_CONTEXT("the call after allocation " << n << " failed") {
      prepare();
      try {
        check(call(), false);
      } catch (const std::exception& error) {
        BOOST_ERROR("the call let out " << error.what());
      }
    }
  }
  BOOST_ERROR("the call never ran without a failed allocation");
}

void FailEachAllocationLettingOut(const std::function<void()>& prepare,
                                  const std::function<void()>& call,
                                  const std::function<void(bool threw)>& check) {
  bool threw = false;
  FailEachAllocation(
      prepare,
      [&] {
        threw = false;
        try {
          call();
        } catch (const std::bad_alloc&) {
          threw = true;
        }
        return true;
      },
      [&](bool, bool) { check(threw); });
}

}  // namespace tessaron_test

// Kept out of line: the compiler would otherwise see free() inlined where
// the memory came from operator new and warn of a mismatch.
__attribute__((noinline)) void* operator new(std::size_t size) {
  if (void* bytes = tessaron_test::Allocate(size)) return bytes;
  throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t size) {
  if (void* bytes = tessaron_test::Allocate(size)) return bytes;
  throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return tessaron_test::Allocate(size);
}
__attribute__((noinline)) void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return tessaron_test::Allocate(size);
}
__attribute__((noinline)) void operator delete(void* bytes) noexcept {
  tessaron_test::Release(bytes);
}
__attribute__((noinline)) void operator delete[](void* bytes) noexcept {
  tessaron_test::Release(bytes);
}
__attribute__((noinline)) void operator delete(void* bytes, std::size_t) noexcept {
  tessaron_test::Release(bytes);
}
__attribute__((noinline)) void operator delete[](void* bytes, std::size_t) noexcept {
  tessaron_test::Release(bytes);
}
__attribute__((noinline)) void operator delete(void* bytes, const std::nothrow_t&) noexcept {
  tessaron_test::Release(bytes);
}
__attribute__((noinline)) void operator delete[](void* bytes, const std::nothrow_t&) noexcept {
  tessaron_test::Release(bytes);
}
