/*
 * Points TESSARON_REGISTRY_DIR at a scratch folder for the object's lifetime, calling
 * ResetRegistryStores after setting it and again before restoring it; the ReadRaw helpers read a
 * value in two calls, a size query and then the read.
 */
#include "support/TempRegistry.h"

#include <cstdlib>

namespace tessaron_test {

TempRegistry::TempRegistry() { Relocate(); }

TempRegistry::TempRegistry(const std::string& parent) : dir_(parent) { Relocate(); }

void TempRegistry::Relocate() {
  // Whether the variable was set is remembered so the destructor can either restore the old value
  // or unset it.
  const char* previous = std::getenv("TESSARON_REGISTRY_DIR");
  had_previous_ = previous != nullptr;
  if (had_previous_) previous_ = previous;
  ::setenv("TESSARON_REGISTRY_DIR", dir_.path().c_str(), 1);
  platform::ResetRegistryStores();
}

TempRegistry::~TempRegistry() {
  platform::ResetRegistryStores();
  if (had_previous_) {
    ::setenv("TESSARON_REGISTRY_DIR", previous_.c_str(), 1);
  } else {
    ::unsetenv("TESSARON_REGISTRY_DIR");
  }
}

std::string Utf16Bytes(const std::wstring& text) {
  std::string bytes;
  for (wchar_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
  }
  return bytes;
}

RawValue ReadRaw(platform::HKEY key, const wchar_t* name) {
  RawValue raw;
  platform::DWORD size = 0;
  raw.status = platform::RegQueryValueExW(key, name, nullptr, &raw.type, nullptr, &size);
  if (raw.status != platform::ERROR_SUCCESS) return raw;
  raw.bytes.resize(size);
  raw.status = platform::RegQueryValueExW(key, name, nullptr, &raw.type,
                                          reinterpret_cast<uint8_t*>(raw.bytes.data()), &size);
  // A failed second read leaves no bytes; on success only the size that read reported is kept.
  raw.bytes.resize(raw.status == platform::ERROR_SUCCESS ? size : 0);
  return raw;
}

RawValue ReadRaw(platform::HKEY root, const std::wstring& sub_key, const std::wstring& name) {
  platform::HKEY key = nullptr;
  RawValue raw;
  raw.status = platform::RegOpenKeyExW(root, sub_key.c_str(), 0, platform::KEY_READ, &key);
  // When the key cannot be opened, the open's failure becomes the status and there is no handle to
  // close.
  if (raw.status != platform::ERROR_SUCCESS) return raw;
  raw = ReadRaw(key, name.c_str());
  platform::RegCloseKey(key);
  return raw;
}

}  // namespace tessaron_test
