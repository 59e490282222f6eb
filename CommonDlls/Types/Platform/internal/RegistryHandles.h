// The process-wide state of the registry facility: where the two roots'
// stores live, one connection to each root's store per use, and the table
// of open key handles, each with where its walks by index stand. Internal
// to the registry facility.
//
// Locks: each connection has a mutex of its own, held while an operation
// runs on it (SQLite may wait meanwhile), so a write that waits for another
// process's lock stalls neither the other root nor reads of its own root.
// The table's mutex is held only briefly, never while SQLite waits; when
// both are held, the connection's is taken first.
#ifndef TYPES_PLATFORM_INTERNAL_REGISTRYHANDLES_H_
#define TYPES_PLATFORM_INTERNAL_REGISTRYHANDLES_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "Types/Base/internal/NoAnswer.h"
#include "Types/Platform/RegistryStore.h"
#include "Types/Platform/internal/CancellationHeldOff.h"
#include "Types/Platform/internal/RegistryDatabase.h"

namespace platform {
namespace registry {

// An open key as its handle names it.
struct Handle {
  int root;          // 0 current user, 1 local machine
  int64_t key_id;    // row of the key
  std::string path;  // folded path from the root (UTF-16BE)
  REGSAM sam;
  // The generation of the root's store the key was opened in
  // (Store::generation): a store set aside or replaced since may hold
  // another key in that row.
  uint64_t generation = 0;
};

// A child's place in its key's order: a sub-key's folded name, a value's
// row id. The empty place lies before every child.
struct Place {
  std::string fold;
  int64_t id = 0;
};

// Where a walk of one handle's sub-keys or values by index stands after
// its last step.
struct Walk {
  bool started = false;
  DWORD index = 0;  // of the child the last step gave
  Place at;         // that child's place
};

// What an operation does with its root's store: reads only, or writes (and
// reads inside its write transactions).
enum class Use { kRead = 0, kWrite = 1 };

// One connection to a root's store, opened on first use; `mu` guards it
// while an operation runs on it, opening included.
struct Connection {
  std::mutex mu;
  std::unique_ptr<Store> store;
};

// 0 for HKEY_CURRENT_USER, 1 for HKEY_LOCAL_MACHINE, else -1.
int RootIndex(HKEY key);

// Resolves `key` (a predefined root or an open key) and checks that it was
// opened with one of the access bits `need` (0: none needed):
// ERROR_INVALID_HANDLE or ERROR_ACCESS_DENIED when not.
LONG Lookup(HKEY key, REGSAM need, Handle* handle);

// Adds an open key to the table; its new handle.
HKEY AddHandle(const Handle& handle);

// Removes an open key; ERROR_INVALID_HANDLE when it is not in the table.
LONG RemoveHandle(HKEY key);

// The walk of `key`'s values (else sub-keys) as its last step left it; a
// new walk for a handle that is not open. SetWalk records the next state;
// it is dropped when the handle was closed meanwhile.
Walk WalkOf(HKEY key, bool values);
void SetWalk(HKEY key, bool values, Walk walk);

// The connection of `root` for `use`.
Connection& ConnectionOf(int root, Use use);

// The store of `connection` (of `root`), opened on first use and opened
// again after a passing failure or when the store file has come or
// changed. Opening never creates a store: its first write does. Raises
// NoAnswer (Types/Base/internal/NoAnswer.h) while the folder of the store
// cannot be found for a reason that passes (the account's entry cannot be
// read right now); the connection is then left as it was. Caller holds
// connection.mu.
Store& StoreOf(int root, Connection& connection);

// ERROR_SUCCESS while the key's row in the open `store` still holds the
// key `handle` opened, at the handle's path (it may have been deleted, and
// a store set aside or replaced since may have given the row to another
// key); else ERROR_KEY_DELETED, or the store's failure.
inline LONG KeyStillThere(Store& store, const Handle& handle) {
  Stmt exists(store.Get(kKeyExists), handle.key_id, handle.path);
  const int rc = exists.Step();
  if (rc == SQLITE_DONE) return ERROR_KEY_DELETED;
  return rc == SQLITE_ROW ? ERROR_SUCCESS : FromSqlite(rc);
}

// ERROR_SUCCESS while the key `handle` opened may be used in `store`: when
// the store is the one the key was opened in, or when the key is still
// there (KeyStillThere); else ERROR_KEY_DELETED, or the store's failure. A
// handle of a root key is always good.
inline LONG KeyOfHandle(Store& store, const Handle& handle) {
  if (handle.path.empty() || handle.generation == store.generation()) return ERROR_SUCCESS;
  return store.present() ? KeyStillThere(store, handle) : ERROR_KEY_DELETED;
}

// Runs body(handle, store) once `key` is resolved and checked for the
// access bits `need` (see Lookup), on its root's connection for `use`, under
// that connection's lock; the body's status, or the look-up's or the
// store's failure, ERROR_BUSY while the store's folder cannot be found for
// a reason that passes (as for a busy store, the next call tries again), or
// ERROR_REGISTRY_IO_FAILED when a name the body folds cannot be folded
// (FoldUnavailable). A key opened in a store that has since been set aside
// or replaced gives ERROR_KEY_DELETED unless it is still there
// (KeyOfHandle). After a failure that may come from a store file another
// process set aside (a damaged file, an I/O error, a busy store), the
// process opens the store now at the path at its next use
// (Store::FollowIfMoved). The calling thread's cancellation is held off
// meanwhile (CancellationHeldOff.h): the store is reached from code outside
// the libraries' operations too (the numeric templates of Registry.h), and
// a cancellation that acted inside SQLite would leave its locks held.
template <typename Body>
LONG WithKey(HKEY key, REGSAM need, Body body, Use use = Use::kRead) {
  const CancellationHeldOff cancellation;
  Handle handle;
  LONG status = Lookup(key, need, &handle);
  if (status != ERROR_SUCCESS) return status;
  Connection& connection = ConnectionOf(handle.root, use);
  std::lock_guard<std::mutex> lock(connection.mu);
  Store* opened = nullptr;
  try {
    opened = &StoreOf(handle.root, connection);
  } catch (const TypesDll::internal::NoAnswer&) {
    return ERROR_BUSY;
  }
  Store& store = *opened;
  status = store.failure();
  if (status != ERROR_SUCCESS) return status;
  try {
    status = KeyOfHandle(store, handle);
    if (status == ERROR_SUCCESS) status = body(handle, store);
  } catch (const FoldUnavailable&) {
    // A name that cannot be folded is no other name: the call fails, and a
    // write it began is rolled back.
    return ERROR_REGISTRY_IO_FAILED;
  }
  if (status == ERROR_BADDB || status == ERROR_REGISTRY_IO_FAILED || status == ERROR_BUSY) {
    store.FollowIfMoved();
  }
  return status;
}

}  // namespace registry
}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_REGISTRYHANDLES_H_
