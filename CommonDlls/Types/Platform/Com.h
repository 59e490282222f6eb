// The component-object facility of the platform layer, in place of the
// system's COM runtime: status codes (HRESULT), class and interface
// identifiers, the IUnknown and IDispatch interfaces, initialisation per
// thread, creation of objects by class identifier, length-prefixed wide
// strings (BSTR), 16-bit truth values, byte arrays, the task allocator and
// the COM error exception.
//
// No class is installed on this system: CoCreateInstance finds only the
// providers that tests register by class identifier and answers
// REGDB_E_CLASSNOTREG for every other class, as a machine without the
// component does.
//
// Interfaces are abstract classes whose virtual functions sit in the order of
// the interface's table slots: 0 to 2 IUnknown, 3 to 6 IDispatch, an
// interface's own methods from 7. They have no virtual destructor, which would
// take a slot; objects are freed by their own Release.
//
// Wide text is UTF-16, one unit per wchar_t (the project's text convention),
// so a BSTR holds UTF-16 units.
//
// Thread safety: every function may be called from any thread. Initialisation
// is counted per thread; the provider table is shared and locked. This layer
// never writes to the system's logs.
#ifndef TYPES_PLATFORM_COM_H_
#define TYPES_PLATFORM_COM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "Types/TypesExport.h"

namespace platform {

using HRESULT = int32_t;
using ULONG = uint32_t;
using LONG = int32_t;
using UINT = uint32_t;
using LCID = uint32_t;
using DISPID = int32_t;
using WORD = uint16_t;
using OLECHAR = wchar_t;
using BSTR = OLECHAR*;
using VARIANT_BOOL = int16_t;
using VARTYPE = uint16_t;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Status codes (the Windows values).
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Context and initialisation flags, accepted as Windows defines them.
constexpr uint32_t CLSCTX_INPROC_SERVER = 0x1;
constexpr uint32_t CLSCTX_INPROC_HANDLER = 0x2;
constexpr uint32_t CLSCTX_LOCAL_SERVER = 0x4;
constexpr uint32_t CLSCTX_REMOTE_SERVER = 0x10;
constexpr uint32_t CLSCTX_ALL =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr uint32_t COINIT_MULTITHREADED = 0x0;
constexpr uint32_t COINIT_APARTMENTTHREADED = 0x2;

// A class or interface identifier in the Windows memory layout.
struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;

constexpr bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}
constexpr bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
TYPES_API bool operator<(const GUID& a, const GUID& b);

namespace detail {
constexpr uint32_t HexDigit(char c) {
  return c >= '0' && c <= '9'   ? static_cast<uint32_t>(c - '0')
         : c >= 'a' && c <= 'f' ? static_cast<uint32_t>(c - 'a' + 10)
         : c >= 'A' && c <= 'F' ? static_cast<uint32_t>(c - 'A' + 10)
                                : throw "not a hexadecimal digit";
}
constexpr uint32_t HexAt(const char* text, int at, int digits) {
  uint32_t value = 0;
  for (int i = 0; i < digits; ++i) value = value * 16 + HexDigit(text[at + i]);
  return value;
}
}  // namespace detail

// The identifier of the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
// for constants; a malformed text does not compile.
template <std::size_t N>
constexpr GUID GuidFromRegistryText(const char (&text)[N]) {
  static_assert(N == 39, "a GUID in registry form has 38 characters");
  if (text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-' ||
      text[37] != '}') {
    throw "not a GUID in registry form";
  }
  GUID guid{detail::HexAt(text, 1, 8),
            static_cast<uint16_t>(detail::HexAt(text, 10, 4)),
            static_cast<uint16_t>(detail::HexAt(text, 15, 4)),
            {}};
  const int at[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) guid.Data4[i] = static_cast<uint8_t>(detail::HexAt(text, at[i], 2));
  return guid;
}

// The identifier as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
TYPES_API std::string GuidToRegistryText(const GUID& guid);

constexpr IID IID_IUnknown = GuidFromRegistryText("{00000000-0000-0000-C000-000000000046}");
constexpr IID IID_IDispatch = GuidFromRegistryText("{00020400-0000-0000-C000-000000000046}");
constexpr IID IID_IRunnableObject = GuidFromRegistryText("{00000126-0000-0000-C000-000000000046}");

// Slots 0 to 2. QueryInterface sets *object to an added reference, or to
// null with a failing code (E_NOINTERFACE for an interface the object lacks).
class IUnknown {
 public:
  virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

// Slots 3 to 6. The system never calls them (it binds early, through the
// own slots); the argument structures it never builds are opaque here.
class IDispatch : public IUnknown {
 public:
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID locale, void** info) = 0;
  virtual HRESULT GetIDsOfNames(const IID& iid, OLECHAR** names, UINT count, LCID locale,
                                DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, const IID& iid, LCID locale, WORD flags, void* params,
                         void* result, void* exception_info, UINT* argument_error) = 0;

 protected:
  ~IDispatch() = default;
};

// What OleRun asks an object for; an object without it counts as running.
class IRunnableObject : public IUnknown {
 public:
  virtual HRESULT Run(void* bind_context) = 0;

 protected:
  ~IRunnableObject() = default;
};

// Initialisation of the calling thread, counted: the first call of a thread
// gives S_OK, each further one S_FALSE; each needs its CoUninitialize.
// COINIT_APARTMENTTHREADED and COINIT_MULTITHREADED are accepted; a thread
// asking for the other model than its first call gets RPC_E_CHANGED_MODE
// (not counted).
TYPES_API HRESULT CoInitialize(void* reserved);
TYPES_API HRESULT CoInitializeEx(void* reserved, uint32_t flags);
// Takes back one initialisation of the calling thread; none left: nothing.
TYPES_API void CoUninitialize();
// True while the calling thread holds an initialisation.
TYPES_API bool IsComInitialized();

// Creates an object of `clsid` and asks it for `iid`. *object is null unless
// S_OK. CO_E_NOTINITIALIZED on a thread without initialisation,
// CLASS_E_NOAGGREGATION with an outer object, REGDB_E_CLASSNOTREG for a
// class without provider, else the provider's failure or QueryInterface's
// answer (E_NOINTERFACE). The context flags are accepted.
TYPES_API HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, uint32_t context,
                                   const IID& iid, void** object);
// Puts the object into its running state: calls IRunnableObject::Run when the
// object has that interface, else S_OK. E_INVALIDARG for null.
TYPES_API HRESULT OleRun(IUnknown* object);

// A provider makes one new object of its class (holding one reference) into
// *object and answers S_OK, or answers a failing code.
using ClassProvider = std::function<HRESULT(IUnknown** object)>;
// Registers `provider` for `clsid`, replacing an earlier one; an empty
// function removes the class. For tests: nothing registers a class otherwise.
TYPES_API void RegisterClassProvider(const CLSID& clsid, ClassProvider provider);

// A provider registered for the life of the object (an empty one removes
// the class); the class it replaced (or none) comes back afterwards, in
// place of whatever the class has then. The constructor may throw
// std::bad_alloc and then changes nothing; the destructor allocates
// nothing.
class TYPES_API ScopedClassProvider {
 public:
  ScopedClassProvider(const CLSID& clsid, ClassProvider provider);
  ~ScopedClassProvider();
  ScopedClassProvider(const ScopedClassProvider&) = delete;
  ScopedClassProvider& operator=(const ScopedClassProvider&) = delete;

 private:
  CLSID clsid_;
  // The replaced class's entry of the provider table, taken out whole, so
  // that putting it back needs no new one.
  std::map<CLSID, ClassProvider>::node_type previous_;
};

// Length-prefixed wide strings. The length counts UTF-16 units; the text is
// followed by a zero unit and may hold zero units of its own. Null is a
// valid BSTR and means the empty text. Allocation failure gives null.
TYPES_API BSTR SysAllocString(const OLECHAR* text);
TYPES_API BSTR SysAllocStringLen(const OLECHAR* text, UINT length);  // text null: zero units
TYPES_API void SysFreeString(BSTR text);                             // null: nothing
TYPES_API UINT SysStringLen(BSTR text);                              // null: 0

// The task allocator: the C heap.
TYPES_API void* CoTaskMemAlloc(std::size_t size);
TYPES_API void* CoTaskMemRealloc(void* block, std::size_t size);
TYPES_API void CoTaskMemFree(void* block);

// One-dimensional arrays of bytes, the only kind the system exchanges.
constexpr VARTYPE VT_UI1 = 17;
struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};
struct SAFEARRAY {
  uint16_t cDims;
  uint16_t fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
};
// A zeroed array of `count` elements of `type` from index `lower_bound`;
// null for another type than VT_UI1 or when it cannot be allocated.
TYPES_API SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lower_bound, ULONG count);
// Frees the array and its data; E_INVALIDARG for null.
TYPES_API HRESULT SafeArrayDestroy(SAFEARRAY* array);

// The COM error exception. Like the system's, it is no std::exception, so a
// handler of standard exceptions does not take it.
class TYPES_API ComError {
 public:
  explicit ComError(HRESULT hr) : hr_(hr) {}
  HRESULT Error() const { return hr_; }
  // The dispatch error number: hr - 0x80040200 for the dispatch range
  // 0x80040200 to 0x8004FFFF, else 0.
  WORD WCode() const;
  // The text of the code: the message of the system table (HresultText)
  // when it has one, else "IDispatch error #<WCode>" in the dispatch range,
  // else "Unknown error 0x<hr in upper-case hexadecimal>".
  std::wstring ErrorMessage() const;

 private:
  HRESULT hr_;
};

// Throws ComError(hr).
[[noreturn]] TYPES_API void ThrowComError(HRESULT hr);

// The message that this system's table holds for `hr`, without a final line
// break; empty when the table has none.
TYPES_API std::wstring HresultText(HRESULT hr);

}  // namespace platform

#endif  // TYPES_PLATFORM_COM_H_
