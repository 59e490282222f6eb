// Registry settings shared by the whole system: the per-product root names,
// the process-wide registry root and instance key, text values (narrow and
// wide, optionally with an expiry time stored inside the value), deleting
// values and key trees, copying one value, telling a value's kind,
// enumerating sub-keys or values, and the header templates for numeric values.
//
// Texts: narrow sub-keys, value names and values are in the ANSI code page as
// the registry's narrow functions take them; wide ones are UTF-16.
//
// Access: every operation that takes a DWORD access argument or-combines it
// with KEY_READ for reading, KEY_WRITE for writing and KEY_ALL_ACCESS for
// deleting and copying. Pass getRegSamModifier() (the 64-bit view); the
// overloads without the argument do so themselves.
//
// Failure: nothing throws for a registry failure. Reads give the caller's
// default or an empty result, for a key or value that is not there and for
// a store that gives no answer alike (busy, an I/O error, no descriptor
// free); writes and deletes give false, except where a function says
// otherwise. What keeps a value read for the process reads it through the
// forms of internal/RegistryAnswers.h, which tell the two apart.
//
// Threads: every operation opens and closes its own keys and may run on any
// thread. The registry root and instance key are plain process-wide texts
// without a lock: the host sets them once at start, before other threads use
// them. An Enumerator is used by one thread at a time.
#ifndef TYPES_BASE_REGISTRY_H_
#define TYPES_BASE_REGISTRY_H_

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include "Types/Platform/RegistryStore.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace Registry {

using HKEY = platform::HKEY;
using DWORD = platform::DWORD;
using FILETIME = platform::FILETIME;

// ---- root names -----------------------------------------------------------

// "Software\Velorin", with a closing "\" when `withBackslash`.
TYPES_API std::string GET_REGISTRY_HKEY_SOFTWARE_AND_COMPANY(bool withBackslash);
TYPES_API std::wstring GET_REGISTRY_HKEY_SOFTWARE_AND_COMPANYW(bool withBackslash);
// The version root: "Software\Velorin\Tessaron.QZ<year>_RV\".
TYPES_API std::string GET_REGISTRY_HKEY_ROOTNAME(int32_t year);
TYPES_API std::wstring GET_REGISTRY_HKEY_ROOTNAMEW(int32_t year);
// "Tessaron.QZ<year>_RV".
TYPES_API std::string GET_REGISTRY_ROOTNAME(int32_t year);
TYPES_API std::wstring GET_REGISTRY_ROOTNAMEW(int32_t year);
// "TessaronQZ<year>_RV.exe".
TYPES_API std::string GET_EXECUTABLE_NAME(int32_t year);
TYPES_API std::wstring GET_EXECUTABLE_NAMEW(int32_t year);
// Appends the visible edition suffix " RV" to `name`.
TYPES_API void AppendVisibleSpecialEditionExtensionName(std::string& name);

// ---- process-wide root and instance key -------------------------------------

// The host's own settings key (below HKEY_CURRENT_USER or
// HKEY_LOCAL_MACHINE, ending in "\"); empty until the host sets it.
TYPES_API void setRegistryRoot(const std::string& root);
TYPES_API std::string getRegistryRoot();
// The root converted by the narrow-to-wide rule (UTF-8 when the text is
// well-formed UTF-8 with a multi-byte sequence, else the ANSI code page).
TYPES_API std::wstring getRegistryRootW();
// The registry root followed directly by `subKey` (no separator inserted).
TYPES_API std::string makeSubKeyVersionSpecific(const std::string& subKey);
TYPES_API std::wstring makeSubKeyVersionSpecificW(const std::wstring& subKey);

TYPES_API void setInstanceKey(const std::string& key);
TYPES_API std::string getInstanceKey();
TYPES_API std::wstring getInstanceKeyW();

// The access flag of the 64-bit registry view (KEY_WOW64_64KEY, 256).
TYPES_API DWORD getRegSamModifier();

// ---- text values ------------------------------------------------------------

// The text of value `valueName` of root\subKey, or `defaultText` (null:
// empty) when the key or value cannot be read. With `honourExpiry`, a value
// with an expiry time gives its value part while valid and the default once
// expired; without it the stored text comes back as it is, markers included.
// The result ends at the value's first zero byte. Running out of memory
// raises std::bad_alloc.
TYPES_API std::string ReadString(HKEY root, const std::string& subKey, const std::string& valueName,
                                 const char* defaultText, DWORD access, bool honourExpiry);

// The wide text of the value, or `defaultText` (null: empty); no expiry
// handling. The result ends at the first zero unit.
TYPES_API std::wstring ReadStringW(HKEY root, const std::wstring& subKey,
                                   const std::wstring& valueName, const wchar_t* defaultText,
                                   DWORD access);

// Writes `value` as REG_SZ, creating the key when it does not exist. A
// `lifetimeSeconds` of 1 or more stores the value with an expiry time of now
// plus the lifetime, or the largest 64-bit number when the sum would pass it
// (a value that never expires). True when the value was set.
TYPES_API bool WriteString(HKEY root, const std::string& subKey, const std::string& valueName,
                           const std::string& value, DWORD access, int64_t lifetimeSeconds = 0);
TYPES_API bool WriteString(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                           const std::wstring& value, DWORD access);

// The stored text without its terminator (no expiry or kind check); empty
// when the key or value cannot be read. A value without room for a
// terminator (0 bytes narrow, under 2 bytes wide) gives an empty text.
TYPES_API std::optional<std::string> ReadStringOptional(HKEY root, const std::string& subKey,
                                                        const std::string& valueName, DWORD access);
TYPES_API std::optional<std::string> ReadStringOptional(HKEY root, const std::string& subKey,
                                                        const std::string& valueName);
TYPES_API std::optional<std::wstring> ReadStringOptional(HKEY root, const std::wstring& subKey,
                                                         const std::wstring& valueName,
                                                         DWORD access);
TYPES_API std::optional<std::wstring> ReadStringOptional(HKEY root, const std::wstring& subKey,
                                                         const std::wstring& valueName);

// ---- deleting and copying ---------------------------------------------------

// Deletes one value. True when the key does not exist (nothing to delete);
// false when the key exists without that value; else whether the delete
// worked.
TYPES_API bool DeleteValue(HKEY root, const std::string& subKey, const std::string& valueName,
                           DWORD access);
TYPES_API bool DeleteValue(HKEY root, const std::string& subKey, const std::string& valueName);
TYPES_API bool DeleteValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                           DWORD access);
TYPES_API bool DeleteValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName);

// Deletes root\subKey with all its sub-keys and values. True when the key
// does not exist.
TYPES_API bool DeleteKey(HKEY root, const std::string& subKey, DWORD access);
TYPES_API bool DeleteKey(HKEY root, const std::string& subKey);
TYPES_API bool DeleteKey(HKEY root, const std::wstring& subKey, DWORD access);
TYPES_API bool DeleteKey(HKEY root, const std::wstring& subKey);

// Copies one value (kind and bytes), not a key tree, creating the target key
// when needed. When the source value cannot be read nothing is written: the
// result is true when neither the source key nor the target key exists, and
// false otherwise (an existing target value is left as it is).
TYPES_API bool CopyKey(HKEY sourceRoot, const std::string& sourceSubKey,
                       const std::string& sourceValueName, HKEY targetRoot,
                       const std::string& targetSubKey, const std::string& targetValueName,
                       DWORD access);

// ---- kinds and enumeration -------------------------------------------------

enum DataTypes {
  DT_BINARY = 0,  // REG_BINARY
  DT_DWORD = 1,   // REG_DWORD, REG_DWORD_BIG_ENDIAN
  DT_QWORD = 2,   // REG_QWORD
  DT_STRING = 3,  // REG_SZ, REG_EXPAND_SZ, REG_LINK, REG_MULTI_SZ
};

// The kind of the value; empty when it cannot be read or has no DataTypes
// counterpart (REG_NONE, resource lists, unknown kinds).
TYPES_API std::optional<DataTypes> GetKeyType(HKEY root, const std::string& subKey,
                                              const std::string& valueName, DWORD access);

// Walks the sub-keys or the values of one key by index. Holds at most one
// open key, closed by Clear, by the next FindFirst and on destruction.
class TYPES_API Enumerator {
 public:
  enum eKeyType {
    eSubKey = 0,
    eValue = 1,
  };

  Enumerator();
  ~Enumerator();
  Enumerator(const Enumerator&) = delete;
  Enumerator& operator=(const Enumerator&) = delete;

  // Opens root\path for reading and reads its counts. True when that worked
  // and the key has at least one entry of kind `type`. A null path gives
  // false. `path` may be this walker's own path text.
  bool FindFirst(HKEY root, const char* path, eKeyType type, DWORD access);
  // Fetches the entry at the walk's index into subKeyName (with
  // lastWriteTime) or valueName and moves the index on. False past the count
  // read by FindFirst or when the fetch fails (a name too long for its
  // buffer, an entry removed meanwhile).
  bool FindNextSubKey();
  bool FindNextValue();
  // path + "\" + the current name.
  std::string GetSubKeyPath() const;
  std::string GetValuePath() const;
  // Closes the key and empties the path.
  void Clear();

  std::string path;
  HKEY key;
  char subKeyName[255];
  FILETIME lastWriteTime;
  char valueName[16383];
  uint32_t subKeyCount;
  uint32_t subKeyIndex;
  uint32_t valueCount;
  uint32_t valueIndex;
};

// Calls `function` with each sub-key name or value name of root\path, in
// registry order; stops at the first fetch that fails. A missing key or one
// without such entries never calls it. An empty function object raises
// std::bad_function_call at the first name. The calling thread's
// cancellation is held off for the whole walk, `function` included.
TYPES_API void Enumerate(HKEY root, const char* path, Enumerator::eKeyType type, DWORD access,
                         std::function<void(const char*)> function);

// ---- numeric values ----------------------------------------------------------
//
// Instantiated by each library that uses them, for 32-bit integers, bool and
// 64-bit integers. The forms without a root work on HKEY_CURRENT_USER.

namespace internal {

template <typename T>
constexpr bool kIsRegistryNumber = std::is_same<T, bool>::value ||
                                   (std::is_integral<T>::value &&
                                    (sizeof(T) == 4 || sizeof(T) == 8));

// The number that a value of `size` bytes (as the narrow query gives them,
// kind not looked at) stands for: an 8-byte value gives the 64-bit number;
// a value of 4 bytes or fewer fills the low bytes of a zeroed 4 and gives
// the 32-bit number sign-extended; any other size is no number (false).
// `eightBytes` tells which. Every read of a number goes by this rule.
inline bool NumberOfBytes(const unsigned char* bytes, std::size_t size, int64_t* number,
                          bool* eightBytes) {
  if (size != 8 && size > 4) return false;
  const bool eight = size == 8;
  unsigned char padded[8] = {};
  if (size > 0) std::memcpy(padded, bytes, size);
  uint64_t value = 0;
  for (int i = (eight ? 7 : 3); i >= 0; --i) value = (value << 8) | padded[i];
  *number = eight ? static_cast<int64_t>(value)
                  : static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(value)));
  *eightBytes = eight;
  return true;
}

// Reads value `valueName` of the open `key` as a number by the rule of
// NumberOfBytes; a value above 8 bytes fails too. One query with an 8-byte
// buffer reads the size and the bytes together, at one moment; `status`
// (when given) gets its status.
inline bool ReadNumberOfKey(HKEY key, const char* valueName, int64_t* number, bool* eightBytes,
                            platform::LONG* status = nullptr) {
  unsigned char bytes[8] = {};
  DWORD size = sizeof bytes;
  const platform::LONG queried =
      platform::RegQueryValueExA(key, valueName, nullptr, nullptr, bytes, &size);
  if (status != nullptr) *status = queried;
  return queried == platform::ERROR_SUCCESS && NumberOfBytes(bytes, size, number, eightBytes);
}

// The same for value `valueName` of root\subKey, opened for reading and
// closed on every path. The status of the step that failed (opening the
// key, the query; ERROR_MORE_DATA also for a value of 5 to 7 bytes, which
// is no number either), or ERROR_SUCCESS.
TYPES_API platform::LONG ReadNumberStatus(HKEY root, const std::string& subKey,
                                          const std::string& valueName, DWORD access,
                                          int64_t* number, bool* eightBytes);

inline bool ReadNumber(HKEY root, const std::string& subKey, const std::string& valueName,
                       DWORD access, int64_t* number, bool* eightBytes) {
  return ReadNumberStatus(root, subKey, valueName, access, number, eightBytes) ==
         platform::ERROR_SUCCESS;
}

// Whether `status` of ReadNumberStatus is the store's answer: the number
// was read, or there is none (the key or the value is not there, or the
// value has no number's size). Any other status (a busy store, an I/O
// error, no descriptor free) is no answer, which a caller that keeps what
// it reads for the process keeps nothing of.
inline bool IsNumberAnswer(platform::LONG status) {
  return status == platform::ERROR_SUCCESS || status == platform::ERROR_FILE_NOT_FOUND ||
         status == platform::ERROR_MORE_DATA;
}

template <typename T>
T FromNumber(int64_t number, bool eightBytes) {
  if constexpr (std::is_same<T, bool>::value) {
    return eightBytes ? (number & 0xFF) != 0 : static_cast<int32_t>(number) != 0;
  } else {
    return static_cast<T>(number);
  }
}

}  // namespace internal

template <typename T>
T ReadValue(HKEY root, const std::string& subKey, const std::string& valueName, T defaultValue,
            DWORD access) {
  static_assert(internal::kIsRegistryNumber<T>, "32-bit or 64-bit integers and bool only");
  int64_t number = 0;
  bool eightBytes = false;
  if (!internal::ReadNumber(root, subKey, valueName, access, &number, &eightBytes)) {
    return defaultValue;
  }
  return internal::FromNumber<T>(number, eightBytes);
}

template <typename T>
T ReadValue(const std::string& subKey, const std::string& valueName, T defaultValue, DWORD access) {
  return ReadValue<T>(platform::HKEY_CURRENT_USER, subKey, valueName, defaultValue, access);
}

// As ReadValue, with an empty optional in place of the default.
template <typename T = int64_t>
std::optional<T> ReadValueOptional(HKEY root, const std::string& subKey,
                                   const std::string& valueName,
                                   DWORD access = platform::KEY_WOW64_64KEY) {
  static_assert(internal::kIsRegistryNumber<T>, "32-bit or 64-bit integers and bool only");
  int64_t number = 0;
  bool eightBytes = false;
  if (!internal::ReadNumber(root, subKey, valueName, access, &number, &eightBytes)) {
    return std::nullopt;
  }
  return internal::FromNumber<T>(number, eightBytes);
}

template <typename T = int64_t>
std::optional<T> ReadValueOptional(const std::string& subKey, const std::string& valueName) {
  return ReadValueOptional<T>(platform::HKEY_CURRENT_USER, subKey, valueName);
}

namespace internal {

// The stored form of a number: REG_QWORD for 64-bit integers, else
// REG_DWORD (a bool as 1 or 0), little-endian into `bytes`; gives the kind.
template <typename T>
DWORD NumberBytes(T value, unsigned char (&bytes)[8]) {
  static_assert(kIsRegistryNumber<T>, "32-bit or 64-bit integers and bool only");
  const uint64_t number = std::is_same<T, bool>::value
                              ? (value ? 1u : 0u)
                              : static_cast<uint64_t>(static_cast<int64_t>(value));
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(number >> (8 * i));
  return sizeof(T) == 8 ? platform::REG_QWORD : platform::REG_DWORD;
}

// The narrow and the wide registry functions, chosen by the text type.
template <typename Text>
struct KeyFunctions;
template <>
struct KeyFunctions<std::string> {
  static constexpr auto open = platform::RegOpenKeyExA;
  static constexpr auto create = platform::RegCreateKeyExA;
  static constexpr auto set = platform::RegSetValueExA;
};
template <>
struct KeyFunctions<std::wstring> {
  static constexpr auto open = platform::RegOpenKeyExW;
  static constexpr auto create = platform::RegCreateKeyExW;
  static constexpr auto set = platform::RegSetValueExW;
};

// A key opened for the length of one operation: owned from the call that
// opens it (receive), closed on every path, an exception's too.
class ScopedKey {
 public:
  ScopedKey() = default;
  ~ScopedKey() { Close(); }
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;

  // Where the opening call puts the key; a key held before is closed first.
  HKEY* receive() {
    Close();
    return &key_;
  }
  HKEY get() const { return key_; }
  void Close() {
    if (key_ != nullptr) platform::RegCloseKey(key_);
    key_ = nullptr;
  }

 private:
  HKEY key_ = nullptr;
};

// Writes the number as WriteValue describes; true when the store took it,
// false when opening, creating or setting failed (a busy store, a full
// disk, no access).
template <typename T, typename Text>
[[nodiscard]] bool WriteNumber(HKEY root, const Text& subKey, const Text& valueName, T value,
                               DWORD access) {
  using Functions = KeyFunctions<Text>;
  ScopedKey key;
  platform::LONG status =
      Functions::open(root, subKey.c_str(), 0, access | platform::KEY_WRITE, key.receive());
  if (status == platform::ERROR_FILE_NOT_FOUND) {
    status = Functions::create(root, subKey.c_str(), 0, nullptr, platform::REG_OPTION_NON_VOLATILE,
                               access | platform::KEY_WRITE, nullptr, key.receive(), nullptr);
  }
  if (status != platform::ERROR_SUCCESS) return false;
  unsigned char bytes[8];
  const DWORD kind = NumberBytes(value, bytes);
  return Functions::set(key.get(), valueName.c_str(), 0, kind, bytes,
                        kind == platform::REG_QWORD ? 8 : 4) == platform::ERROR_SUCCESS;
}

}  // namespace internal

// Writes `value` of root\subKey: opens the key for writing, creates it (with
// its missing parents) when it does not exist, and writes nothing when
// either fails otherwise. 64-bit integers go in as REG_QWORD, the others as
// REG_DWORD.
template <typename T>
void WriteValue(HKEY root, const std::string& subKey, const std::string& valueName, T value,
                DWORD access) {
  (void)internal::WriteNumber(root, subKey, valueName, value, access);
}

// The same with a wide key path and value name. A path or name holding a
// zero unit names no key or value: nothing is written.
template <typename T>
void WriteValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName, T value,
                DWORD access) {
  if (subKey.find(L'\0') != std::wstring::npos || valueName.find(L'\0') != std::wstring::npos) {
    return;
  }
  (void)internal::WriteNumber(root, subKey, valueName, value, access);
}

template <typename T>
void WriteValue(const std::string& subKey, const std::string& valueName, T value, DWORD access) {
  WriteValue<T>(platform::HKEY_CURRENT_USER, subKey, valueName, value, access);
}

template <typename T>
void WriteValue(const std::wstring& subKey, const std::wstring& valueName, T value, DWORD access) {
  WriteValue<T>(platform::HKEY_CURRENT_USER, subKey, valueName, value, access);
}

}  // namespace Registry
}  // namespace TypesDll

#endif  // TYPES_BASE_REGISTRY_H_
