// The registry functions over the settings store: each call resolves its
// handle (RegistryHandles.h), works on its root's store (RegistryDatabase.h)
// and gives its result under the Windows rules for status codes, buffers,
// and narrow and wide text.
#include "Types/Platform/RegistryStore.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Types/Platform/CodePage.h"
#include "Types/Platform/internal/RegistryConditionalSet.h"
#include "Types/Platform/internal/RegistryDatabase.h"
#include "Types/Platform/internal/RegistryHandles.h"
#include "Types/Platform/internal/RegistryNames.h"

namespace platform {
namespace {

using registry::AddHandle;
using registry::AppendFoldedBE;
using registry::BytesLE;
using registry::FoldedBE;
using registry::FromSqlite;
using registry::Handle;
using registry::JoinPath;
using registry::kRootKeyId;
using registry::NowFileTime;
using registry::Place;
using registry::RawBytes;
using registry::SplitPath;
using registry::Stmt;
using registry::Store;
using registry::Units;
using registry::UnitsFromLE;
using registry::Use;
using registry::Walk;
using registry::WithKey;

// Access bits that ask to change a key.
constexpr REGSAM kWriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE |
                                0x00040000 /*WRITE_DAC*/ | 0x00080000 /*WRITE_OWNER*/;

std::string ToAnsi(const Units& text) {
  std::wstring wide(text.begin(), text.end());
  return Utf16ToAnsi(wide.data(), wide.size());
}

bool IsTextKind(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

FILETIME ToFileTime(int64_t value) {
  FILETIME out;
  out.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(value) & 0xFFFFFFFFu);
  out.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(value) >> 32);
  return out;
}

LONG FindKey(Store& store, const std::string& path, int64_t* id) {
  if (path.empty()) {
    *id = kRootKeyId;
    return ERROR_SUCCESS;
  }
  Stmt find(store.Get(registry::kFindKey), path);
  int rc = find.Step();
  if (rc == SQLITE_ROW) {
    *id = find.Int(0);
    return ERROR_SUCCESS;
  }
  return rc == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : FromSqlite(rc);
}

// Moves the key's last-write time on to now.
LONG Touch(Store& store, int64_t id) { return store.Exec(registry::kTouchKey, id, NowFileTime()); }

// Creates the keys of `names` below the key at `base` that do not exist yet; sets
// `*id` to the last one and `*created` when any was new. Inside a write.
LONG CreatePath(Store& store, const std::string& base, const std::vector<Units>& names, int64_t* id,
                bool* created) {
  int64_t parent = 0;
  LONG status = FindKey(store, base, &parent);
  if (status != ERROR_SUCCESS) return status == ERROR_FILE_NOT_FOUND ? ERROR_KEY_DELETED : status;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string path = JoinPath(base, names, i + 1);
    int64_t child = 0;
    status = FindKey(store, path, &child);
    if (status == ERROR_FILE_NOT_FOUND) {
      int64_t now = NowFileTime();
      status = store.Exec(registry::kInsertKey, parent, BytesLE(names[i]), FoldedBE(names[i]), path,
                          now);
      if (status != ERROR_SUCCESS) return status;
      child = store.LastInsertId();
      status = store.Exec(registry::kTouchKey, parent, now);
      *created = true;
    }
    if (status != ERROR_SUCCESS) return status;
    parent = child;
  }
  *id = parent;
  return ERROR_SUCCESS;
}

// Opens root\sub_key, or with `create` creates what is missing of it.
LONG OpenKey(HKEY root, const Units& sub_key, REGSAM sam, bool create, HKEY* result,
             DWORD* disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  // HKEY_CLASSES_ROOT is the merged view of the classes branch of both
  // roots, as on Windows: a key opens from the current user's branch when it
  // is there, else from the machine's; a missing key is created in the
  // current user's.
  if (root == HKEY_CLASSES_ROOT) {
    Units path = u"Software\\Classes";
    if (!sub_key.empty()) path += u'\\' + sub_key;
    const LONG status = OpenKey(HKEY_CURRENT_USER, path, sam, create, result, disposition);
    if (status != ERROR_FILE_NOT_FOUND || create) return status;
    return OpenKey(HKEY_LOCAL_MACHINE, path, sam, false, result, disposition);
  }
  std::vector<Units> names;
  if (!SplitPath(sub_key, &names)) return ERROR_INVALID_PARAMETER;
  return WithKey(
      root, 0,
      [&](const Handle& base, Store& store) {
        Handle handle{base.root, kRootKeyId, JoinPath(base.path, names, names.size()), sam};
        bool created = false;
        LONG status;
        if (create && store.writable()) {
          status = store.Write([&] {
            created = false;
            return CreatePath(store, base.path, names, &handle.key_id, &created);
          });
        } else {
          if (store.present()) {
            status = FindKey(store, handle.path, &handle.key_id);
          } else {
            status = handle.path.empty() ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
          }
          // A store this user cannot write: an existing key opens for reading;
          // asking to write, or to create a missing key, is denied.
          if (!store.writable() && ((status == ERROR_SUCCESS && (sam & kWriteAccess) != 0) ||
                                    (status == ERROR_FILE_NOT_FOUND && create))) {
            status = ERROR_ACCESS_DENIED;
          }
        }
        if (status != ERROR_SUCCESS) return status;
        if (disposition != nullptr) {
          *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        }
        handle.generation = store.generation();
        *result = AddHandle(handle);
        return ERROR_SUCCESS;
      },
      create ? Use::kWrite : Use::kRead);
}

// Copies `bytes` out under the Windows buffer rules.
LONG Deliver(const std::string& bytes, DWORD type, DWORD* type_out, uint8_t* data, DWORD* size) {
  if (type_out != nullptr) *type_out = type;
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  if (size == nullptr) return ERROR_SUCCESS;
  if (bytes.size() > 0xFFFFFFFFu) return ERROR_OUTOFMEMORY;
  DWORD needed = static_cast<DWORD>(bytes.size());
  if (data == nullptr) {
    *size = needed;
    return ERROR_SUCCESS;
  }
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (needed > 0) std::memcpy(data, bytes.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

// The bytes a caller sees: text kinds in the ANSI code page for the narrow
// functions, everything else as stored.
std::string View(const std::string& stored, DWORD type, bool narrow) {
  if (!narrow || !IsTextKind(type)) return stored;
  return ToAnsi(UnitsFromLE(stored.data(), stored.size()));
}

// Every query reads the store afresh, so it gives the value as committed at
// that moment, as the Windows registry does.
LONG QueryValue(HKEY key, const Units& name, bool narrow, DWORD* type, uint8_t* data, DWORD* size) {
  if (name.size() > kMaxValueNameLength) return ERROR_FILE_NOT_FOUND;
  std::string bytes;
  DWORD kind = REG_NONE;
  LONG status = WithKey(key, KEY_QUERY_VALUE, [&](const Handle& handle, Store& store) {
    if (!store.present()) return ERROR_FILE_NOT_FOUND;
    Stmt get(store.Get(registry::kGetValue), handle.key_id, FoldedBE(name));
    int rc = get.Step();
    if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
    if (rc != SQLITE_ROW) return FromSqlite(rc);
    kind = static_cast<DWORD>(get.Int(0));
    bytes = get.Bytes(1);
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) return status;
  return Deliver(View(bytes, kind, narrow), kind, type, data, size);
}

// The checks of a value to set that come before the store is touched.
LONG CheckValue(const Units& name, const uint8_t* data, DWORD size) {
  if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
  if (name.size() > kMaxValueNameLength) return ERROR_INVALID_PARAMETER;
  // SQLite takes blob sizes as int; larger values are refused, not cut.
  if (size > static_cast<DWORD>(std::numeric_limits<int>::max())) return ERROR_INVALID_PARAMETER;
  return ERROR_SUCCESS;
}

// Raises the values' mark to the largest value id, so that no id of a value
// about to be deleted is given to a new one (RegistryDatabase.h). Inside a
// write, before any value is deleted.
LONG KeepValueIds(Store& store) {
  const LONG status = store.Exec(registry::kAddValueMark);
  return status == ERROR_SUCCESS ? store.Exec(registry::kRaiseValueMark) : status;
}

// Creates or replaces the value of the key `id` and moves the key's
// last-write time on. Inside a write.
LONG StoreValue(Store& store, int64_t id, const Units& name, DWORD type, const uint8_t* data,
                DWORD size) {
  LONG set = store.Exec(registry::kUpsertValue, id, BytesLE(name), FoldedBE(name),
                        static_cast<int64_t>(type), RawBytes{data, static_cast<int>(size)});
  return set == ERROR_SUCCESS ? Touch(store, id) : set;
}

LONG SetValue(HKEY key, const Units& name, DWORD type, const uint8_t* data, DWORD size) {
  const LONG checked = CheckValue(name, data, size);
  if (checked != ERROR_SUCCESS) return checked;
  return WithKey(
      key, KEY_SET_VALUE,
      [&](const Handle& handle, Store& store) {
        return store.Write([&]() -> LONG {
          const LONG there = registry::KeyStillThere(store, handle);
          if (there != ERROR_SUCCESS) return there;
          return StoreValue(store, handle.key_id, name, type, data, size);
        });
      },
      Use::kWrite);
}

// Sets a value of root\sub_key, creating the key and what is missing above
// it first, all in one transaction.
LONG SetKeyValue(HKEY root, const Units& sub_key, const Units& name, DWORD type,
                 const uint8_t* data, DWORD size) {
  const LONG checked = CheckValue(name, data, size);
  if (checked != ERROR_SUCCESS) return checked;
  std::vector<Units> names;
  if (!SplitPath(sub_key, &names)) return ERROR_INVALID_PARAMETER;
  return WithKey(
      root, 0,
      [&](const Handle& base, Store& store) {
        return store.Write([&]() -> LONG {
          int64_t id = 0;
          LONG status = FindKey(store, JoinPath(base.path, names, names.size()), &id);
          if (status == ERROR_FILE_NOT_FOUND) {
            bool created = false;
            status = CreatePath(store, base.path, names, &id, &created);
          }
          if (status != ERROR_SUCCESS) return status;
          return StoreValue(store, id, name, type, data, size);
        });
      },
      Use::kWrite);
}

LONG DeleteValue(HKEY key, const Units& name) {
  return WithKey(
      key, KEY_SET_VALUE,
      [&](const Handle& handle, Store& store) {
        if (!store.present()) return ERROR_FILE_NOT_FOUND;
        return store.Write([&]() -> LONG {
          // Made again in a store opened afresh, the write finds the key
          // first.
          LONG deleted = registry::KeyOfHandle(store, handle);
          if (deleted == ERROR_SUCCESS) deleted = KeepValueIds(store);
          if (deleted != ERROR_SUCCESS) return deleted;
          deleted = store.Exec(registry::kDeleteValue, handle.key_id, FoldedBE(name));
          if (deleted != ERROR_SUCCESS) return deleted;
          if (store.Changes() == 0) return ERROR_FILE_NOT_FOUND;
          return Touch(store, handle.key_id);
        });
      },
      Use::kWrite);
}

// Deletes the key at the folded `path` (`names` below `base`) with
// everything below it; without names the key itself stays, emptied. Inside
// a write.
LONG DeleteTreeIn(Store& store, const std::string& base, const std::vector<Units>& names) {
  const std::string path = JoinPath(base, names, names.size());
  int64_t id = 0;
  LONG result = FindKey(store, path, &id);
  if (result == ERROR_SUCCESS) result = KeepValueIds(store);
  if (result != ERROR_SUCCESS) return result;
  if (path.empty()) {
    // Everything below the root and its values; the root stays.
    result = store.Exec(registry::kDeleteAllValues);
    if (result == ERROR_SUCCESS) result = store.Exec(registry::kDeleteAllKeys);
    return result == ERROR_SUCCESS ? Touch(store, id) : result;
  }
  // Every path strictly below `path` lies in [path "\", path "]").
  std::string low = path;
  std::string high = path;
  AppendFoldedBE(low, u'\\');
  AppendFoldedBE(high, u']');
  result = store.Exec(registry::kDeleteChildrenValues, low, high, id);
  if (result == ERROR_SUCCESS) result = store.Exec(registry::kDeleteChildrenKeys, low, high);
  if (result != ERROR_SUCCESS || names.empty()) {
    return result == ERROR_SUCCESS ? Touch(store, id) : result;
  }
  result = store.Exec(registry::kDeleteKey, id);
  if (result != ERROR_SUCCESS) return result;
  // The parent's last-write time moves on.
  int64_t parent = 0;
  if (FindKey(store, JoinPath(base, names, names.size() - 1), &parent) != ERROR_SUCCESS) {
    return ERROR_SUCCESS;
  }
  return Touch(store, parent);
}

LONG DeleteTree(HKEY root, const Units& sub_key) {
  std::vector<Units> names;
  if (!SplitPath(sub_key, &names)) return ERROR_INVALID_PARAMETER;
  return WithKey(
      root, 0,
      [&](const Handle& base, Store& store) {
        if (!store.present()) {
          // No store yet: nothing below its root to delete, without making it.
          if (!names.empty()) return ERROR_FILE_NOT_FOUND;
          return store.writable() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
        }
        return store.Write([&] { return DeleteTreeIn(store, base.path, names); });
      },
      Use::kWrite);
}

// One sub-key (name, last-write time) or value (name, kind, data) of an
// enumeration.
struct Entry {
  Units name;
  int64_t last_write = 0;
  DWORD type = REG_NONE;
  std::string data;
};

// How a step finds its child: the first after a place, the first from a
// place on (the child there when it is still there), or by counting.
enum class Seek { kAfter, kFrom, kCount };

// Finds the child of `handle`'s key that `seek` asks for, relative to
// `place` or at `index` in its order, and the child's place. A value's data
// is read only `with_data`.
LONG FindChild(Store& store, const Handle& handle, bool value, bool with_data, Seek seek,
               const Place& place, DWORD index, Entry* entry, Place* at) {
  const int64_t want = with_data ? 1 : 0;
  auto read = [&](Stmt& row) {
    const int rc = row.Step();
    if (rc == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
    if (rc != SQLITE_ROW) return FromSqlite(rc);
    entry->name = row.Name(0);
    if (value) {
      entry->type = static_cast<DWORD>(row.Int(1));
      at->id = row.Int(2);
      entry->data = row.Bytes(3);
    } else {
      entry->last_write = row.Int(1);
      at->fold = row.Bytes(2);
    }
    return ERROR_SUCCESS;
  };
  if (seek == Seek::kCount) {
    // Counting from the first child: linear in `index`, so only where the
    // walk cannot go on from where it stands.
    const auto offset = static_cast<int64_t>(index);
    Stmt row = value ? Stmt(store.Get(registry::kValueAt), handle.key_id, offset, want)
                     : Stmt(store.Get(registry::kKeyAt), handle.key_id, offset);
    return read(row);
  }
  const bool after = seek == Seek::kAfter;
  Stmt row = value ? Stmt(store.Get(after ? registry::kNextValue : registry::kValueFrom),
                          handle.key_id, place.id, want)
                   : Stmt(store.Get(after ? registry::kNextKey : registry::kKeyFrom), handle.key_id,
                          place.fold);
  return read(row);
}

// The child at `index` of `key`'s sub-keys or values. Index 0 gives the
// first child in the order as it is now. A walk by index goes on from where
// the handle's last step stood: the next index gives the first child after
// the one given last, found by its place in the order, so a step costs the
// same at every index, and a walk while children come and go skips none
// that stayed and gives a name twice only when it is a new child after the
// walk's place (a value deleted and set again). The same index asked again
// (a retry with a larger buffer) gives the child given last again, or when
// it is gone the one after its place; any other index counts from the
// first child.
LONG EnumEntry(HKEY key, DWORD index, bool value, bool with_data, Entry* entry) {
  const REGSAM need = value ? KEY_QUERY_VALUE : KEY_ENUMERATE_SUB_KEYS;
  return WithKey(key, need, [&](const Handle& handle, Store& store) {
    if (!store.present()) return ERROR_NO_MORE_ITEMS;
    const Walk walk = registry::WalkOf(key, value);
    const Place first;  // the empty place lies before every child
    const Place* place = &walk.at;
    Seek seek = Seek::kCount;
    if (index == 0) {
      // Whatever the last step was: a child may have come before the one
      // given last, or that one may be gone with nothing after its place.
      seek = Seek::kAfter;
      place = &first;
    } else if (walk.started && index - 1 == walk.index) {
      seek = Seek::kAfter;
    } else if (walk.started && index == walk.index) {
      seek = Seek::kFrom;
    }
    Walk next;
    next.started = true;
    next.index = index;
    const LONG status =
        FindChild(store, handle, value, with_data, seek, *place, index, entry, &next.at);
    if (status == ERROR_SUCCESS) registry::SetWalk(key, value, std::move(next));
    return status;
  });
}

// ---- the narrow and wide forms -------------------------------------------------

// Names as the functions take them: wide text as UTF-16 units, narrow text
// in the ANSI code page. Null is the empty name.
Units ToUnits(const wchar_t* text) {
  Units out;
  if (text == nullptr) return out;
  for (; *text != 0; ++text) out.push_back(static_cast<char16_t>(*text));
  return out;
}

Units ToUnits(const char* text) {
  if (text == nullptr) return Units();
  std::wstring wide = AnsiToUtf16(text, std::strlen(text));
  return Units(wide.begin(), wide.end());
}

// A name as the functions give it back.
template <typename Char>
std::basic_string<Char> FromUnits(const Units& name) {
  if constexpr (sizeof(Char) == 1) {
    return ToAnsi(name);
  } else {
    return std::wstring(name.begin(), name.end());
  }
}

// Gives `name` under the enumeration buffer rules: *size holds the buffer's
// characters (terminator included) and receives the name's length.
template <typename Char>
LONG DeliverName(const std::basic_string<Char>& name, Char* buffer, DWORD* size) {
  if (buffer == nullptr || size == nullptr) return ERROR_INVALID_PARAMETER;
  if (name.size() >= *size) return ERROR_MORE_DATA;
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = 0;
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

template <typename Char>
LONG QueryValueOf(HKEY key, const Char* name, DWORD* type, uint8_t* data, DWORD* size) {
  return QueryValue(key, ToUnits(name), sizeof(Char) == 1, type, data, size);
}

template <typename Char>
LONG EnumKeyOf(HKEY key, DWORD index, Char* name, DWORD* name_size, DWORD* class_size,
               FILETIME* last_write) {
  Entry entry;
  LONG status = EnumEntry(key, index, false, false, &entry);
  if (status != ERROR_SUCCESS) return status;
  if (last_write != nullptr) *last_write = ToFileTime(entry.last_write);
  if (class_size != nullptr) *class_size = 0;
  return DeliverName(FromUnits<Char>(entry.name), name, name_size);
}

template <typename Char>
LONG EnumValueOf(HKEY key, DWORD index, Char* name, DWORD* name_size, DWORD* type, uint8_t* data,
                 DWORD* data_size) {
  Entry entry;
  LONG status = EnumEntry(key, index, true, data != nullptr || data_size != nullptr, &entry);
  if (status != ERROR_SUCCESS) return status;
  status = DeliverName(FromUnits<Char>(entry.name), name, name_size);
  if (status != ERROR_SUCCESS) return status;
  return Deliver(View(entry.data, entry.type, sizeof(Char) == 1), entry.type, type, data,
                 data_size);
}

}  // namespace

LONG RegOpenKeyExW(HKEY root, const wchar_t* sub_key, DWORD /*options*/, REGSAM sam, HKEY* result) {
  return OpenKey(root, ToUnits(sub_key), sam, false, result, nullptr);
}

LONG RegOpenKeyExA(HKEY root, const char* sub_key, DWORD /*options*/, REGSAM sam, HKEY* result) {
  return OpenKey(root, ToUnits(sub_key), sam, false, result, nullptr);
}

LONG RegCreateKeyExW(HKEY root, const wchar_t* sub_key, DWORD /*reserved*/,
                     const wchar_t* /*class_name*/, DWORD /*options*/, REGSAM sam,
                     const void* /*security*/, HKEY* result, DWORD* disposition) {
  return OpenKey(root, ToUnits(sub_key), sam, true, result, disposition);
}

LONG RegCreateKeyExA(HKEY root, const char* sub_key, DWORD /*reserved*/, const char* /*class_name*/,
                     DWORD /*options*/, REGSAM sam, const void* /*security*/, HKEY* result,
                     DWORD* disposition) {
  return OpenKey(root, ToUnits(sub_key), sam, true, result, disposition);
}

LONG RegQueryValueExW(HKEY key, const wchar_t* name, DWORD* /*reserved*/, DWORD* type,
                      uint8_t* data, DWORD* size) {
  return QueryValueOf(key, name, type, data, size);
}

LONG RegQueryValueExA(HKEY key, const char* name, DWORD* /*reserved*/, DWORD* type, uint8_t* data,
                      DWORD* size) {
  return QueryValueOf(key, name, type, data, size);
}

LONG RegSetValueExW(HKEY key, const wchar_t* name, DWORD /*reserved*/, DWORD type,
                    const uint8_t* data, DWORD size) {
  return SetValue(key, ToUnits(name), type, data, size);
}

// Calls set(data, size) with the data as the store keeps it: text kinds from
// the ANSI code page to UTF-16, as the narrow functions take them.
template <typename Set>
LONG WithNarrowData(DWORD type, const uint8_t* data, DWORD size, Set set) {
  if (IsTextKind(type) && data != nullptr) {
    std::wstring wide = AnsiToUtf16(reinterpret_cast<const char*>(data), size);
    std::string bytes = BytesLE(Units(wide.begin(), wide.end()));
    if (bytes.size() > 0xFFFFFFFFu) return ERROR_INVALID_PARAMETER;
    return set(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<DWORD>(bytes.size()));
  }
  return set(data, size);
}

LONG RegSetValueExA(HKEY key, const char* name, DWORD /*reserved*/, DWORD type, const uint8_t* data,
                    DWORD size) {
  return WithNarrowData(type, data, size, [&](const uint8_t* bytes, DWORD length) {
    return SetValue(key, ToUnits(name), type, bytes, length);
  });
}

LONG RegSetKeyValueW(HKEY root, const wchar_t* sub_key, const wchar_t* name, DWORD type,
                     const uint8_t* data, DWORD size) {
  return SetKeyValue(root, ToUnits(sub_key), ToUnits(name), type, data, size);
}

LONG RegSetKeyValueA(HKEY root, const char* sub_key, const char* name, DWORD type,
                     const uint8_t* data, DWORD size) {
  return WithNarrowData(type, data, size, [&](const uint8_t* bytes, DWORD length) {
    return SetKeyValue(root, ToUnits(sub_key), ToUnits(name), type, bytes, length);
  });
}

LONG RegDeleteValueW(HKEY key, const wchar_t* name) { return DeleteValue(key, ToUnits(name)); }

LONG RegDeleteValueA(HKEY key, const char* name) { return DeleteValue(key, ToUnits(name)); }

LONG RegDeleteTreeW(HKEY root, const wchar_t* sub_key) {
  return DeleteTree(root, ToUnits(sub_key));
}

LONG RegDeleteTreeA(HKEY root, const char* sub_key) { return DeleteTree(root, ToUnits(sub_key)); }

LONG RegEnumKeyExW(HKEY key, DWORD index, wchar_t* name, DWORD* name_size, DWORD* /*reserved*/,
                   wchar_t* /*class_name*/, DWORD* class_size, FILETIME* last_write) {
  return EnumKeyOf(key, index, name, name_size, class_size, last_write);
}

LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* name_size, DWORD* /*reserved*/,
                   char* /*class_name*/, DWORD* class_size, FILETIME* last_write) {
  return EnumKeyOf(key, index, name, name_size, class_size, last_write);
}

LONG RegEnumValueW(HKEY key, DWORD index, wchar_t* name, DWORD* name_size, DWORD* /*reserved*/,
                   DWORD* type, uint8_t* data, DWORD* data_size) {
  return EnumValueOf(key, index, name, name_size, type, data, data_size);
}

LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* name_size, DWORD* /*reserved*/,
                   DWORD* type, uint8_t* data, DWORD* data_size) {
  return EnumValueOf(key, index, name, name_size, type, data, data_size);
}

LONG RegQueryInfoKeyW(HKEY key, wchar_t* class_name, DWORD* class_size, DWORD* /*reserved*/,
                      DWORD* sub_keys, DWORD* max_sub_key_len, DWORD* max_class_len, DWORD* values,
                      DWORD* max_value_name_len, DWORD* max_value_len, DWORD* security_size,
                      FILETIME* last_write) {
  int64_t key_count = 0, key_name = 0, value_count = 0, value_name = 0, value_size = 0;
  int64_t written = 0;
  LONG status = WithKey(key, KEY_QUERY_VALUE, [&](const Handle& handle, Store& store) {
    if (!store.present()) return ERROR_SUCCESS;  // an empty root
    Stmt keys(store.Get(registry::kKeyInfo), handle.key_id);
    int rc = keys.Step();
    if (rc != SQLITE_ROW) return FromSqlite(rc);
    key_count = keys.Int(0);
    key_name = keys.Int(1) / 2;
    Stmt vals(store.Get(registry::kValueInfo), handle.key_id);
    rc = vals.Step();
    if (rc != SQLITE_ROW) return FromSqlite(rc);
    value_count = vals.Int(0);
    value_name = vals.Int(1) / 2;
    value_size = vals.Int(2);
    Stmt when(store.Get(registry::kKeyLastWrite), handle.key_id);
    rc = when.Step();
    if (rc == SQLITE_DONE) return ERROR_KEY_DELETED;
    if (rc != SQLITE_ROW) return FromSqlite(rc);
    written = when.Int(0);
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) return status;
  if (class_name != nullptr && class_size != nullptr && *class_size > 0) class_name[0] = 0;
  if (class_size != nullptr) *class_size = 0;
  if (sub_keys != nullptr) *sub_keys = static_cast<DWORD>(key_count);
  if (max_sub_key_len != nullptr) *max_sub_key_len = static_cast<DWORD>(key_name);
  if (max_class_len != nullptr) *max_class_len = 0;
  if (values != nullptr) *values = static_cast<DWORD>(value_count);
  if (max_value_name_len != nullptr) *max_value_name_len = static_cast<DWORD>(value_name);
  if (max_value_len != nullptr) *max_value_len = static_cast<DWORD>(value_size);
  if (security_size != nullptr) *security_size = 0;
  if (last_write != nullptr) *last_write = ToFileTime(written);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (registry::RootIndex(key) >= 0 || key == HKEY_CLASSES_ROOT || key == HKEY_USERS) {
    return ERROR_SUCCESS;
  }
  return registry::RemoveHandle(key);
}

// ---- the conditional set ---------------------------------------------------------

namespace {

// The key's last-write time, read inside the write. Its row was found in
// this transaction: it cannot be gone.
LONG KeyLastWrite(Store& store, int64_t id, int64_t* last_write) {
  Stmt when(store.Get(registry::kKeyLastWrite), id);
  const int rc = when.Step();
  if (rc == SQLITE_DONE) return ERROR_KEY_DELETED;
  if (rc != SQLITE_ROW) return FromSqlite(rc);
  *last_write = when.Int(0);
  return ERROR_SUCCESS;
}

// The value `name` of the key at `path` as it is stored now, with the key's
// last-write time; `*id` the key's row, or 0 when it is not there. Inside a
// write.
LONG LookAtValue(Store& store, const std::string& path, const Units& name, ValueNow* now,
                 int64_t* id) {
  *id = 0;
  LONG status = FindKey(store, path, id);
  if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (status == ERROR_SUCCESS) status = KeyLastWrite(store, *id, &now->key_last_write);
  if (status != ERROR_SUCCESS) return status;
  Stmt get(store.Get(registry::kGetValue), *id, FoldedBE(name));
  const int rc = get.Step();
  if (rc == SQLITE_DONE) return ERROR_SUCCESS;
  if (rc != SQLITE_ROW) return FromSqlite(rc);
  now->present = true;
  now->type = static_cast<DWORD>(get.Int(0));
  now->data = View(get.Bytes(1), now->type, true);
  return ERROR_SUCCESS;
}

// RegSetKeyValue's work with the condition asked inside its transaction.
LONG SetKeyValueIf(HKEY root, const Units& sub_key, const Units& name, DWORD type,
                   const uint8_t* data, DWORD size, const SetCondition& condition,
                   int64_t* written_at) {
  const LONG checked = CheckValue(name, data, size);
  if (checked != ERROR_SUCCESS) return checked;
  std::vector<Units> names;
  if (!SplitPath(sub_key, &names)) return ERROR_INVALID_PARAMETER;
  int64_t last_write = 0;
  const LONG status = WithKey(
      root, 0,
      [&](const Handle& base, Store& store) {
        return store.Write([&]() -> LONG {
          ValueNow now;
          int64_t id = 0;
          LONG step = LookAtValue(store, JoinPath(base.path, names, names.size()), name, &now, &id);
          if (step != ERROR_SUCCESS) return step;
          if (!condition(now)) return ERROR_CANCELLED;
          if (id == 0) {
            bool created = false;
            step = CreatePath(store, base.path, names, &id, &created);
            if (step != ERROR_SUCCESS) return step;
          }
          step = StoreValue(store, id, name, type, data, size);
          return step == ERROR_SUCCESS ? KeyLastWrite(store, id, &last_write) : step;
        });
      },
      Use::kWrite);
  if (status == ERROR_SUCCESS && written_at != nullptr) *written_at = last_write;
  return status;
}

}  // namespace

LONG RegSetKeyValueIfA(HKEY root, const char* sub_key, const char* name, DWORD type,
                       const uint8_t* data, DWORD size, const SetCondition& condition,
                       int64_t* written_at) {
  return WithNarrowData(type, data, size, [&](const uint8_t* bytes, DWORD length) {
    return SetKeyValueIf(root, ToUnits(sub_key), ToUnits(name), type, bytes, length, condition,
                         written_at);
  });
}

int64_t RegistryTimeNow() { return NowFileTime(); }

}  // namespace platform
