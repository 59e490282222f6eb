#include "Types/Base/Registry.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <limits>
#include <memory>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/Base/NumberText.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/ProductIdentity.h"
#include "Types/Base/internal/RegistryAnswers.h"
#include "Types/Base/internal/RegistryExpiry.h"
#include "Types/Platform/CodePage.h"

namespace TypesDll {
namespace Registry {

using platform::ERROR_FILE_NOT_FOUND;
using platform::ERROR_SUCCESS;
using platform::KEY_ALL_ACCESS;
using platform::KEY_READ;
using platform::KEY_WOW64_64KEY;
using platform::KEY_WRITE;
using platform::LONG;
using platform::REG_OPTION_NON_VOLATILE;

namespace {

// The expiry markers, built at load.
const std::string kExpiryStart = "-*#";
const std::string kExpiryEnd = "#*-";

const char kProduct[] = "Tessaron.QZ";
const char kExecutableStem[] = "TessaronQZ";
const std::string kEdition = std::string("_") + TypesDll::internal::kEditionCode;
const std::string kVisibleEdition = std::string(" ") + TypesDll::internal::kEditionCode;

std::string g_registry_root;
std::string g_instance_key;

std::atomic<int64_t (*)()> g_expiry_clock{nullptr};

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

using internal::ScopedKey;

// The registry's narrow and wide functions under one name each, so that
// every operation below is written once for both text widths.
LONG Open(HKEY root, const char* subKey, DWORD access, ScopedKey* key) {
  return platform::RegOpenKeyExA(root, subKey, 0, access, key->receive());
}
LONG Open(HKEY root, const wchar_t* subKey, DWORD access, ScopedKey* key) {
  return platform::RegOpenKeyExW(root, subKey, 0, access, key->receive());
}
LONG Create(HKEY root, const char* subKey, DWORD access, ScopedKey* key) {
  return platform::RegCreateKeyExA(root, subKey, 0, "", REG_OPTION_NON_VOLATILE, access, nullptr,
                                   key->receive(), nullptr);
}
LONG Create(HKEY root, const wchar_t* subKey, DWORD access, ScopedKey* key) {
  return platform::RegCreateKeyExW(root, subKey, 0, L"", REG_OPTION_NON_VOLATILE, access, nullptr,
                                   key->receive(), nullptr);
}
LONG Query(HKEY key, const char* name, DWORD* type, uint8_t* data, DWORD* size) {
  return platform::RegQueryValueExA(key, name, nullptr, type, data, size);
}
LONG Query(HKEY key, const wchar_t* name, DWORD* type, uint8_t* data, DWORD* size) {
  return platform::RegQueryValueExW(key, name, nullptr, type, data, size);
}
LONG Set(HKEY key, const char* name, DWORD type, const uint8_t* data, DWORD size) {
  return platform::RegSetValueExA(key, name, 0, type, data, size);
}
LONG Set(HKEY key, const wchar_t* name, DWORD type, const uint8_t* data, DWORD size) {
  return platform::RegSetValueExW(key, name, 0, type, data, size);
}
LONG SetKeyValue(HKEY root, const char* subKey, const char* name, DWORD type, const uint8_t* data,
                 DWORD size) {
  return platform::RegSetKeyValueA(root, subKey, name, type, data, size);
}
LONG SetKeyValue(HKEY root, const wchar_t* subKey, const wchar_t* name, DWORD type,
                 const uint8_t* data, DWORD size) {
  return platform::RegSetKeyValueW(root, subKey, name, type, data, size);
}
LONG Remove(HKEY key, const char* name) { return platform::RegDeleteValueA(key, name); }
LONG Remove(HKEY key, const wchar_t* name) { return platform::RegDeleteValueW(key, name); }
LONG RemoveTree(HKEY root, const char* subKey) { return platform::RegDeleteTreeA(root, subKey); }
LONG RemoveTree(HKEY root, const wchar_t* subKey) { return platform::RegDeleteTreeW(root, subKey); }

// Opens root\subKey, creating it when it does not exist (and only then).
template <typename Char>
LONG OpenOrCreate(HKEY root, const Char* subKey, DWORD access, ScopedKey* key) {
  LONG status = Open(root, subKey, access, key);
  if (status == ERROR_FILE_NOT_FOUND) status = Create(root, subKey, access, key);
  return status;
}

// Reads the bytes of value `name` of an open key. The first query
// goes with a buffer that holds most settings, so a value usually costs one
// read of the store and is read whole at one moment; a longer value makes
// that query answer with its size, and a second query with a buffer of that
// size reads it, as a size query followed by a read does. The status of
// the last query: ERROR_MORE_DATA when the value grew again in between.
template <typename Char>
LONG ReadBytes(HKEY key, const Char* name, std::vector<uint8_t>* bytes) {
  bytes->resize(256);
  LONG status = platform::ERROR_MORE_DATA;
  for (int attempt = 0; attempt < 2 && status == platform::ERROR_MORE_DATA; ++attempt) {
    DWORD size = static_cast<DWORD>(bytes->size());
    status = Query(key, name, nullptr, bytes->data(), &size);
    bytes->resize(size);
  }
  return status;
}

// Opens root\subKey with access | KEY_READ and reads the value; the key is
// closed before returning. The status of the step that failed, or
// ERROR_SUCCESS.
template <typename Char>
LONG ReadValueBytes(HKEY root, const std::basic_string<Char>& subKey,
                    const std::basic_string<Char>& valueName, DWORD access,
                    std::vector<uint8_t>* bytes) {
  ScopedKey key;
  const LONG opened = Open(root, subKey.c_str(), access | KEY_READ, &key);
  if (opened != ERROR_SUCCESS) return opened;
  return ReadBytes(key.get(), valueName.c_str(), bytes);
}

// Whether `status` of opening a key or reading a value is the store's
// answer: the value was read (true), or the key or value is not there
// (false). Any other status is none.
bool Answered(LONG status) {
  if (status == ERROR_SUCCESS) return true;
  if (status == ERROR_FILE_NOT_FOUND) return false;
  throw TypesDll::internal::NoAnswer();
}

// Sets a REG_SZ value of `size` bytes, creating the key when it is missing:
// one transaction of the store for the key and the value.
template <typename Char>
bool WriteText(HKEY root, const Char* subKey, const Char* valueName, DWORD access, const void* data,
               std::size_t size) {
  if (size > 0xFFFFFFFFu) return false;
  const LONG status = SetKeyValue(root, subKey, valueName, platform::REG_SZ,
                                  static_cast<const uint8_t*>(data), static_cast<DWORD>(size));
  if (status != platform::ERROR_INVALID_PARAMETER) return status == ERROR_SUCCESS;
  // A value the store refuses (an over-long name): opening or creating the
  // key first, as a caller of the key functions does, leaves the key behind.
  ScopedKey key;
  if (OpenOrCreate(root, subKey, access | KEY_WRITE, &key) != ERROR_SUCCESS) return false;
  return Set(key.get(), valueName, platform::REG_SZ, static_cast<const uint8_t*>(data),
             static_cast<DWORD>(size)) == ERROR_SUCCESS;
}

template <typename Char>
bool DeleteValueOf(HKEY root, const Char* subKey, const Char* valueName, DWORD access) {
  ScopedKey key;
  const LONG opened = Open(root, subKey, access | KEY_ALL_ACCESS, &key);
  // Only a key that is not there has nothing to delete: one that cannot be
  // opened (a store that is busy, a name that cannot be folded) is a delete
  // that did not work.
  if (opened != ERROR_SUCCESS) return opened == ERROR_FILE_NOT_FOUND;
  if (Query(key.get(), valueName, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return false;
  return Remove(key.get(), valueName) == ERROR_SUCCESS;
}

template <typename Char>
bool DeleteKeyOf(HKEY root, const Char* subKey, DWORD access) {
  {
    ScopedKey key;
    const LONG opened = Open(root, subKey, access | KEY_ALL_ACCESS, &key);
    if (opened != ERROR_SUCCESS) return opened == ERROR_FILE_NOT_FOUND;
  }
  return RemoveTree(root, subKey) == ERROR_SUCCESS;
}

// UTF-16 units from little-endian bytes; an odd last byte makes a unit of
// its own with a zero high byte.
std::wstring UnitsFromBytes(const std::vector<uint8_t>& bytes, std::size_t units) {
  std::wstring text(units, L'\0');
  for (std::size_t i = 0; i < units; ++i) {
    uint8_t high = 2 * i + 1 < bytes.size() ? bytes[2 * i + 1] : 0;
    text[i] = static_cast<wchar_t>(bytes[2 * i] | (high << 8));
  }
  return text;
}

// A narrow value's text: up to its first zero byte, or all of it (what a
// zeroed buffer of max(value size, default length) + 1 bytes holds after
// the read).
std::string NarrowText(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
}

// A wide value's text: up to its first zero unit; an odd last byte is read
// as one more unit from the zeroed buffer, never from past the value.
std::wstring WideText(const std::vector<uint8_t>& bytes) {
  std::wstring text = UnitsFromBytes(bytes, (bytes.size() + 1) / 2);
  text.resize(std::min(text.size(), text.find(L'\0')));
  return text;
}

// A narrow value's text as stored: the stored terminator is not part of
// it; a value without room for one gives an empty text.
std::string StoredText(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.empty() ? bytes.end() : bytes.end() - 1);
}

std::wstring NarrowNameToWide(const std::string& name) {
  return platform::AnsiToUtf16(name.c_str(), std::char_traits<char>::length(name.c_str()));
}

}  // namespace

// ---- expiry -----------------------------------------------------------------

std::string WrapExpiry(const std::string& value, int64_t lifetimeSeconds, int64_t now) {
  if (lifetimeSeconds <= 0) return value;
  // A lifetime that carries the expiry time past the largest 64-bit number
  // (callers pass that number for "never") ends there: a sum that wrapped
  // would lie in the past and the value would expire at once.
  constexpr int64_t kLatest = std::numeric_limits<int64_t>::max();
  const int64_t expiry = now > kLatest - lifetimeSeconds ? kLatest : now + lifetimeSeconds;
  return kExpiryStart + std::to_string(expiry) + kExpiryEnd + value;
}

bool CheckExpiry(const std::string& stored, int64_t now, std::string* value) {
  std::size_t start = stored.size() < 3 ? std::string::npos : stored.find(kExpiryStart);
  if (start == std::string::npos) {
    *value = stored;
    return true;
  }
  // The end marker counts only after the start marker: one standing before
  // it would make the number's extent negative.
  std::size_t number = start + kExpiryStart.size();
  std::size_t end = stored.find(kExpiryEnd, number);
  if (end == std::string::npos) return false;
  int64_t expiry = Convert::StringToInt64(stored.substr(number, end - number));
  if (now > expiry) return false;
  *value = stored.substr(end + kExpiryEnd.size());
  return true;
}

int64_t ExpiryNow() {
  int64_t (*clock)() = g_expiry_clock.load();
  return clock != nullptr ? clock() : static_cast<int64_t>(std::time(nullptr));
}

void SetExpiryClock(int64_t (*clock)()) { g_expiry_clock.store(clock); }

// ---- root names -------------------------------------------------------------

std::string GET_REGISTRY_HKEY_SOFTWARE_AND_COMPANY(bool withBackslash) {
  std::string name = std::string("Software\\") + TypesDll::internal::kCompanyName;
  if (withBackslash) name += '\\';
  return name;
}

std::wstring GET_REGISTRY_HKEY_SOFTWARE_AND_COMPANYW(bool withBackslash) {
  return Widen(GET_REGISTRY_HKEY_SOFTWARE_AND_COMPANY(withBackslash));
}

std::string GET_REGISTRY_HKEY_ROOTNAME(int32_t year) {
  return GET_REGISTRY_HKEY_SOFTWARE_AND_COMPANY(true) + GET_REGISTRY_ROOTNAME(year) + "\\";
}

std::wstring GET_REGISTRY_HKEY_ROOTNAMEW(int32_t year) {
  return Widen(GET_REGISTRY_HKEY_ROOTNAME(year));
}

std::string GET_REGISTRY_ROOTNAME(int32_t year) {
  return kProduct + std::to_string(year) + kEdition;
}

std::wstring GET_REGISTRY_ROOTNAMEW(int32_t year) { return Widen(GET_REGISTRY_ROOTNAME(year)); }

std::string GET_EXECUTABLE_NAME(int32_t year) {
  return kExecutableStem + std::to_string(year) + kEdition + ".exe";
}

std::wstring GET_EXECUTABLE_NAMEW(int32_t year) { return Widen(GET_EXECUTABLE_NAME(year)); }

void AppendVisibleSpecialEditionExtensionName(std::string& name) { name += kVisibleEdition; }

// ---- process-wide root and instance key -------------------------------------

void setRegistryRoot(const std::string& root) { g_registry_root = root; }
std::string getRegistryRoot() { return g_registry_root; }
std::wstring getRegistryRootW() { return Convert::internal::DecodeNarrow(g_registry_root.c_str()); }

std::string makeSubKeyVersionSpecific(const std::string& subKey) {
  return g_registry_root + subKey;
}

std::wstring makeSubKeyVersionSpecificW(const std::wstring& subKey) {
  return getRegistryRootW() + subKey;
}

void setInstanceKey(const std::string& key) { g_instance_key = key; }
std::string getInstanceKey() { return g_instance_key; }
std::wstring getInstanceKeyW() { return Convert::internal::DecodeNarrow(g_instance_key.c_str()); }

DWORD getRegSamModifier() { return KEY_WOW64_64KEY; }

// ---- text values ------------------------------------------------------------

std::string ReadString(HKEY root, const std::string& subKey, const std::string& valueName,
                       const char* defaultText, DWORD access, bool honourExpiry) {
  // An expiry time that cannot be read for want of memory is no time:
  // running out passes to the caller.
  const TypesDll::internal::PassesOutOfMemory passes;
  const std::string fallback = defaultText != nullptr ? defaultText : "";
  std::vector<uint8_t> bytes;
  if (ReadValueBytes(root, subKey, valueName, access, &bytes) != ERROR_SUCCESS) return fallback;
  std::string stored = NarrowText(bytes);
  if (!honourExpiry) return stored;
  std::string value;
  return CheckExpiry(stored, ExpiryNow(), &value) ? value : fallback;
}

std::wstring ReadStringW(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                         const wchar_t* defaultText, DWORD access) {
  const std::wstring fallback = defaultText != nullptr ? defaultText : L"";
  std::vector<uint8_t> bytes;
  if (ReadValueBytes(root, subKey, valueName, access, &bytes) != ERROR_SUCCESS) return fallback;
  return WideText(bytes);
}

namespace internal {

std::optional<std::string> ReadStringAnswered(HKEY root, const std::string& subKey,
                                              const std::string& valueName, DWORD access) {
  std::vector<uint8_t> bytes;
  if (!Answered(ReadValueBytes(root, subKey, valueName, access, &bytes))) return std::nullopt;
  return NarrowText(bytes);
}

std::optional<std::string> ReadStringOptionalAnswered(HKEY root, const std::string& subKey,
                                                      const std::string& valueName, DWORD access) {
  std::vector<uint8_t> bytes;
  if (!Answered(ReadValueBytes(root, subKey, valueName, access, &bytes))) return std::nullopt;
  return StoredText(bytes);
}

std::optional<std::wstring> ReadStringAnswered(HKEY root, const std::wstring& subKey,
                                               const std::wstring& valueName, DWORD access) {
  std::vector<uint8_t> bytes;
  if (!Answered(ReadValueBytes(root, subKey, valueName, access, &bytes))) return std::nullopt;
  return WideText(bytes);
}

LONG ReadNumberStatus(HKEY root, const std::string& subKey, const std::string& valueName,
                      DWORD access, int64_t* number, bool* eightBytes) {
  ScopedKey key;
  const LONG opened = Open(root, subKey.c_str(), access | KEY_READ, &key);
  if (opened != ERROR_SUCCESS) return opened;
  LONG status = ERROR_SUCCESS;
  if (ReadNumberOfKey(key.get(), valueName.c_str(), number, eightBytes, &status)) {
    return ERROR_SUCCESS;
  }
  return status == ERROR_SUCCESS ? platform::ERROR_MORE_DATA : status;
}

bool ReadNumberAnswered(HKEY root, const std::string& subKey, const std::string& valueName,
                        DWORD access, int64_t* number, bool* eightBytes) {
  const LONG status = ReadNumberStatus(root, subKey, valueName, access, number, eightBytes);
  // A value that is there but has no number's size (more than 8 bytes, or
  // 5 to 7) is no number: none, as for ReadValue.
  if (!IsNumberAnswer(status)) throw TypesDll::internal::NoAnswer();
  return status == ERROR_SUCCESS;
}

int64_t ReadKeyLastWriteAnswered(HKEY root, const std::string& subKey, DWORD access) {
  if (subKey.find('\0') != std::string::npos) return 0;
  ScopedKey key;
  if (!Answered(Open(root, subKey.c_str(), access | KEY_READ, &key))) return 0;
  platform::FILETIME lastWrite{0, 0};
  const LONG status =
      platform::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, &lastWrite);
  // A key deleted since it was opened is not there.
  if (status == platform::ERROR_KEY_DELETED) return 0;
  if (status != ERROR_SUCCESS) throw TypesDll::internal::NoAnswer();
  return static_cast<int64_t>((uint64_t{lastWrite.dwHighDateTime} << 32) | lastWrite.dwLowDateTime);
}

}  // namespace internal

bool WriteString(HKEY root, const std::string& subKey, const std::string& valueName,
                 const std::string& value, DWORD access, int64_t lifetimeSeconds) {
  const std::string stored =
      lifetimeSeconds > 0 ? WrapExpiry(value, lifetimeSeconds, ExpiryNow()) : value;
  // As a C text, with its terminating zero.
  const char* text = stored.c_str();
  return WriteText(root, subKey.c_str(), valueName.c_str(), access, text,
                   std::char_traits<char>::length(text) + 1);
}

bool WriteString(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                 const std::wstring& value, DWORD access) {
  // Every unit of the text as UTF-16LE, and the terminator: 2 x length + 2.
  std::string bytes;
  bytes.reserve(2 * value.size() + 2);
  for (wchar_t unit : value) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
  }
  bytes.append(2, '\0');
  return WriteText(root, subKey.c_str(), valueName.c_str(), access, bytes.data(), bytes.size());
}

std::optional<std::string> ReadStringOptional(HKEY root, const std::string& subKey,
                                              const std::string& valueName, DWORD access) {
  std::vector<uint8_t> bytes;
  if (ReadValueBytes(root, subKey, valueName, access, &bytes) != ERROR_SUCCESS) return std::nullopt;
  return StoredText(bytes);
}

std::optional<std::string> ReadStringOptional(HKEY root, const std::string& subKey,
                                              const std::string& valueName) {
  return ReadStringOptional(root, subKey, valueName, KEY_WOW64_64KEY);
}

std::optional<std::wstring> ReadStringOptional(HKEY root, const std::wstring& subKey,
                                               const std::wstring& valueName, DWORD access) {
  std::vector<uint8_t> bytes;
  if (ReadValueBytes(root, subKey, valueName, access, &bytes) != ERROR_SUCCESS) return std::nullopt;
  // size / 2 - 1 units: the terminator is dropped; 2 or 3 bytes give an
  // empty text, and so does a value of fewer than 2 bytes.
  std::size_t units = bytes.size() / 2;
  return UnitsFromBytes(bytes, units == 0 ? 0 : units - 1);
}

std::optional<std::wstring> ReadStringOptional(HKEY root, const std::wstring& subKey,
                                               const std::wstring& valueName) {
  return ReadStringOptional(root, subKey, valueName, KEY_WOW64_64KEY);
}

// ---- deleting and copying ---------------------------------------------------

bool DeleteValue(HKEY root, const std::string& subKey, const std::string& valueName, DWORD access) {
  return DeleteValueOf(root, subKey.c_str(), valueName.c_str(), access);
}

bool DeleteValue(HKEY root, const std::string& subKey, const std::string& valueName) {
  return DeleteValue(root, subKey, valueName, KEY_WOW64_64KEY);
}

bool DeleteValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                 DWORD access) {
  return DeleteValueOf(root, subKey.c_str(), valueName.c_str(), access);
}

bool DeleteValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName) {
  return DeleteValue(root, subKey, valueName, KEY_WOW64_64KEY);
}

bool DeleteKey(HKEY root, const std::string& subKey, DWORD access) {
  return DeleteKeyOf(root, subKey.c_str(), access);
}

bool DeleteKey(HKEY root, const std::string& subKey) {
  return DeleteKey(root, subKey, KEY_WOW64_64KEY);
}

bool DeleteKey(HKEY root, const std::wstring& subKey, DWORD access) {
  return DeleteKeyOf(root, subKey.c_str(), access);
}

bool DeleteKey(HKEY root, const std::wstring& subKey) {
  return DeleteKey(root, subKey, KEY_WOW64_64KEY);
}

bool CopyKey(HKEY sourceRoot, const std::string& sourceSubKey, const std::string& sourceValueName,
             HKEY targetRoot, const std::string& targetSubKey, const std::string& targetValueName,
             DWORD access) {
  // Names arrive narrow and are converted as the narrow registry functions
  // convert them; the value itself is copied through the wide functions so
  // its kind and bytes arrive unchanged (a text outside the ANSI code page
  // would not survive a narrow round trip).
  const std::wstring sourceKeyW = NarrowNameToWide(sourceSubKey);
  const std::wstring sourceNameW = NarrowNameToWide(sourceValueName);
  const std::wstring targetKeyW = NarrowNameToWide(targetSubKey);
  const std::wstring targetNameW = NarrowNameToWide(targetValueName);

  ScopedKey source;
  bool sourceOpen =
      Open(sourceRoot, sourceKeyW.c_str(), access | KEY_READ, &source) == ERROR_SUCCESS;
  DWORD type = platform::REG_NONE;
  DWORD size = 0;
  bool haveValue = sourceOpen &&
                   Query(source.get(), sourceNameW.c_str(), &type, nullptr, &size) == ERROR_SUCCESS;
  std::vector<uint8_t> data;
  if (haveValue) {
    data.assign(static_cast<std::size_t>(size) + 1, 0);
    DWORD capacity = static_cast<DWORD>(data.size());
    if (Query(source.get(), sourceNameW.c_str(), &type, data.data(), &capacity) != ERROR_SUCCESS) {
      return false;
    }
    size = capacity;
  }
  source.Close();

  ScopedKey target;
  bool targetOpen =
      Open(targetRoot, targetKeyW.c_str(), access | KEY_ALL_ACCESS, &target) == ERROR_SUCCESS;
  if (!haveValue) {
    // Nothing to copy: succeed only when there is nothing on either side,
    // and never overwrite an existing target value with an empty one.
    return !sourceOpen && !targetOpen;
  }
  if (!targetOpen &&
      Create(targetRoot, targetKeyW.c_str(), access | KEY_ALL_ACCESS, &target) != ERROR_SUCCESS) {
    return false;
  }
  return Set(target.get(), targetNameW.c_str(), type, data.data(), size) == ERROR_SUCCESS;
}

// ---- kinds and enumeration -------------------------------------------------

std::optional<DataTypes> GetKeyType(HKEY root, const std::string& subKey,
                                    const std::string& valueName, DWORD access) {
  ScopedKey key;
  DWORD type = 0;
  if (Open(root, subKey.c_str(), access | KEY_READ, &key) != ERROR_SUCCESS ||
      Query(key.get(), valueName.c_str(), &type, nullptr, nullptr) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  switch (type) {
    case platform::REG_BINARY:
      return DT_BINARY;
    case platform::REG_DWORD:
    case platform::REG_DWORD_BIG_ENDIAN:
      return DT_DWORD;
    case platform::REG_QWORD:
      return DT_QWORD;
    case platform::REG_SZ:
    case platform::REG_EXPAND_SZ:
    case platform::REG_LINK:
    case platform::REG_MULTI_SZ:
      return DT_STRING;
    default:
      return std::nullopt;
  }
}

Enumerator::Enumerator()
    : key(nullptr),
      subKeyName{},
      lastWriteTime{0, 0},
      valueName{},
      subKeyCount(0),
      subKeyIndex(0),
      valueCount(0),
      valueIndex(0) {}

Enumerator::~Enumerator() { Clear(); }

bool Enumerator::FindFirst(HKEY root, const char* path, eKeyType type, DWORD access) {
  // Read before Clear empties this walker's path: `path` may be that text.
  const bool given = path != nullptr;
  std::string wanted = given ? path : "";
  Clear();
  if (!given) return false;
  if (platform::RegOpenKeyExA(root, wanted.c_str(), 0, access | KEY_READ, &key) != ERROR_SUCCESS) {
    key = nullptr;
    return false;
  }
  this->path = std::move(wanted);
  subKeyCount = subKeyIndex = valueCount = valueIndex = 0;
  DWORD subKeys = 0;
  DWORD values = 0;
  if (platform::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                                 &values, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  subKeyCount = subKeys;
  valueCount = values;
  return (type == eSubKey ? subKeyCount : valueCount) > 0;
}

bool Enumerator::FindNextSubKey() {
  if (subKeyIndex >= subKeyCount) return false;
  DWORD length = sizeof subKeyName;
  if (platform::RegEnumKeyExA(key, subKeyIndex, subKeyName, &length, nullptr, nullptr, nullptr,
                              &lastWriteTime) != ERROR_SUCCESS) {
    return false;
  }
  ++subKeyIndex;
  return true;
}

bool Enumerator::FindNextValue() {
  if (valueIndex >= valueCount) return false;
  valueName[0] = 0;
  DWORD length = sizeof valueName;
  if (platform::RegEnumValueA(key, valueIndex, valueName, &length, nullptr, nullptr, nullptr,
                              nullptr) != ERROR_SUCCESS) {
    return false;
  }
  ++valueIndex;
  return true;
}

std::string Enumerator::GetSubKeyPath() const { return path + "\\" + subKeyName; }

std::string Enumerator::GetValuePath() const { return path + "\\" + valueName; }

void Enumerator::Clear() {
  if (key != nullptr) platform::RegCloseKey(key);
  key = nullptr;
  path.clear();
}

void Enumerate(HKEY root, const char* subKeyPath, Enumerator::eKeyType type, DWORD access,
               std::function<void(const char*)> function) {
  // The walk runs the caller's function between its reads of the store: it
  // is one operation, which passes running out of memory to its caller,
  // and the function runs inside it with the guards set aside.
  const TypesDll::internal::PassesOutOfMemory passes;
  const std::function<void(const char*)> call =
      TypesDll::internal::AsCallerCode(std::move(function));
  auto walker = std::make_unique<Enumerator>();  // 16 KB of name buffers: not on the stack
  if (!walker->FindFirst(root, subKeyPath, type, access)) return;
  if (type == Enumerator::eSubKey) {
    while (walker->FindNextSubKey()) call(walker->subKeyName);
  } else {
    while (walker->FindNextValue()) call(walker->valueName);
  }
}

}  // namespace Registry
}  // namespace TypesDll
