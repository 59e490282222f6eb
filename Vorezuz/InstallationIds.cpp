#include "Vorezuz/InstallationIds.h"

#include <cstring>
#include <utility>

#include "Types/Base/File.h"
#include "Types/Base/Guid.h"
#include "Types/Base/GuidConvert.h"
#include "Types/Base/Registry.h"
#include "Types/Platform/RegistryStore.h"

namespace vorezuz {
namespace {

using platform::DWORD;
using platform::HKEY;

// The digit table of the disguise: kPlain[i] is stored as kStored[i].
constexpr char kPlain[] = "0123456789abcdef";
constexpr char kStored[] = "c5a09e3f7b14d862";
// The exchanged positions: inside the first group (0 to 7) and inside the
// last group (24 to 35) of the identifier text.
constexpr std::pair<std::size_t, std::size_t> kSwaps[] = {{2, 5}, {27, 34}};

void Substitute(char* text, const char* from, const char* to) {
  for (char* c = text; *c != '\0'; ++c) {
    if (const char* hit = std::strchr(from, *c)) *c = to[hit - from];
  }
}

void Exchange(char* text) {
  const std::size_t length = std::strlen(text);
  for (const auto& swap : kSwaps) {
    if (swap.second < length) std::swap(text[swap.first], text[swap.second]);
  }
}

bool ReadString(HKEY root, DWORD view, const std::string& key, const std::string& name,
                char (&buffer)[kIdBufferSize]) {
  buffer[0] = '\0';
  HKEY handle = nullptr;
  if (platform::RegOpenKeyExA(root, key.c_str(), 0, platform::KEY_READ | view, &handle) !=
      platform::ERROR_SUCCESS) {
    return false;
  }
  DWORD type = platform::REG_NONE;
  DWORD size = 0;
  bool ok = platform::RegQueryValueExA(handle, name.c_str(), nullptr, &type, nullptr, &size) ==
            platform::ERROR_SUCCESS;
  if (ok) {
    size = kIdBufferSize;
    ok = platform::RegQueryValueExA(handle, name.c_str(), nullptr, &type,
                                    reinterpret_cast<uint8_t*>(buffer),
                                    &size) == platform::ERROR_SUCCESS;
  }
  ok = platform::RegCloseKey(handle) == platform::ERROR_SUCCESS && ok;
  // Only a text value whose terminator lies inside the buffer is taken: a
  // value of another kind, or one that fills the buffer without a zero,
  // counts as missing rather than be read as an identifier or past its end.
  if (!ok || type != platform::REG_SZ || size == 0 || size > kIdBufferSize ||
      std::memchr(buffer, '\0', size) == nullptr) {
    buffer[0] = '\0';
  }
  return ok;
}

bool WriteString(HKEY root, DWORD view, const std::string& key, const std::string& name,
                 const std::string& text) {
  HKEY handle = nullptr;
  platform::LONG status =
      platform::RegOpenKeyExA(root, key.c_str(), 0, platform::KEY_WRITE | view, &handle);
  if (status == platform::ERROR_FILE_NOT_FOUND) {
    status =
        platform::RegCreateKeyExA(root, key.c_str(), 0, nullptr, platform::REG_OPTION_NON_VOLATILE,
                                  platform::KEY_ALL_ACCESS | view, nullptr, &handle, nullptr);
  }
  if (status != platform::ERROR_SUCCESS) return false;
  const bool ok =
      platform::RegSetValueExA(handle, name.c_str(), 0, platform::REG_SZ,
                               reinterpret_cast<const uint8_t*>(text.c_str()),
                               static_cast<DWORD>(text.size() + 1)) == platform::ERROR_SUCCESS;
  platform::RegCloseKey(handle);
  return ok;
}

using Reader = bool (*)(const std::string&, const std::string&, char (&)[kIdBufferSize]);
using Writer = bool (*)(const std::string&, const std::string&, const std::string&);

// Reads the identifier stored as `name`, or creates, stores and returns a
// new one. The results of the registry routines are not consulted: what
// the buffer holds decides.
std::string ReadOrCreate(Reader read, Writer write, const char* name) {
  const std::string key = TypesDll::Registry::GET_REGISTRY_HKEY_SOFTWARE_AND_COMPANY(true);
  char buffer[kIdBufferSize];
  buffer[0] = '\0';
  read(key, name, buffer);
  if (buffer[0] == '\0') {
    const std::string id = NewIdentifierText();
    std::memcpy(buffer, id.c_str(), id.size() + 1);
    DisguiseIdentifier(buffer);
    write(key, name, buffer);
  }
  RevealIdentifier(buffer);
  return buffer;
}

}  // namespace

bool ReadLocalMachineString(const std::string& key, const std::string& name,
                            char (&buffer)[kIdBufferSize]) {
  return ReadString(platform::HKEY_LOCAL_MACHINE, platform::KEY_WOW64_32KEY, key, name, buffer);
}

bool ReadCurrentUserString(const std::string& key, const std::string& name,
                           char (&buffer)[kIdBufferSize]) {
  return ReadString(platform::HKEY_CURRENT_USER, 0, key, name, buffer);
}

bool WriteLocalMachineString(const std::string& key, const std::string& name,
                             const std::string& text) {
  return WriteString(platform::HKEY_LOCAL_MACHINE, platform::KEY_WOW64_32KEY, key, name, text);
}

bool WriteCurrentUserString(const std::string& key, const std::string& name,
                            const std::string& text) {
  return WriteString(platform::HKEY_CURRENT_USER, 0, key, name, text);
}

void DisguiseIdentifier(char* text) {
  Substitute(text, kPlain, kStored);
  Exchange(text);
}

void RevealIdentifier(char* text) {
  Substitute(text, kStored, kPlain);
  Exchange(text);
}

std::string NewIdentifierText() {
  return TypesDll::File::to_lower(TypesDll::Convert::GUID::GUIDToString(
      TypesDll::VELGUID::generate(), TypesDll::Convert::GUID::eGuidHex));
}

std::string GetComputerID() {
  return ReadOrCreate(&ReadLocalMachineString, &WriteLocalMachineString, "SaveData");
}

std::string ComputerID() { return GetComputerID(); }

std::string GetSeatID() {
  return ReadOrCreate(&ReadCurrentUserString, &WriteCurrentUserString, "s");
}

}  // namespace vorezuz
