// Internal to the libraries: reads of one registry value, or of a key's
// last-write time, for a caller that keeps what it reads for the process
// (NoAnswer.h), and a write of a number for a caller that keeps what it
// writes until the store takes it and writes it only while its own
// condition on the stored state holds (no later choice stored meanwhile).
// Each read gives the value, or none when the store answers that the key or
// the value is not there; any other status of opening the key or reading the
// value (a busy store, an I/O error, no descriptor free, a name whose case
// rules cannot be loaded, a value that changed while it was read) raises
// NoAnswer.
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
#include "Types/Platform/internal/RegistryConditionalSet.h"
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

// The last-write time of key root\subKey as the store answers it, on the
// clock of WriteNumberUnlessChanged's `changed` (100-nanosecond intervals
// since 1601-01-01 UTC): 0 when the key is not there (a name holding a zero
// byte names none). Raises NoAnswer as the reads above do. For a caller
// that reads a value and must know which state of the key it saw: read
// this first, then the value, so that a write landing between the two makes
// the caller think it saw an older state, never a newer one.
TYPES_API int64_t ReadKeyLastWriteAnswered(HKEY root, const std::string& subKey, DWORD access);

// What WriteNumberUnlessChanged did.
enum class NumberWrite {
  kWritten,  // the number is stored
  kChanged,  // `changed` said so: nothing was written
  kRefused,  // the store refused the write or gave no answer for the look
             // inside it (a busy store, a full disk, an I/O error, no
             // access): nothing was written
};

// Writes the number as WriteValue does (the key and its missing parents
// created) in one transaction of the store, unless `changed` says that the
// stored value has changed under the caller: changed(stored, lastWrite) is
// called inside that transaction, before anything is written, with the
// value as stored now read as ReadValueAnswered<T> reads it (none for a
// key or value that is not there or has no number's size) and the key's
// last-write time (100-nanosecond intervals since 1601-01-01 UTC, the
// clock of platform::RegistryTimeNow; 0 for a key that is not there). No
// other process's write lands between that look and the write. On
// kWritten, `writtenAt` (when not null) gets the key's last-write time
// after the write. A name holding a zero byte names no key or value:
// nothing is written (kRefused). Running out of memory raises
// std::bad_alloc, and what `changed` raises leaves too, nothing written.
// `changed` may be called more than once and must not use the registry.
template <typename T, typename Changed>
[[nodiscard]] NumberWrite WriteNumberUnlessChanged(HKEY root, const std::string& subKey,
                                                   const std::string& valueName, T value,
                                                   Changed&& changed,
                                                   int64_t* writtenAt = nullptr) {
  static_assert(kIsRegistryNumber<T>, "32-bit or 64-bit integers and bool only");
  if (subKey.find('\0') != std::string::npos || valueName.find('\0') != std::string::npos) {
    return NumberWrite::kRefused;
  }
  unsigned char bytes[8];
  const DWORD kind = NumberBytes(value, bytes);
  const platform::LONG status = platform::RegSetKeyValueIfA(
      root, subKey.c_str(), valueName.c_str(), kind, bytes, kind == platform::REG_QWORD ? 8 : 4,
      [&changed](const platform::ValueNow& now) {
        std::optional<T> stored;
        int64_t number = 0;
        bool eightBytes = false;
        if (now.present && NumberOfBytes(reinterpret_cast<const unsigned char*>(now.data.data()),
                                         now.data.size(), &number, &eightBytes)) {
          stored = FromNumber<T>(number, eightBytes);
        }
        return !changed(stored, now.key_last_write);
      },
      writtenAt);
  if (status == platform::ERROR_SUCCESS) return NumberWrite::kWritten;
  return status == platform::ERROR_CANCELLED ? NumberWrite::kChanged : NumberWrite::kRefused;
}

}  // namespace internal
}  // namespace Registry
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_REGISTRYANSWERS_H_
