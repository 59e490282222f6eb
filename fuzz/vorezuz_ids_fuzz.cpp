// Fuzzes the reading of a stored installation identifier: any kind and any
// bytes under the seat identifier's value.
//
// Input: byte 0 picks the value kind; the rest is the value's bytes, stored
// as given.
//
// Invariants: the result is never empty, never longer than the 255
// characters of the buffer, and holds no zero; a text value whose narrow
// form ends inside the buffer is returned with its disguise removed;
// anything else is replaced by a new identifier, stored disguised, that the
// next read returns.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzCheck.h"
#include "TemporaryStore.h"
#include "Types/Platform/RegistryStore.h"
#include "Vorezuz/InstallationIds.h"

namespace {

using namespace platform;

const DWORD kKinds[] = {REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ, REG_NONE};
const char kKey[] = "Software\\Velorin\\";
const wchar_t kKeyW[] = L"Software\\Velorin\\";

// The value as the narrow functions give it; empty when it cannot be read.
std::string StoredNarrow(DWORD* type) {
  HKEY key = nullptr;
  std::string bytes;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return bytes;
  DWORD size = 0;
  if (RegQueryValueExA(key, "s", nullptr, type, nullptr, &size) == ERROR_SUCCESS) {
    bytes.resize(size);
    if (RegQueryValueExA(key, "s", nullptr, type, reinterpret_cast<uint8_t*>(bytes.data()),
                         &size) != ERROR_SUCCESS) {
      bytes.clear();
    }
    bytes.resize(size);
  }
  RegCloseKey(key);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 2048) return 0;
  UseTemporaryStore("/tmp/vorezuz-ids-fuzz-XXXXXX");
  const DWORD kind = kKinds[data[0] % (sizeof kKinds / sizeof kKinds[0])];
  if (RegSetKeyValueW(HKEY_CURRENT_USER, kKeyW, L"s", kind, data + 1,
                      static_cast<DWORD>(size - 1)) != ERROR_SUCCESS) {
    return 0;
  }
  DWORD type = REG_NONE;
  const std::string before = StoredNarrow(&type);
  const std::size_t zero = before.find('\0');
  const bool usable = type == REG_SZ && zero != std::string::npos && zero > 0 &&
                      before.size() <= vorezuz::kIdBufferSize;

  const std::string id = vorezuz::GetSeatID();
  Check(!id.empty(), "an identifier is returned");
  Check(id.size() < vorezuz::kIdBufferSize, "the identifier fits the buffer");
  Check(id.find('\0') == std::string::npos, "the identifier holds no zero");
  std::string disguised = id;
  vorezuz::DisguiseIdentifier(disguised.data());
  if (usable) {
    Check(disguised == before.substr(0, zero), "a usable value is read back");
  } else {
    Check(id.size() == 36, "a new identifier replaces the value");
    const std::string after = StoredNarrow(&type);
    Check(type == REG_SZ && after == disguised + std::string(1, '\0'), "it is stored disguised");
  }
  Check(vorezuz::GetSeatID() == id, "the next read returns the same identifier");
  return 0;
}
