// The component-object stand-in: initialisation per thread, creation from
// registered providers, OleRun, BSTRs, byte arrays, the COM error's texts
// and the table slots of the interfaces.
#include "Types/Platform/Com.h"

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "Types/Platform/internal/ComObject.h"

using namespace platform;

namespace {

// Fixed identifiers for the registered class and for the one interface Test answers to. Being
// constexpr, they prove GuidFromRegistryText can run at compile time.
constexpr CLSID kClass = GuidFromRegistryText("{11111111-2222-3333-4444-555555555555}");
constexpr IID kInterface = GuidFromRegistryText("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");

// ITest adds one method after IDispatch's seven, so Answer must take slot 7. The protected
// destructor keeps callers from deleting through the interface; they must use Release.
class ITest : public IDispatch {
 public:
  virtual HRESULT Answer(LONG* value) = 0;

 protected:
  ~ITest() = default;
};

// Answer always writes 42, so a caller can tell a Test apart from anything else another provider
// made.
class Test final : public ComObject<ITest> {
 public:
  explicit Test(const IID& iid) : ComObject(iid) {}
  HRESULT Answer(LONG* value) override {
    *value = 42;
    return S_OK;
  }
};

// An object whose OleRun fails with `hr`.
class NotRunning final : public IRunnableObject {
 public:
  // Counts itself in at construction and out on its last Release, so LiveComObjects drops back to
  // zero. It starts with one reference, so the test's single Release destroys it.
  explicit NotRunning(HRESULT hr) : hr_(hr) { detail::CountComObject(1); }
  // Gives out only the two interfaces OleRun can ask for; any other IID clears the out-pointer and
  // fails.
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IRunnableObject) {
      *object = this;
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    // Decrements before comparing and returns the count left. At zero it uncounts and deletes
    // itself.
    if (--references_ > 0) return references_;
    detail::CountComObject(-1);
    delete this;
    return 0;
  }
  // Returns the stored result unchanged, so the test can compare OleRun's result with it.
  HRESULT Run(void*) override { return hr_; }

 private:
  HRESULT hr_;
  ULONG references_ = 1;
};

// Initialises COM for the test's thread for the lifetime of the scope. The requirement stops the
// case if the thread was already initialised, since a repeat call gives S_FALSE.
struct ComThread {
  ComThread() { BOOST_TEST_REQUIRE(CoInitialize(nullptr) == S_OK); }
  ~ComThread() { CoUninitialize(); }
};

// The table slot of a virtual member function: the Itanium C++ ABI keeps a
// pointer to a virtual member as 1 + its byte offset in the table.
template <class Member>
std::ptrdiff_t SlotOf(Member member) {
  // Mirrors the Itanium layout of a member pointer: the pointer-or-slot word, then the
  // this-adjustment. The static_assert stops the build where the sizes differ.
  struct {
    std::uintptr_t pointer;
    std::ptrdiff_t adjustment;
  } representation;
  static_assert(sizeof(Member) == sizeof representation);
  std::memcpy(&representation, &member, sizeof representation);
  // For slot 7 with 8-byte pointers, the stored word is 1 + 7*8 = 57, and (57 - 1) / 8 = 7.
  return static_cast<std::ptrdiff_t>((representation.pointer - 1) / sizeof(void*));
}

}  // namespace

// The table order must be IUnknown's three methods, then IDispatch's four, then the interface's
// own. Any shift would make calls through the table reach the wrong method.
BOOST_AUTO_TEST_CASE(InterfacesKeepTheirTableSlots) {
  BOOST_TEST(SlotOf(&IUnknown::QueryInterface) == 0);
  BOOST_TEST(SlotOf(&IUnknown::AddRef) == 1);
  BOOST_TEST(SlotOf(&IUnknown::Release) == 2);
  BOOST_TEST(SlotOf(&IDispatch::GetTypeInfoCount) == 3);
  BOOST_TEST(SlotOf(&IDispatch::GetTypeInfo) == 4);
  BOOST_TEST(SlotOf(&IDispatch::GetIDsOfNames) == 5);
  BOOST_TEST(SlotOf(&IDispatch::Invoke) == 6);
  BOOST_TEST(SlotOf(&ITest::Answer) == 7);
  BOOST_TEST(SlotOf(&Test::Answer) == 7);  // the object's own destructor comes after
}

BOOST_AUTO_TEST_CASE(GuidsParseIntoTheWindowsMemoryLayout) {
  // The first three fields are stored little-endian, so 00112233 becomes 33 22 11 00, while the
  // last eight bytes keep their text order. Mixed-case input is accepted, and the text comes back
  // in upper case.
  constexpr GUID guid = GuidFromRegistryText("{00112233-4455-6677-8899-aAbBcCdDeEfF}");
  const unsigned char expected[16] = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                      0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  static_assert(sizeof(GUID) == 16);
  BOOST_TEST(std::memcmp(&guid, expected, 16) == 0);
  BOOST_TEST(GuidToRegistryText(guid) == "{00112233-4455-6677-8899-AABBCCDDEEFF}");
  BOOST_TEST(GuidToRegistryText(IID_IDispatch) == "{00020400-0000-0000-C000-000000000046}");
  BOOST_TEST((guid != IID_IUnknown));
  BOOST_TEST((IID_IUnknown < guid));
}

// Initialisation is counted per thread. The first call gives S_OK and a repeat gives S_FALSE, and
// each of these needs its own CoUninitialize. Asking for the other threading model gives
// RPC_E_CHANGED_MODE and adds no count, as the two uninitialisations below show.
BOOST_AUTO_TEST_CASE(InitialisationIsCountedPerThread) {
  BOOST_TEST(!IsComInitialized());
  BOOST_TEST(CoInitialize(nullptr) == S_OK);
  BOOST_TEST(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) == S_FALSE);
  BOOST_TEST(CoInitializeEx(nullptr, COINIT_MULTITHREADED) == RPC_E_CHANGED_MODE);
  bool other_thread_initialised = true;
  std::thread([&] { other_thread_initialised = IsComInitialized(); }).join();
  BOOST_TEST(!other_thread_initialised);
  CoUninitialize();
  BOOST_TEST(IsComInitialized());
  CoUninitialize();
  BOOST_TEST(!IsComInitialized());
  CoUninitialize();  // one too many: harmless
  // Once the count is back to zero, the thread may choose the other model.
  BOOST_TEST(CoInitializeEx(nullptr, COINIT_MULTITHREADED) == S_OK);
  CoUninitialize();
}

BOOST_AUTO_TEST_CASE(CreationFindsOnlyRegisteredClasses) {
  struct Row {
    const char* name;
    bool initialise;
    bool registered;
    IUnknown* outer;
    HRESULT provider;
    IID iid;
    HRESULT expected;
  };
  // A non-null outer pointer must be refused with CLASS_E_NOAGGREGATION.
  IUnknown* const some_outer = reinterpret_cast<IUnknown*>(std::uintptr_t{16});
  const Row rows[] = {
      {"made and asked for its interface", true, true, nullptr, S_OK, kInterface, S_OK},
      {"asked for IUnknown", true, true, nullptr, S_OK, IID_IUnknown, S_OK},
      {"asked for an interface it lacks", true, true, nullptr, S_OK, IID_IRunnableObject,
       E_NOINTERFACE},
      {"class not registered", true, false, nullptr, S_OK, kInterface, REGDB_E_CLASSNOTREG},
      {"thread without COM", false, true, nullptr, S_OK, kInterface, CO_E_NOTINITIALIZED},
      {"an outer object", true, true, some_outer, S_OK, kInterface, CLASS_E_NOAGGREGATION},
      {"the provider fails", true, true, nullptr, E_OUTOFMEMORY, kInterface, E_OUTOFMEMORY},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      // The row without initialisation checks for CO_E_NOTINITIALIZED. The others are paired with
      // the CoUninitialize after the inner block, so the provider's scope ends first.
      if (row.initialise) CoInitialize(nullptr);
      {
        ScopedClassProvider provider(kClass, [&](IUnknown** object) {
          if (FAILED(row.provider)) return row.provider;
          *object = new Test(kInterface);
          return S_OK;
        });
        // Registering null over the scoped provider makes the class look unregistered until the
        // scope ends.
        if (!row.registered) RegisterClassProvider(kClass, nullptr);
        // Starts non-null, so the next check proves that a failed creation clears the out-pointer.
        void* object = reinterpret_cast<void*>(std::uintptr_t{8});
        BOOST_TEST(CoCreateInstance(kClass, row.outer, CLSCTX_ALL, row.iid, &object) ==
                   row.expected);
        BOOST_TEST((object != nullptr) == (row.expected == S_OK));
        if (object != nullptr) static_cast<IUnknown*>(object)->Release();
        // In the E_NOINTERFACE row the provider did make a Test, so a count of zero here shows
        // creation released it.
        BOOST_TEST(LiveComObjects() == 0);
      }
      if (row.initialise) CoUninitialize();
    }
  }
}

BOOST_AUTO_TEST_CASE(ScopedProviderRestoresTheOneBefore) {
  ComThread com;
  int made_by = 0;
  ScopedClassProvider outer(kClass, [&](IUnknown** object) {
    made_by = 1;
    *object = new Test(kInterface);
    return S_OK;
  });
  {
    // The inner provider shadows the outer one, and its E_FAIL passes straight through
    // CoCreateInstance. Leaving the block brings back the outer provider.
    ScopedClassProvider inner(kClass, [&](IUnknown**) {
      made_by = 2;
      return E_FAIL;
    });
    void* object = nullptr;
    BOOST_TEST(CoCreateInstance(kClass, nullptr, CLSCTX_ALL, kInterface, &object) == E_FAIL);
    BOOST_TEST(made_by == 2);
  }
  ITest* test = nullptr;
  BOOST_TEST(CoCreateInstance(kClass, nullptr, CLSCTX_ALL, kInterface,
                              reinterpret_cast<void**>(&test)) == S_OK);
  BOOST_TEST(made_by == 1);
  LONG value = 0;
  BOOST_TEST(test->Answer(&value) == S_OK);
  BOOST_TEST(value == 42);
  // Zero means the object made by the outer provider had no reference left beyond the caller's.
  BOOST_TEST(test->Release() == 0u);
  BOOST_TEST(LiveComObjects() == 0);
}

BOOST_AUTO_TEST_CASE(OleRunAsksTheObjectToRun) {
  BOOST_TEST(OleRun(nullptr) == E_INVALIDARG);
  Test* plain = new Test(kInterface);
  BOOST_TEST(OleRun(plain) == S_OK);  // no IRunnableObject: already running
  plain->Release();
  for (HRESULT hr : {S_OK, E_FAIL}) {
    NotRunning* object = new NotRunning(hr);
    BOOST_TEST(OleRun(object) == hr);
    object->Release();
  }
  BOOST_TEST(LiveComObjects() == 0);
}

BOOST_AUTO_TEST_CASE(BstrsCarryTheirLengthAndZeroUnits) {
  // The units hold a zero and a surrogate pair, so the length must be stored rather than found by
  // scanning. The unit after the last must still be a terminating zero.
  const wchar_t units[] = {L'a', 0, 0xD83D, 0xDE00, L'z'};
  BSTR text = SysAllocStringLen(units, 5);
  BOOST_TEST_REQUIRE(text != nullptr);
  BOOST_TEST(SysStringLen(text) == 5u);
  BOOST_TEST(std::wstring(text, 5) == std::wstring(units, 5));
  BOOST_TEST(text[5] == L'\0');
  SysFreeString(text);

  text = SysAllocString(L"abc");
  BOOST_TEST(SysStringLen(text) == 3u);
  SysFreeString(text);
  // A null source with a length gives that many zero units plus the terminator.
  text = SysAllocStringLen(nullptr, 2);
  BOOST_TEST(SysStringLen(text) == 2u);
  BOOST_TEST((text[0] == 0 && text[1] == 0 && text[2] == 0));
  SysFreeString(text);

  // Null is refused on allocation, has length 0 and may be freed.
  BOOST_TEST(SysAllocString(nullptr) == nullptr);
  BOOST_TEST(SysStringLen(nullptr) == 0u);
  SysFreeString(nullptr);

  // With 1, one more allocation succeeds and the next fails. -1 ends the failing.
  FailBstrAllocationsAfterForTesting(1);
  BSTR first = SysAllocString(L"x");
  BOOST_TEST(first != nullptr);
  BOOST_TEST(SysAllocString(L"y") == nullptr);
  FailBstrAllocationsAfterForTesting(-1);
  BSTR again = SysAllocString(L"y");
  BOOST_TEST(again != nullptr);
  SysFreeString(first);
  SysFreeString(again);
}

BOOST_AUTO_TEST_CASE(ByteArraysAndTheTaskAllocator) {
  // A one-dimensional byte vector with lower bound 0 and three zeroed elements. A zero count still
  // gives an array, shown below.
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 3);
  BOOST_TEST_REQUIRE(array != nullptr);
  BOOST_TEST(array->cDims == 1);
  BOOST_TEST(array->cbElements == 1u);
  BOOST_TEST(array->rgsabound[0].cElements == 3u);
  const auto* data = static_cast<const unsigned char*>(array->pvData);
  BOOST_TEST((data[0] == 0 && data[1] == 0 && data[2] == 0));
  BOOST_TEST(SafeArrayDestroy(array) == S_OK);
  SAFEARRAY* empty = SafeArrayCreateVector(VT_UI1, 0, 0);
  BOOST_TEST(empty->rgsabound[0].cElements == 0u);
  SafeArrayDestroy(empty);
  BOOST_TEST(SafeArrayCreateVector(VARTYPE{8}, 0, 3) == nullptr);  // only bytes
  BOOST_TEST(SafeArrayDestroy(nullptr) == E_INVALIDARG);

  // The reallocated block replaces the old pointer before it is freed. Freeing null is accepted.
  void* block = CoTaskMemAlloc(8);
  BOOST_TEST(block != nullptr);
  block = CoTaskMemRealloc(block, 64);
  CoTaskMemFree(block);
  CoTaskMemFree(nullptr);
}

// Dispatch codes are numbered from 0x80040200: 0x80040201 gives #1, and 0x8004FFFF - 0x80040200 =
// 0xFDFF = 65023. Unknown codes print in hex without leading zeros, as 0x2 shows.
BOOST_AUTO_TEST_CASE(ComErrorDescribesItsCode) {
  struct Row {
    uint32_t hr;
    std::wstring message;
  };
  const Row rows[] = {
      {0x80040154u, L"The class is not registered."},
      {0x800401F0u, L"The component-object library has not been initialised."},
      {0x8007000Eu, L"There is not enough memory to complete the operation."},
      {0x80040201u, L"IDispatch error #1"},
      {0x8004FFFFu, L"IDispatch error #65023"},
      {0x80040200u, L"Unknown error 0x80040200"},  // dispatch number 0
      {0x800401FFu, L"Unknown error 0x800401FF"},  // just below the dispatch range
      {0x80070002u, L"Unknown error 0x80070002"},
      {0x00000002u, L"Unknown error 0x2"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(std::hex << row.hr) {
      const ComError error(static_cast<HRESULT>(row.hr));
      BOOST_TEST(static_cast<uint32_t>(error.Error()) == row.hr);
      BOOST_TEST(error.ErrorMessage() == row.message);
    }
  }
  // ThrowComError must throw a ComError that carries the code it was given.
  BOOST_CHECK_EXCEPTION(ThrowComError(E_FAIL), ComError,
                        [](const ComError& error) { return error.Error() == E_FAIL; });
}
