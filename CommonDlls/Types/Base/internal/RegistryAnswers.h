// Internal to the libraries: reads of one registry value for a caller that
// keeps what it reads for the process (NoAnswer.h), and a write of one for
// a caller that keeps what it writes until the store takes it. Each read
// gives the value, or none when the store answers that the key or the value
// is not there; any other status of opening the key or reading the value (a
// busy store, an I/O error, no descriptor free, a name whose case rules
// cannot be loaded, a value that changed while it was read) raises NoAnswer.
// Running out of memory raises std::bad_alloc. Texts and numbers read as
// the ordinary reads of Registry.h give them.
//
// Threads: as Registry.h.
#ifndef TYPES_BASE_INTERNAL_REGISTRYANSWERS_H_
#define TYPES_BASE_INTERNAL_REGISTRYANSWERS_H_

#include <cstdint>
#include <optional>
#include <string>

#include "Types/Base/Registry.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace Registry {
namespace internal {

// The text as ReadString gives it without expiry handling (up to the
// value's first zero byte).
TYPES_API std::optional<std::string> ReadStringAnswered(HKEY root, const std::string& subKey,
                                                        const std::string& valueName, DWORD access);
// The wide text as ReadStringW gives it.
TYPES_API std::optional<std::wstring> ReadStringAnswered(HKEY root, const std::wstring& subKey,
                                                         const std::wstring& valueName,
                                                         DWORD access);

// The text as ReadStringOptional gives it (the stored bytes without their
// terminator).
TYPES_API std::optional<std::string> ReadStringOptionalAnswered(HKEY root,
                                                                const std::string& subKey,
                                                                const std::string& valueName,
                                                                DWORD access);

// The number as ReadNumber reads it; false (none) also for a value whose
// size is no number's.
TYPES_API bool ReadNumberAnswered(HKEY root, const std::string& subKey,
                                  const std::string& valueName, DWORD access, int64_t* number,
                                  bool* eightBytes);

// The number as ReadValue<T> gives it, none where it gives the default.
template <typename T>
std::optional<T> ReadValueAnswered(HKEY root, const std::string& subKey,
                                   const std::string& valueName, DWORD access) {
  static_assert(kIsRegistryNumber<T>, "32-bit or 64-bit integers and bool only");
  int64_t number = 0;
  bool eightBytes = false;
  if (!ReadNumberAnswered(root, subKey, valueName, access, &number, &eightBytes)) {
    return std::nullopt;
  }
  return FromNumber<T>(number, eightBytes);
}

// Writes the number as WriteValue does, and tells whether the store took
// it: false when the store refused it (a busy store, a full disk, an I/O
// error, no access) and the stored value, if any, is the one before.
// Running out of memory raises std::bad_alloc.
template <typename T>
[[nodiscard]] bool WriteValueTaken(HKEY root, const std::string& subKey,
                                   const std::string& valueName, T value, DWORD access) {
  return WriteNumber<T>(root, subKey, valueName, value, access);
}

}  // namespace internal
}  // namespace Registry
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_REGISTRYANSWERS_H_
