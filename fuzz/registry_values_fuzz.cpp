// Fuzzes the paths that parse stored registry values: the expiry check of
// text values, narrow and wide readings of stored bytes of any kind and odd
// sizes, and the numeric reads.
//
// Input: byte 0 picks the value kind, byte 1 the lifetime; the rest is the
// value's bytes (stored as given) and, read as text, an expiry text.
//
// Invariants: the expiry check gives a suffix of its text; a wrapped value
// checks back to itself while valid; narrow text round-trips up to its first
// zero (Windows-1252 maps every byte); no reader returns more than the value
// holds.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzCheck.h"
#include "TemporaryStore.h"
#include "Types/Base/Registry.h"
#include "Types/Base/internal/RegistryExpiry.h"

namespace {

using namespace TypesDll::Registry;
using platform::HKEY_CURRENT_USER;

const DWORD kKinds[] = {platform::REG_NONE,      platform::REG_SZ,
                        platform::REG_EXPAND_SZ, platform::REG_BINARY,
                        platform::REG_DWORD,     platform::REG_DWORD_BIG_ENDIAN,
                        platform::REG_LINK,      platform::REG_MULTI_SZ,
                        platform::REG_QWORD,     platform::REG_RESOURCE_LIST};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 4096) return 0;
  UseTemporaryStore("/tmp/registry-fuzz-XXXXXX");
  const DWORD kind = kKinds[data[0] % (sizeof kKinds / sizeof kKinds[0])];
  const int64_t lifetime = static_cast<int64_t>(data[1]) - 8;
  const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  const int64_t now = 1700000000;

  // Expiry texts.
  std::string value;
  if (CheckExpiry(bytes, now, &value)) {
    Check(value.size() <= bytes.size(), "expiry value longer than its text");
    Check(bytes.compare(bytes.size() - value.size(), value.size(), value) == 0,
          "expiry value is not the end of its text");
  }
  if (lifetime > 0) {
    std::string wrapped = WrapExpiry(bytes, lifetime, now);
    value.clear();
    Check(CheckExpiry(wrapped, now + lifetime, &value), "wrapped value expired too early");
    Check(value == bytes, "wrapped value changed");
    Check(!CheckExpiry(wrapped, now + lifetime + 1, &value), "wrapped value did not expire");
  } else {
    Check(WrapExpiry(bytes, lifetime, now) == bytes, "value without lifetime changed");
  }

  // The bytes stored as given, under the chosen kind.
  HKEY key = nullptr;
  if (platform::RegCreateKeyExW(HKEY_CURRENT_USER, L"Fuzz", 0, nullptr, 0, platform::KEY_ALL_ACCESS,
                                nullptr, &key, nullptr) != 0) {
    return 0;
  }
  platform::RegSetValueExW(key, L"v", 0, kind, reinterpret_cast<const uint8_t*>(bytes.data()),
                           static_cast<DWORD>(bytes.size()));
  platform::RegCloseKey(key);

  const std::string narrow = ReadString(HKEY_CURRENT_USER, "Fuzz", "v", "dflt", 256, false);
  const std::string honoured = ReadString(HKEY_CURRENT_USER, "Fuzz", "v", "dflt", 256, true);
  Check(honoured.size() <= std::max<std::size_t>(narrow.size(), 4), "expiry read grew");
  const std::wstring wide = ReadStringW(HKEY_CURRENT_USER, L"Fuzz", L"v", nullptr, 256);
  // An odd last byte is read as one more unit, as the wide registry read
  // leaves it in a zeroed buffer.
  Check(wide.size() <= (bytes.size() + 1) / 2, "wide read longer than the value");
  const auto optional_wide = ReadStringOptional(HKEY_CURRENT_USER, std::wstring(L"Fuzz"), L"v");
  Check(optional_wide && optional_wide->size() == (bytes.size() < 2 ? 0 : bytes.size() / 2 - 1),
        "wide optional size");
  const auto optional_narrow = ReadStringOptional(HKEY_CURRENT_USER, std::string("Fuzz"), "v");
  Check(optional_narrow.has_value(), "narrow optional missing");
  const bool text_kind =
      kind == platform::REG_SZ || kind == platform::REG_EXPAND_SZ || kind == platform::REG_MULTI_SZ;
  if (!text_kind) {
    Check(optional_narrow->size() == (bytes.empty() ? 0 : bytes.size() - 1),
          "narrow optional size");
  } else {
    Check(optional_narrow->size() <= bytes.size() / 2, "narrow text longer than its units");
  }
  (void)ReadValue<int64_t>("Fuzz", "v", 0, 256);
  (void)ReadValue<int32_t>("Fuzz", "v", 0, 256);
  (void)ReadValue<bool>("Fuzz", "v", false, 256);
  (void)ReadValueOptional("Fuzz", "v");
  (void)GetKeyType(HKEY_CURRENT_USER, "Fuzz", "v", 256);

  // The bytes as a narrow text value: stored as UTF-16, read back the same
  // up to the first zero.
  if (WriteString(HKEY_CURRENT_USER, "Fuzz", "n", bytes, 256, 0)) {
    const std::string back = ReadString(HKEY_CURRENT_USER, "Fuzz", "n", nullptr, 256, false);
    Check(back == std::string(bytes.c_str()), "narrow text did not round-trip");
  }
  return 0;
}
