#include "Types/Platform/internal/RegistryHandles.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <unordered_map>
#include <utility>
#include <vector>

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
};

Registry& State() {
  static Registry* registry = new Registry();  // never destroyed: handles outlive statics
  return *registry;
}

const char* const kStoreFile[2] = {"HKEY_CURRENT_USER.sqlite", "HKEY_LOCAL_MACHINE.sqlite"};

// The user's home folder: $HOME, else the account's entry; empty when
// neither is known.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/') return home;
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return std::string();
}

// Caller holds reg.mu.
void FindFolders(Registry& reg) {
  if (reg.folders_known) return;
  reg.folders_known = true;
  const char* relocated = std::getenv("TESSARON_REGISTRY_DIR");
  if (relocated != nullptr && *relocated != 0) {
    reg.folder[0] = reg.folder[1] = relocated;
    return;
  }
  // The current user's store is never put in a shared folder such as /tmp,
  // where another user could plant or read it: without a home folder it is
  // absent (reads find nothing, writes are denied).
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config == '/') {
    reg.folder[0] = std::string(config) + "/tessaron/registry";
  } else {
    std::string home = HomeFolder();
    reg.folder[0] = home.empty() ? std::string() : home + "/.config/tessaron/registry";
  }
  reg.folder[1] = "/var/lib/tessaron/registry";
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
    auto opened = std::make_unique<Store>();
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
  registry::FindFolders(reg);
  return reg.folder[0];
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
