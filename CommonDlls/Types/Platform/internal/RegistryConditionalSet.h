// Setting a registry value only when a caller's condition holds on what the
// store holds at that moment: the look and the set are one transaction of
// the store, so that no other process's write lands between them. For
// what keeps a value it could not write (a busy store) and writes it later
// only while no later choice has been stored meanwhile. Internal to the
// libraries.
//
// Threads and processes: as RegistryStore.h; another process's write
// comes wholly before the look or wholly after the set.
#ifndef TYPES_PLATFORM_INTERNAL_REGISTRYCONDITIONALSET_H_
#define TYPES_PLATFORM_INTERNAL_REGISTRYCONDITIONALSET_H_

#include <cstdint>
#include <functional>
#include <string>

#include "Types/Platform/RegistryStore.h"
#include "Types/TypesExport.h"

namespace platform {

// The condition of RegSetKeyValueIfA said no: nothing was written.
constexpr LONG ERROR_CANCELLED = 1223;

// A value as the store holds it when a conditional set looks at it.
struct ValueNow {
  // False when the key or the value is not there; `type` and `data` are
  // then empty.
  bool present = false;
  DWORD type = REG_NONE;
  // The bytes as RegQueryValueExA gives them: text kinds in the ANSI code
  // page, everything else as stored.
  std::string data;
  // The key's last-write time in 100-nanosecond intervals since
  // 1601-01-01 UTC (the clock of RegistryTimeNow); 0 when the key is not
  // there.
  int64_t key_last_write = 0;
};

// What the set is to do with the value as it is now: true sets it.
using SetCondition = std::function<bool(const ValueNow& now)>;

// Sets value `name` of root\sub_key as RegSetKeyValueA does (narrow names
// and text data in the ANSI code page; the key and every missing key above
// it created), in one transaction that first calls `condition` with the
// value as it is stored now and sets it only when the condition says so.
// ERROR_SUCCESS when set, with *written_at (when not null) the key's
// last-write time after the set; ERROR_CANCELLED when the condition said
// no (nothing is created or written); otherwise the status of what failed,
// as RegSetKeyValueA gives it (ERROR_BUSY, ERROR_ACCESS_DENIED, a full
// disk's or an I/O error's status, and the same checks of the arguments
// first), nothing written. `condition` may be called more than once (the
// store makes a write again on a full disk, and in the store now at the
// path when another process set the store aside); it is called on the calling
// thread while the store's write lock is held, so it must not use the
// registry. Running out of memory, and whatever `condition` raises, leaves
// the call with nothing written.
TYPES_API LONG RegSetKeyValueIfA(HKEY root, const char* sub_key, const char* name, DWORD type,
                                 const uint8_t* data, DWORD size, const SetCondition& condition,
                                 int64_t* written_at);

// Now on the clock of the keys' last-write times: 100-nanosecond intervals
// since 1601-01-01 UTC, from the system's wall clock.
TYPES_API int64_t RegistryTimeNow();

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_REGISTRYCONDITIONALSET_H_
