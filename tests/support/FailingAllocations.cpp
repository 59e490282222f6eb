// The global allocation functions of a test program that includes
// FailingAllocations.h, the failing allocator they go through, and the
// helpers that run calls with it.
#include "support/FailingAllocations.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <malloc.h>
#include <pthread.h>
#include <sanitizer/asan_interface.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "Types/Platform/internal/ParkedChildren.h"
#include "support/HelperDescriptors.h"

// The sanitizer runtime's allocation functions, null without it.
extern "C" {
void* __interceptor_malloc(std::size_t) __attribute__((weak));
void* __interceptor_calloc(std::size_t, std::size_t) __attribute__((weak));
void* __interceptor_realloc(void*, std::size_t) __attribute__((weak));
void __interceptor_free(void*) __attribute__((weak));
}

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
// Whether the malloc calls of one library count instead of operator new,
// and the code of that library: the executable segments it was loaded
// with. A plain flag read with the compiler's atomic built-ins, as the
// replaced malloc reads it (see kRaw).
bool counting_library = false;
struct CodeRange {
  std::uintptr_t begin;
  std::uintptr_t end;
};
constexpr int kMaxRanges = 16;
CodeRange library_code[kMaxRanges];
int library_ranges = 0;
// Whether only threads other than `owner` count.
std::atomic<bool> others_only{false};
std::atomic<pthread_t> owner{};

constexpr auto kRelaxed = std::memory_order_relaxed;

// The replaced malloc family also runs before the sanitizer's runtime has
// set itself up (the loader and the runtime allocate while it starts), so
// the code on its way to the next definition is left uninstrumented and
// calls no instrumented helper; only a call made while a library's
// allocations count goes further.
#define TESSARON_RAW __attribute__((no_sanitize("address", "undefined")))

// The definitions that the replaced malloc family forwards to: the
// sanitizer's, where its runtime is linked in (its own malloc is a weak
// definition that the replacement takes the place of), else the next ones,
// found once with dlsym. dlsym may allocate itself while it looks them up:
// what it asks for then comes from `early`, which is never given back.
struct NextFunctions {
  void* (*malloc)(std::size_t);
  void* (*calloc)(std::size_t, std::size_t);
  void* (*realloc)(void*, std::size_t);
  void (*free)(void*);
};
const NextFunctions kSanitizerFunctions = {__interceptor_malloc, __interceptor_calloc,
                                           __interceptor_realloc, __interceptor_free};
NextFunctions next_functions;
const NextFunctions* found_functions = nullptr;
alignas(std::max_align_t) char early[16384];
std::size_t early_used = 0;
thread_local bool resolving = false;

TESSARON_RAW bool IsEarly(const void* bytes) {
  const char* at = static_cast<const char*>(bytes);
  return at >= early && at < early + sizeof early;
}

TESSARON_RAW void* EarlyAllocate(std::size_t size) {
  constexpr std::size_t kAlign = alignof(std::max_align_t);
  const std::size_t rounded = (size + kAlign - 1) & ~(kAlign - 1);
  const std::size_t at = __atomic_fetch_add(&early_used, rounded, __ATOMIC_RELAXED);
  if (rounded < size || at > sizeof early - rounded) return nullptr;
  return early + at;
}

TESSARON_RAW void FindNextFunctions() {
  next_functions.malloc = reinterpret_cast<void* (*)(std::size_t)>(::dlsym(RTLD_NEXT, "malloc"));
  next_functions.calloc =
      reinterpret_cast<void* (*)(std::size_t, std::size_t)>(::dlsym(RTLD_NEXT, "calloc"));
  next_functions.realloc =
      reinterpret_cast<void* (*)(void*, std::size_t)>(::dlsym(RTLD_NEXT, "realloc"));
  next_functions.free = reinterpret_cast<void (*)(void*)>(::dlsym(RTLD_NEXT, "free"));
  if (next_functions.malloc == nullptr || next_functions.calloc == nullptr ||
      next_functions.realloc == nullptr || next_functions.free == nullptr) {
    ::abort();
  }
  __atomic_store_n(&found_functions, &next_functions, __ATOMIC_RELEASE);
}

// The next definitions, or null while this thread is looking them up.
TESSARON_RAW const NextFunctions* Next() {
  if (__interceptor_malloc != nullptr) return &kSanitizerFunctions;
  if (const NextFunctions* next = __atomic_load_n(&found_functions, __ATOMIC_ACQUIRE)) {
    return next;
  }
  if (resolving) return nullptr;
  resolving = true;
  static pthread_once_t once = PTHREAD_ONCE_INIT;
  ::pthread_once(&once, FindNextFunctions);
  resolving = false;
  return __atomic_load_n(&found_functions, __ATOMIC_ACQUIRE);
}

TESSARON_RAW void* NextMalloc(std::size_t size) {
  const NextFunctions* next = Next();
  return next != nullptr ? next->malloc(size) : EarlyAllocate(size);
}

TESSARON_RAW void NextFree(void* bytes) {
  if (bytes == nullptr || IsEarly(bytes)) return;
  Next()->free(bytes);
}

// Whether the calling thread's allocations count.
bool ThreadCounts() {
  return !others_only.load(kRelaxed) || !::pthread_equal(::pthread_self(), owner.load(kRelaxed));
}

// Counts one allocation against allocations_left: true when it is the one
// to fail (once only, whichever thread takes it).
bool TakeFailure() {
  long long left = allocations_left.load(kRelaxed);
  while (left >= 0) {
    if (allocations_left.compare_exchange_weak(left, left == 0 ? -1 : left - 1, kRelaxed)) {
      if (left != 0) return false;
      failed.store(true, kRelaxed);
      return true;
    }
  }
  return false;
}

// Whether a malloc-family call made from `caller` is the one to fail.
TESSARON_RAW bool LibraryCalls() { return __atomic_load_n(&counting_library, __ATOMIC_ACQUIRE); }

// Whether a malloc-family call made from `caller` is the one to fail; only
// while LibraryCalls().
bool LibraryCallFails(const void* caller) {
  const auto address = reinterpret_cast<std::uintptr_t>(caller);
  for (int i = 0; i < library_ranges; ++i) {
    if (address >= library_code[i].begin && address < library_code[i].end) {
      return ThreadCounts() && TakeFailure();
    }
  }
  return false;
}

// Records the executable segments of every loaded object whose file name
// holds `library`; the number of ranges found.
int FindLibraryCode(const char* library) {
  library_ranges = 0;
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* name) {
        if (info->dlpi_name == nullptr ||
            std::strstr(info->dlpi_name, static_cast<const char*>(name)) == nullptr) {
          return 0;
        }
        for (int i = 0; i < info->dlpi_phnum && library_ranges < kMaxRanges; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
          const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
          library_code[library_ranges++] = {begin, begin + segment.p_memsz};
        }
        return 0;
      },
      const_cast<char*>(library));
  return library_ranges;
}

void* Allocate(std::size_t size) {
  const std::uint64_t counting = running_budget.load(kRelaxed);
  if (!LibraryCalls() && ThreadCounts()) {
    if (TakeFailure()) return nullptr;
    if (counting != 0 &&
        held.load(kRelaxed) + static_cast<long long>(size) > budget.load(kRelaxed)) {
      failed.store(true, kRelaxed);
      return nullptr;
    }
  }
  if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  void* block = NextMalloc(sizeof(BlockHeader) + size);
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
  NextFree(header);
}

// Reports the descriptors in `after` that `before` does not hold, as left
// open by `what`.
void CheckNoneLeftOpen(const std::vector<OpenDescriptor>& before,
                       const std::vector<OpenDescriptor>& after, const char* what) {
  const std::string added = LeftOpen(before, after);
  if (!added.empty()) BOOST_ERROR(what << " left open:" << added);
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

FailingAllocations::FailingAllocations(const Source& source, long long count) {
  failed.store(false, kRelaxed);
  owner.store(::pthread_self(), kRelaxed);
  others_only.store(source.threads == Source::kOthers, kRelaxed);
  if (*source.library != '\0') {
    BOOST_TEST_REQUIRE(FindLibraryCode(source.library) > 0,
                       "no loaded library's file name holds " << source.library);
    __atomic_store_n(&counting_library, true, __ATOMIC_RELEASE);
  }
  allocations_left.store(count, kRelaxed);
}

FailingAllocations::~FailingAllocations() {
  allocations_left.store(-1, kRelaxed);
  running_budget.store(0, kRelaxed);
  __atomic_store_n(&counting_library, false, __ATOMIC_RELEASE);
  others_only.store(false, kRelaxed);
}

bool FailingAllocations::Failed() { return failed.load(kRelaxed); }

std::vector<OpenDescriptor> OpenDescriptors() {
  const QuietHelpers helpers;
  if (!helpers.quiet()) BOOST_ERROR("a helper of the test held a descriptor for ten seconds");
  std::vector<OpenDescriptor> open;
  DIR* folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) return open;
  const int own = ::dirfd(folder);
  while (const dirent* entry = ::readdir(folder)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (entry->d_name[0] == '.' || *end != '\0' || fd == own ||
        platform::IsParkedChildDescriptor(static_cast<int>(fd))) {
      continue;
    }
    char target[4096];
    const ssize_t size = ::readlinkat(own, entry->d_name, target, sizeof target);
    // The entry stands for the open file itself, whatever its name now.
    struct stat file {};
    if (size < 0 || ::fstatat(own, entry->d_name, &file, 0) != 0) continue;  // closed meanwhile
    OpenDescriptor descriptor;
    descriptor.fd = static_cast<int>(fd);
    descriptor.device = file.st_dev;
    descriptor.inode = file.st_ino;
    descriptor.target.assign(target, static_cast<std::size_t>(size));
    descriptor.refers_to = descriptor.target;
    for (const char* kind : {"pipe:[", "socket:["}) {
      if (descriptor.refers_to.rfind(kind, 0) == 0)
        descriptor.refers_to.resize(std::char_traits<char>::length(kind) - 1);
    }
    open.push_back(std::move(descriptor));
  }
  ::closedir(folder);
  return open;
}

std::string LeftOpen(const std::vector<OpenDescriptor>& before,
                     const std::vector<OpenDescriptor>& after) {
  std::vector<bool> held(before.size(), false);
  // Marks the first descriptor of `before` not yet held for which `same`
  // holds; whether there was one.
  const auto Hold = [&](const auto& same) {
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (!held[i] && same(before[i])) {
        held[i] = true;
        return true;
      }
    }
    return false;
  };
  std::vector<const OpenDescriptor*> others;
  for (const OpenDescriptor& now : after) {
    if (!Hold([&](const OpenDescriptor& then) {
          return then.fd == now.fd && then.device == now.device && then.inode == now.inode;
        })) {
      others.push_back(&now);
    }
  }
  std::string list;
  for (const OpenDescriptor* now : others) {
    if (!Hold([&](const OpenDescriptor& then) { return then.refers_to == now->refers_to; }))
      list += " " + now->target;
  }
  return list;
}

void FailEachAllocation(const std::function<void()>& prepare, const std::function<bool()>& call,
                        const std::function<void(bool ok, bool failed)>& check, long every) {
  FailEachAllocation(FailingAllocations::Source(), prepare, call, check, every);
}

void FailEachAllocation(const FailingAllocations::Source& source,
                        const std::function<void()>& prepare, const std::function<bool()>& call,
                        const std::function<void(bool ok, bool failed)>& check, long every) {
  for (long n = 0; n < 100000; n += every) {
    prepare();
    const std::vector<OpenDescriptor> before = OpenDescriptors();
    bool ok = false;
    bool threw = false;
    try {
      const FailingAllocations failing(source, n);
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

// The C library's allocation functions, for every library of the program
// (exported although the build hides what it does not name): each forwards
// to the next definition unless the call is the one to fail.
#define TESSARON_EXPORTED __attribute__((visibility("default")))
extern "C" {
TESSARON_EXPORTED TESSARON_RAW void* malloc(std::size_t size) {
  if (tessaron_test::LibraryCalls() &&
      tessaron_test::LibraryCallFails(__builtin_return_address(0))) {
    errno = ENOMEM;
    return nullptr;
  }
  return tessaron_test::NextMalloc(size);
}
TESSARON_EXPORTED TESSARON_RAW void* calloc(std::size_t count, std::size_t size) {
  if (tessaron_test::LibraryCalls() &&
      tessaron_test::LibraryCallFails(__builtin_return_address(0))) {
    errno = ENOMEM;
    return nullptr;
  }
  // Early blocks are zero already: they come from zeroed static storage and
  // are never reused.
  const tessaron_test::NextFunctions* next = tessaron_test::Next();
  if (next != nullptr) return next->calloc(count, size);
  return size != 0 && count > SIZE_MAX / size ? nullptr
                                              : tessaron_test::EarlyAllocate(count * size);
}
TESSARON_EXPORTED TESSARON_RAW void* realloc(void* bytes, std::size_t size) {
  if (tessaron_test::LibraryCalls() &&
      tessaron_test::LibraryCallFails(__builtin_return_address(0))) {
    errno = ENOMEM;
    return nullptr;
  }
  if (!tessaron_test::IsEarly(bytes)) {
    const tessaron_test::NextFunctions* next = tessaron_test::Next();
    if (next != nullptr) return next->realloc(bytes, size);
  }
  // An early block moves into a new one; its size is unknown, so the copy
  // takes what the buffer holds from it on, up to `size`.
  void* moved = tessaron_test::NextMalloc(size);
  if (moved != nullptr && bytes != nullptr) {
    const std::size_t left = static_cast<std::size_t>(
        tessaron_test::early + sizeof tessaron_test::early - static_cast<char*>(bytes));
    std::memcpy(moved, bytes, size < left ? size : left);
  }
  return moved;
}
TESSARON_EXPORTED TESSARON_RAW void free(void* bytes) { tessaron_test::NextFree(bytes); }
}
