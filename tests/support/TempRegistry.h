// A fresh, empty registry store for the length of one test: both roots'
// store files live in a new scratch folder (TESSARON_REGISTRY_DIR points
// there), and the previous store is back when the object goes away. Never
// the user's own store. Also small helpers that read and write values' raw
// kinds and bytes, for tests of the registry and of what keeps settings in it.
#ifndef TESTS_SUPPORT_TEMPREGISTRY_H_
#define TESTS_SUPPORT_TEMPREGISTRY_H_

#include <string>

#include "Types/Platform/RegistryStore.h"
#include "support/Scratch.h"

namespace tessaron_test {

class TempRegistry {
 public:
  TempRegistry();
  // The store's folder below the native folder `parent` instead of below
  // the test's scratch folder.
  explicit TempRegistry(const std::string& parent);
  ~TempRegistry();
  TempRegistry(const TempRegistry&) = delete;
  TempRegistry& operator=(const TempRegistry&) = delete;

  // The folder holding the store files.
  const std::string& folder() const { return dir_.path(); }
  // The native path of the current user's store file.
  std::string CurrentUserFile() const { return dir_.File("HKEY_CURRENT_USER.sqlite"); }

 private:
  void Relocate();

  ScratchDir dir_;
  bool had_previous_ = false;
  std::string previous_;
};

// The UTF-16LE bytes of `text` (one unit per wchar_t), as text values are
// stored.
std::string Utf16Bytes(const std::wstring& text);

// A value's kind and bytes as the wide functions give them: a size query,
// then a read. `status` is the first failure (0 when the value was read).
struct RawValue {
  platform::LONG status = platform::ERROR_SUCCESS;
  platform::DWORD type = platform::REG_NONE;
  std::string bytes;
};
RawValue ReadRaw(platform::HKEY key, const wchar_t* name);
// The same for value `name` of root\sub_key (the key opened for reading).
RawValue ReadRaw(platform::HKEY root, const std::wstring& sub_key, const std::wstring& name);

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_TEMPREGISTRY_H_
