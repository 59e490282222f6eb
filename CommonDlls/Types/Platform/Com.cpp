/*
 * Stands in for the COM runtime inside the process. Each thread's initialisation count lives in a
 * thread-local record. Class providers sit in one shared, mutex-locked table that is created on
 * first use and never destroyed. CoCreateInstance copies a provider out under the lock, calls it
 * unlocked, asks the new object for the interface and drops the provider's reference. BSTRs are
 * malloc blocks whose header stores the byte length just before the text. A test counter can make
 * BSTR allocation fail on demand.
 */
#include "Types/Platform/Com.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <tuple>
#include <utility>

#include "Types/Platform/internal/ComObject.h"

namespace platform {
namespace {

// The per-thread initialisation state. `count` holds the initialisations not yet taken back, and
// `model` holds the apartment bit that the thread's first call chose.
struct ThreadInit {
  int count = 0;
  uint32_t model = 0;
};
thread_local ThreadInit thread_init;

struct ProviderTable {
  std::mutex mutex;
  std::map<CLSID, ClassProvider> providers;
};
ProviderTable& Providers() {
  static ProviderTable* table = new ProviderTable;  // never destroyed: used until exit
  return *table;
}

using ProviderEntry = std::map<CLSID, ClassProvider>::node_type;

// Takes the entry of `clsid` out of the table and puts `entry` in its place
// when it holds one; gives the entry taken out, which the caller drops once
// the lock is released. Entries move between the table and the handles
// whole: nothing is allocated.
ProviderEntry ExchangeProvider(const CLSID& clsid, ProviderEntry entry) {
  ProviderTable& table = Providers();
  std::lock_guard<std::mutex> lock(table.mutex);
  ProviderEntry taken;
  const auto it = table.providers.find(clsid);
  if (it != table.providers.end()) taken = table.providers.extract(it);
  // The key was just extracted under the same lock, so this insert cannot collide and reuses the
  // node without allocating.
  if (entry) table.providers.insert(std::move(entry));
  return taken;
}

// -1 means BSTR allocation is unlimited. A value n >= 0 lets n more allocations succeed, and every
// later one fails.
std::atomic<int> bstr_allocations_left{-1};
std::atomic<long> live_objects{0};

// A BSTR points at its first unit; the length in bytes sits in the header
// before it. The header is as wide as the strictest alignment so the units
// stay aligned.
constexpr std::size_t kBstrHeader = alignof(std::max_align_t);

// compare_exchange_weak reloads `left` when it fails, so the loop retries against the current
// value. For example, with 2 left the next two calls succeed and the third returns false. At -1
// the loop is skipped and the call succeeds.
bool TakeBstrAllocation() {
  int left = bstr_allocations_left.load();
  while (left >= 0) {
    if (left == 0) return false;
    if (bstr_allocations_left.compare_exchange_weak(left, left - 1)) return true;
  }
  return true;
}

// The messages this system gives for the codes it meets; wording of our own.
struct HresultMessage {
  HRESULT hr;
  const wchar_t* text;
};
constexpr HresultMessage kHresultMessages[] = {
    {S_OK, L"The operation completed successfully."},
    {S_FALSE, L"The operation completed with a false result."},
    {E_NOTIMPL, L"The method is not implemented."},
    {E_NOINTERFACE, L"The object does not support the requested interface."},
    {E_POINTER, L"A required pointer is null."},
    {E_ABORT, L"The operation was aborted."},
    {E_FAIL, L"The operation failed for an unspecified reason."},
    {E_UNEXPECTED, L"An unexpected failure occurred."},
    {E_ACCESSDENIED, L"Access is denied."},
    {E_OUTOFMEMORY, L"There is not enough memory to complete the operation."},
    {E_INVALIDARG, L"One or more arguments are not valid."},
    {CLASS_E_NOAGGREGATION, L"The class does not support aggregation."},
    {REGDB_E_CLASSNOTREG, L"The class is not registered."},
    {CO_E_NOTINITIALIZED, L"The component-object library has not been initialised."},
    {RPC_E_CHANGED_MODE, L"The thread was initialised for another concurrency model."},
};

constexpr uint32_t kDispatchFirst = 0x80040200u;
constexpr uint32_t kDispatchLast = 0x8004FFFFu;

}  // namespace

// Compares Data1, Data2 and Data3 in that order, then the eight Data4 bytes with memcmp. This is a
// strict ordering that matches operator==, which std::map needs for its CLSID keys.
bool operator<(const GUID& a, const GUID& b) {
  return std::tie(a.Data1, a.Data2, a.Data3) < std::tie(b.Data1, b.Data2, b.Data3) ||
         (std::tie(a.Data1, a.Data2, a.Data3) == std::tie(b.Data1, b.Data2, b.Data3) &&
          std::memcmp(a.Data4, b.Data4, sizeof a.Data4) < 0);
}

std::string GuidToRegistryText(const GUID& guid) {
  // 38 characters of registry form plus the terminating zero.
  char text[39];
  std::snprintf(text, sizeof text, "{%08" PRIX32 "-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
                guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return text;
}

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(void*, uint32_t flags) {
  // Only the apartment bit is kept and every other flag bit is ignored. COINIT_MULTITHREADED is 0,
  // so it compares as model 0.
  const uint32_t model = flags & COINIT_APARTMENTTHREADED;
  if (thread_init.count > 0) {
    // A mismatch is not counted, so the caller owes no CoUninitialize for it.
    if (thread_init.model != model) return RPC_E_CHANGED_MODE;
    ++thread_init.count;
    return S_FALSE;
  }
  thread_init.count = 1;
  thread_init.model = model;
  return S_OK;
}

void CoUninitialize() {
  // Calls beyond the count do nothing instead of going negative.
  if (thread_init.count > 0) --thread_init.count;
}

bool IsComInitialized() { return thread_init.count > 0; }

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, uint32_t, const IID& iid,
                         void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!IsComInitialized()) return CO_E_NOTINITIALIZED;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  ClassProvider provider;
  {
    ProviderTable& table = Providers();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto it = table.providers.find(clsid);
    if (it == table.providers.end()) return REGDB_E_CLASSNOTREG;
    provider = it->second;  // called unlocked: a provider may create objects itself
  }
  IUnknown* made = nullptr;
  HRESULT hr = provider(&made);
  if (FAILED(hr)) return hr;
  if (made == nullptr) return E_UNEXPECTED;
  // QueryInterface adds its own reference before the provider's reference is released. On success
  // the caller therefore holds exactly one reference.
  hr = made->QueryInterface(iid, object);
  made->Release();
  // Clears any value that a failing QueryInterface left behind, so *object is null unless the call
  // succeeded.
  if (FAILED(hr)) *object = nullptr;
  return hr;
}

HRESULT OleRun(IUnknown* object) {
  if (object == nullptr) return E_INVALIDARG;
  void* runnable = nullptr;
  // Any answer other than S_OK, or a null pointer, counts as an object without IRunnableObject,
  // which is already running.
  if (object->QueryInterface(IID_IRunnableObject, &runnable) != S_OK || runnable == nullptr) {
    return S_OK;
  }
  auto* run = static_cast<IRunnableObject*>(runnable);
  const HRESULT hr = run->Run(nullptr);
  run->Release();
  return hr;
}

void RegisterClassProvider(const CLSID& clsid, ClassProvider provider) {
  ProviderTable& table = Providers();
  std::lock_guard<std::mutex> lock(table.mutex);
  if (provider) {
    // operator[] default-constructs a missing entry and then assigns, so a second registration for
    // the same class replaces the first.
    table.providers[clsid] = std::move(provider);
  } else {
    table.providers.erase(clsid);
  }
}

ScopedClassProvider::ScopedClassProvider(const CLSID& clsid, ClassProvider provider)
    : clsid_(clsid) {
  // The new entry is made before the table changes.
  std::map<CLSID, ClassProvider> made;
  // The entry is built in a local map, so std::bad_alloc is thrown before the shared table is
  // touched. The node is then extracted and moved whole into the table.
  if (provider) made.emplace(clsid, std::move(provider));
  previous_ = ExchangeProvider(clsid, made.empty() ? ProviderEntry() : made.extract(made.begin()));
}

// Puts back the entry replaced, allocating nothing; the own one goes with
// the statement's end.
ScopedClassProvider::~ScopedClassProvider() { ExchangeProvider(clsid_, std::move(previous_)); }

BSTR SysAllocString(const OLECHAR* text) {
  if (text == nullptr) return nullptr;
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  if (length > std::numeric_limits<UINT>::max()) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(length));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  // The byte length, units times 2, is stored in 32 bits. Lengths above UINT max / 2 would
  // overflow it.
  if (length > std::numeric_limits<UINT>::max() / 2) return nullptr;  // the byte length is 32-bit
  if (!TakeBstrAllocation()) return nullptr;
  const std::size_t units = static_cast<std::size_t>(length) + 1;
  // Guards the size_t arithmetic of header plus units, including the terminating unit, before
  // malloc.
  if (units > (std::numeric_limits<std::size_t>::max() - kBstrHeader) / sizeof(OLECHAR)) {
    return nullptr;
  }
  auto* block = static_cast<unsigned char*>(std::malloc(kBstrHeader + units * sizeof(OLECHAR)));
  if (block == nullptr) return nullptr;
  // The check above keeps this product within uint32_t.
  const uint32_t bytes = length * 2;  // the length in bytes of UTF-16 units
  // The length goes in the last four header bytes, directly before the text, which is where
  // SysStringLen reads it.
  std::memcpy(block + kBstrHeader - sizeof bytes, &bytes, sizeof bytes);
  auto* result = reinterpret_cast<BSTR>(block + kBstrHeader);
  if (text != nullptr) {
    std::memcpy(result, text, length * sizeof(OLECHAR));
  } else {
    std::memset(result, 0, length * sizeof(OLECHAR));
  }
  // The terminating zero is always written, even when the text holds zero units of its own.
  result[length] = 0;
  return result;
}

void SysFreeString(BSTR text) {
  if (text != nullptr) std::free(reinterpret_cast<unsigned char*>(text) - kBstrHeader);
}

UINT SysStringLen(BSTR text) {
  if (text == nullptr) return 0;
  uint32_t bytes = 0;
  std::memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - sizeof bytes, sizeof bytes);
  // Converts the stored byte count back to UTF-16 units.
  return bytes / 2;
}

void FailBstrAllocationsAfterForTesting(int count) { bstr_allocations_left = count; }

void* CoTaskMemAlloc(std::size_t size) { return std::malloc(size); }
void* CoTaskMemRealloc(void* block, std::size_t size) { return std::realloc(block, size); }
void CoTaskMemFree(void* block) { std::free(block); }

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lower_bound, ULONG count) {
  if (type != VT_UI1) return nullptr;
  auto* array = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
  if (array == nullptr) return nullptr;
  // At least one byte is allocated, so a zero-element vector still gets non-null data and is not
  // mistaken for an allocation failure.
  array->pvData = std::calloc(count == 0 ? 1 : count, 1);
  if (array->pvData == nullptr) {
    std::free(array);
    return nullptr;
  }
  array->cDims = 1;
  array->cbElements = 1;
  array->rgsabound[0].cElements = count;
  array->rgsabound[0].lLbound = lower_bound;
  return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  if (array == nullptr) return E_INVALIDARG;
  std::free(array->pvData);
  std::free(array);
  return S_OK;
}

WORD ComError::WCode() const {
  const auto code = static_cast<uint32_t>(hr_);
  // Inside the dispatch range the result is the offset from its first code. For example,
  // 0x80040205 gives 5; codes outside the range give 0.
  return code >= kDispatchFirst && code <= kDispatchLast ? static_cast<WORD>(code - kDispatchFirst)
                                                         : 0;
}

std::wstring ComError::ErrorMessage() const {
  std::wstring text = HresultText(hr_);
  if (!text.empty()) return text;
  char buffer[40];
  // For example, 0x80040205 has no table message and yields "IDispatch error #5".
  if (WCode() != 0) {
    std::snprintf(buffer, sizeof buffer, "IDispatch error #%d", static_cast<int>(WCode()));
  } else {
    std::snprintf(buffer, sizeof buffer, "Unknown error 0x%0" PRIX32, static_cast<uint32_t>(hr_));
  }
  // The ASCII bytes are widened one per wchar_t.
  return std::wstring(buffer, buffer + std::strlen(buffer));
}

void ThrowComError(HRESULT hr) { throw ComError(hr); }

std::wstring HresultText(HRESULT hr) {
  for (const HresultMessage& message : kHresultMessages) {
    if (message.hr == hr) return message.text;
  }
  return std::wstring();
}

long LiveComObjects() { return live_objects.load(); }

namespace detail {
// The same counter that LiveComObjects reads.
void CountComObject(int delta) { live_objects += delta; }
}  // namespace detail

}  // namespace platform
