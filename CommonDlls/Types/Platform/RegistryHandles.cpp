#include "Types/Platform/internal/RegistryHandles.h"

#include <cstdlib>
#include <unordered_map>
#include <utility>

#include "Types/Base/internal/FillOnFirstUse.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Platform/internal/System.h"

namespace platform {
namespace registry {
namespace {

// An open key with the walks of its sub-keys [0] and values [1].
struct OpenKey {
  Handle handle;
  Walk walks[2];
};

struct Registry {
  std::mutex mu;  // guards the members below, never held while SQLite waits
  bool folders_known = false;
  std::string folder[2];
  std::unordered_map<uintptr_t, OpenKey> handles;
  uintptr_t next_handle = 0x10000;
  Walk root_walks[2][2];         // [root][values]: walks through the predefined handles
  Connection connections[2][2];  // [root][use]
  StoreRoot roots[2];            // what each root's stores share
};

Registry& State() {
  static Registry* registry = new Registry();  // never destroyed: handles outlive statics
  return *registry;
}

const char* const kStoreFile[2] = {"HKEY_CURRENT_USER.sqlite", "HKEY_LOCAL_MACHINE.sqlite"};

// Finds where the roots' stores live, unless that is known. They are known
// only once both folders are found: a search cut short (memory running out)
// or without an answer (the account's entry could not be read right now)
// raises, leaves them unknown and is made again by the next use. The flag
// lives in the registry's state, beside what ResetRegistryStores forgets,
// rather than in a SetUpOnFirstUse, which keeps what it made until the
// process ends. Caller holds reg.mu.
void FindFolders(Registry& reg) {
  TypesDll::internal::FillOnFirstUse(
      reg.folders_known,
      [&reg] {
        const char* relocated = std::getenv("TESSARON_REGISTRY_DIR");
        if (relocated != nullptr && *relocated != 0) {
          reg.folder[0] = reg.folder[1] = relocated;
        } else {
          // The current user's store is never put in a shared folder such
          // as /tmp, where another user could plant or read it: without a
          // home folder it is absent (reads find nothing, writes are
          // denied).
          const char* config = std::getenv("XDG_CONFIG_HOME");
          if (config != nullptr && *config == '/') {
            reg.folder[0] = std::string(config) + "/tessaron/registry";
          } else {
            const std::string home = UserProfileFolderAnswered();
            reg.folder[0] = home.empty() ? std::string() : home + "/.config/tessaron/registry";
          }
          reg.folder[1] = "/var/lib/tessaron/registry";
        }
        reg.folders_known = true;
      },
      [&reg]() noexcept {
        reg.folder[0].clear();
        reg.folder[1].clear();
      });
}

// The walk kept for `key`: in the table, or of a predefined root; null for
// a handle that is not open. Caller holds reg.mu.
Walk* WalkIn(Registry& reg, HKEY key, bool values) {
  const int root = RootIndex(key);
  if (root >= 0) return &reg.root_walks[root][values ? 1 : 0];
  auto it = reg.handles.find(reinterpret_cast<uintptr_t>(key));
  return it == reg.handles.end() ? nullptr : &it->second.walks[values ? 1 : 0];
}

}  // namespace

int RootIndex(HKEY key) {
  if (key == HKEY_CURRENT_USER) return 0;
  if (key == HKEY_LOCAL_MACHINE) return 1;
  return -1;
}

LONG Lookup(HKEY key, REGSAM need, Handle* handle) {
  int root = RootIndex(key);
  if (root >= 0) {
    *handle = Handle{root, kRootKeyId, std::string(), KEY_ALL_ACCESS};
  } else {
    Registry& reg = State();
    std::lock_guard<std::mutex> lock(reg.mu);
    auto it = reg.handles.find(reinterpret_cast<uintptr_t>(key));
    if (it == reg.handles.end()) return ERROR_INVALID_HANDLE;
    *handle = it->second.handle;
  }
  if (need != 0 && (handle->sam & need) == 0) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

HKEY AddHandle(const Handle& handle) {
  Registry& reg = State();
  std::lock_guard<std::mutex> lock(reg.mu);
  reg.next_handle += 4;
  reg.handles.emplace(reg.next_handle, OpenKey{handle, {}});
  return reinterpret_cast<HKEY>(reg.next_handle);
}

LONG RemoveHandle(HKEY key) {
  Registry& reg = State();
  std::lock_guard<std::mutex> lock(reg.mu);
  return reg.handles.erase(reinterpret_cast<uintptr_t>(key)) == 1 ? ERROR_SUCCESS
                                                                  : ERROR_INVALID_HANDLE;
}

Walk WalkOf(HKEY key, bool values) {
  Registry& reg = State();
  std::lock_guard<std::mutex> lock(reg.mu);
  const Walk* walk = WalkIn(reg, key, values);
  return walk != nullptr ? *walk : Walk();
}

void SetWalk(HKEY key, bool values, Walk walk) {
  Registry& reg = State();
  std::lock_guard<std::mutex> lock(reg.mu);
  Walk* kept = WalkIn(reg, key, values);
  if (kept != nullptr) *kept = std::move(walk);
}

Connection& ConnectionOf(int root, Use use) {
  return State().connections[root][static_cast<int>(use)];
}

Store& StoreOf(int root, Connection& connection) {
  std::unique_ptr<Store>& store = connection.store;
  if (!store || store->failure() != ERROR_SUCCESS || store->NeedsReopen()) {
    Registry& reg = State();
    std::string folder;
    {
      std::lock_guard<std::mutex> lock(reg.mu);
      FindFolders(reg);
      folder = reg.folder[root];
    }
    // Opened aside: an opening that breaks off (memory running out) leaves
    // the connection without a store, to be opened again at its next use.
    store.reset();
    auto opened = std::make_unique<Store>(&reg.roots[root]);
    // The current user's settings are the user's alone, as that part of the
    // registry is on Windows: they may hold secrets such as service keys.
    opened->Open(folder, kStoreFile[root], root == 0, false);
    store = std::move(opened);
  }
  return *store;
}

}  // namespace registry

std::string RegistryStoreFolder() {
  registry::Registry& reg = registry::State();
  std::lock_guard<std::mutex> lock(reg.mu);
  return TypesDll::internal::OrWithoutAnswer(std::string(), [&reg] {
    registry::FindFolders(reg);
    return reg.folder[0];
  });
}

void ResetRegistryStores() {
  registry::Registry& reg = registry::State();
  for (auto& root : reg.connections) {
    for (registry::Connection& connection : root) {
      std::lock_guard<std::mutex> lock(connection.mu);
      connection.store.reset();
    }
  }
  std::lock_guard<std::mutex> lock(reg.mu);
  reg.handles.clear();
  for (auto& root : reg.root_walks) {
    for (registry::Walk& walk : root) walk = registry::Walk();
  }
  reg.folders_known = false;
}

}  // namespace platform
