// The registry facility of the platform layer: hierarchical keys holding
// named, typed values, with the semantics of the Windows registry functions
// the system relies on (open, create, query, set, delete value, delete tree,
// enumerate sub-keys and values, query key information, close).
//
// Store. HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE are two SQLite files (WAL,
// a busy time-out, one transaction per write), so several processes share
// them safely. The environment variable TESSARON_REGISTRY_DIR, read when a
// root is first used, puts both files in one folder; otherwise the current
// user's root lives in the user's config folder (and is absent for a user
// without a home folder) and the machine root in a machine-wide folder,
// where a user without write access gets ERROR_ACCESS_DENIED for writes.
// The folders are kept once found: a call while the account's entry (for a
// user without HOME) cannot be read for a reason that passes (no descriptor
// free, an I/O error) fails with ERROR_BUSY, as on a busy store, and the
// next call looks again. A root's folder and store file are made by its
// first write; reading a root that has none creates nothing and finds an
// empty root. Every query reads the store afresh: it gives the value as
// committed at that moment. A store file that is not a valid store, as a
// private copy of it read without error shows (a read that fails is no
// answer, never damage), is renamed aside (kept, never deleted) and a new
// store started. A process whose store file another process renamed aside
// or replaced opens the store now at the path: a write is reported done
// only once it is there, and a read that fails there is followed at the
// next call. A key opened in a store that was set aside since is gone
// (ERROR_KEY_DELETED) unless the store now at the path still holds it.
//
// Names. Key paths and value names keep their spelling and compare without
// case (Unicode simple upper-casing per UTF-16 unit); "\" separates keys, and
// one trailing "\" is accepted. A key name holds at most 255 characters, a
// value name at most 16383; the default value has the empty name. Sub-keys
// enumerate in case-insensitive name order, values in creation order
// (overwriting a value keeps its place). Keys keep a last-write time. The
// case rules beyond ASCII come from the system's C.UTF-8 locale: a call
// whose names need them while they cannot be loaded fails with
// ERROR_REGISTRY_IO_FAILED (1016) and changes nothing, and the next such
// call tries to load them again.
//
// Enumeration. Index 0 always gives the first child in the order as it is
// now (ERROR_NO_MORE_ITEMS only when there is none), whatever the handle's
// last step was. A walk by index (0, 1, 2, ... on one handle) goes on from
// the child its last step gave, so a step costs the same at every index;
// children added or deleted between steps (through any handle or process)
// never make it skip one that stayed, and of the new ones it gives those
// that come after its place in the order. It gives a name twice only when
// the name is a new child after its place: a value deleted and set again
// after the walk gave it is a new value, last in the creation order, and
// is given again. Asking the same index (not 0) again gives that child
// again (or, when it is gone, the next after its place); any other index
// gives the child at that index now, counting from the first.
//
// Text. Wide functions take and give UTF-16 (one unit per wchar_t) and store
// values' bytes unchanged. Narrow ("A") functions read names and the data of
// REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ in the process's ANSI code page and
// convert them to UTF-16 for the store, as Windows' narrow functions do; their
// sizes are those of the ANSI form.
//
// Results are Windows status codes: ERROR_SUCCESS (0), ERROR_FILE_NOT_FOUND
// (2, the key or value does not exist; nothing else gives 2),
// ERROR_ACCESS_DENIED (5), ERROR_MORE_DATA (234), ERROR_NO_MORE_ITEMS (259)
// and a few others listed below. Running out of memory, here or inside the
// database below, raises std::bad_alloc: it is no status, and never a key
// or value that is not there.
//
// Handles are plain values: any thread may use a handle, and closing a handle
// twice (or a predefined root) is harmless. Access masks are accepted as
// Windows defines them; the 32/64-bit view flags are accepted and ignored
// (there is one view). This layer never writes to the system's logs.
//
// Processes: a child made by fork() must not use a store its parent had
// open (an SQLite connection never crosses fork()); a parent that forks
// children which use the registry calls ResetRegistryStores() first, or the
// child execs.
#ifndef TYPES_PLATFORM_REGISTRYSTORE_H_
#define TYPES_PLATFORM_REGISTRYSTORE_H_

#include <cstdint>
#include <string>

#include "Types/TypesExport.h"

struct HKEY__;

namespace platform {

using HKEY = HKEY__*;
using DWORD = uint32_t;
using LONG = int32_t;
using REGSAM = uint32_t;

// Time in 100-nanosecond intervals since 1601-01-01 UTC, as two 32-bit halves.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// Predefined roots (the Windows handle values). HKEY_CLASSES_ROOT opens
// keys from "Software\Classes" of HKEY_CURRENT_USER, else of
// HKEY_LOCAL_MACHINE, and creates missing ones in HKEY_CURRENT_USER's; it
// serves only as the root of RegOpenKeyEx and RegCreateKeyEx.
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(uintptr_t{0x80000000});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t{0x80000001});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(uintptr_t{0x80000002});
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(uintptr_t{0x80000003});

// Status codes.
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_OUTOFMEMORY = 14;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_BUSY = 170;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_KEY_DELETED = 1018;
constexpr LONG ERROR_BADDB = 1009;

// Value kinds.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_RESOURCE_LIST = 8;
constexpr DWORD REG_FULL_RESOURCE_DESCRIPTOR = 9;
constexpr DWORD REG_RESOURCE_REQUIREMENTS_LIST = 10;
constexpr DWORD REG_QWORD = 11;

// Access masks.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM DELETE = 0x00010000;
constexpr REGSAM KEY_READ = 0x00020019;
constexpr REGSAM KEY_WRITE = 0x00020006;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// Options and dispositions of RegCreateKeyEx.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Longest key name and value name, in characters without the terminator.
constexpr DWORD kMaxKeyNameLength = 255;
constexpr DWORD kMaxValueNameLength = 16383;

// Opens root\sub_key. A null or empty sub-key opens a new handle to `root`
// itself. ERROR_FILE_NOT_FOUND when the key does not exist; ERROR_ACCESS_DENIED
// when write access is asked of a store that cannot be written. `result` is
// set to null on failure.
TYPES_API LONG RegOpenKeyExW(HKEY root, const wchar_t* sub_key, DWORD options, REGSAM sam,
                             HKEY* result);
TYPES_API LONG RegOpenKeyExA(HKEY root, const char* sub_key, DWORD options, REGSAM sam,
                             HKEY* result);

// Opens root\sub_key, creating it and every missing key above it.
// `disposition` (may be null) tells REG_CREATED_NEW_KEY or
// REG_OPENED_EXISTING_KEY. `class_name` and `options` are accepted; every key
// is non-volatile.
TYPES_API LONG RegCreateKeyExW(HKEY root, const wchar_t* sub_key, DWORD reserved,
                               const wchar_t* class_name, DWORD options, REGSAM sam,
                               const void* security, HKEY* result, DWORD* disposition);
TYPES_API LONG RegCreateKeyExA(HKEY root, const char* sub_key, DWORD reserved,
                               const char* class_name, DWORD options, REGSAM sam,
                               const void* security, HKEY* result, DWORD* disposition);

// Reads a value of `key` (null name: the default value). `type` (may be null)
// receives its kind. With `data` null and `size` set, *size receives the byte
// size. With `data` set, *size is the buffer's size in bytes on entry and the
// value's size on return; a buffer that is too small gives ERROR_MORE_DATA
// with the needed size and nothing written. `data` set and `size` null gives
// ERROR_INVALID_PARAMETER. The narrow form gives text kinds in the ANSI code
// page, its size counted in those bytes.
TYPES_API LONG RegQueryValueExW(HKEY key, const wchar_t* name, DWORD* reserved, DWORD* type,
                                uint8_t* data, DWORD* size);
TYPES_API LONG RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type,
                                uint8_t* data, DWORD* size);

// Creates or replaces a value with `size` bytes of `data` (null data needs
// size 0). One transaction; the key's last-write time moves on. The narrow
// form converts text kinds from the ANSI code page to UTF-16.
TYPES_API LONG RegSetValueExW(HKEY key, const wchar_t* name, DWORD reserved, DWORD type,
                              const uint8_t* data, DWORD size);
TYPES_API LONG RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type,
                              const uint8_t* data, DWORD size);

// Creates or replaces a value of root\sub_key (null or empty: of `root`
// itself), creating the key and every missing key above it first, all in
// one transaction: what opening the key with write access, creating it when
// it is missing, and setting the value do, without the handle. The same
// checks as RegSetValueEx come first: nothing is created when they fail.
TYPES_API LONG RegSetKeyValueW(HKEY root, const wchar_t* sub_key, const wchar_t* name, DWORD type,
                               const uint8_t* data, DWORD size);
TYPES_API LONG RegSetKeyValueA(HKEY root, const char* sub_key, const char* name, DWORD type,
                               const uint8_t* data, DWORD size);

// Removes one value; ERROR_FILE_NOT_FOUND when it does not exist.
TYPES_API LONG RegDeleteValueW(HKEY key, const wchar_t* name);
TYPES_API LONG RegDeleteValueA(HKEY key, const char* name);

// Removes root\sub_key with all its sub-keys and values, in one transaction.
// A null or empty sub-key removes everything below `root` and its values but
// keeps `root` itself.
TYPES_API LONG RegDeleteTreeW(HKEY root, const wchar_t* sub_key);
TYPES_API LONG RegDeleteTreeA(HKEY root, const char* sub_key);

// The sub-key at `index` in name order (see Enumeration above for walks
// while keys change). *name_size is the buffer's size in
// characters on entry (terminator included) and the name's length on return;
// a short buffer gives ERROR_MORE_DATA. ERROR_NO_MORE_ITEMS past the last.
// `last_write` may be null.
TYPES_API LONG RegEnumKeyExW(HKEY key, DWORD index, wchar_t* name, DWORD* name_size,
                             DWORD* reserved, wchar_t* class_name, DWORD* class_size,
                             FILETIME* last_write);
TYPES_API LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* name_size, DWORD* reserved,
                             char* class_name, DWORD* class_size, FILETIME* last_write);

// The value at `index` in creation order: its name (buffer rules as above),
// and, where asked, its kind and data (buffer rules of RegQueryValueEx).
TYPES_API LONG RegEnumValueW(HKEY key, DWORD index, wchar_t* name, DWORD* name_size,
                             DWORD* reserved, DWORD* type, uint8_t* data, DWORD* data_size);
TYPES_API LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* name_size, DWORD* reserved,
                             DWORD* type, uint8_t* data, DWORD* data_size);

// Counts and limits of `key`; every out-argument may be null. Lengths are in
// UTF-16 characters without the terminator, data sizes in bytes. Class names
// are always empty and security descriptors are not kept (0).
TYPES_API LONG RegQueryInfoKeyW(HKEY key, wchar_t* class_name, DWORD* class_size, DWORD* reserved,
                                DWORD* sub_keys, DWORD* max_sub_key_len, DWORD* max_class_len,
                                DWORD* values, DWORD* max_value_name_len, DWORD* max_value_len,
                                DWORD* security_size, FILETIME* last_write);

// Releases a handle. ERROR_INVALID_HANDLE for a handle that is not open;
// predefined roots give ERROR_SUCCESS and stay usable.
TYPES_API LONG RegCloseKey(HKEY key);

// Folder that holds the current user's store file (for diagnostics and
// tests): empty when that root has none, and while it cannot be found for a
// reason that passes (the account's entry cannot be read right now).
TYPES_API std::string RegistryStoreFolder();

// Closes every store of this process and forgets the folder, so the next use
// reads TESSARON_REGISTRY_DIR again. Open handles become invalid. For tests
// that switch stores; no other thread may use the registry meanwhile.
TYPES_API void ResetRegistryStores();

}  // namespace platform

#endif  // TYPES_PLATFORM_REGISTRYSTORE_H_
