// The host as the tests play it: one process-wide fake that the hooks a
// test installs call into. It records every call in order ("<hook> <id>")
// and answers each hook from a table (true unless a test set otherwise).
// Shared by every subsystem's tests; each subsystem adds a small installer
// for its own hooks below.
//
// Threads: every member may be called from any thread.
#ifndef TESTS_SUPPORT_FAKEHOST_H_
#define TESTS_SUPPORT_FAKEHOST_H_

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tessaron_test {

class FakeHost {
 public:
  static FakeHost& Get();

  // Forgets the recorded calls, the answers and the last object.
  void Reset();

  // Appends one call; `object` is what the hook was handed (a list, say).
  void Record(const std::string& call, const void* object = nullptr);
  // The calls so far, in order.
  std::vector<std::string> Calls() const;
  // The object handed to the last recorded call.
  const void* LastObject() const;

  // The answer of hook `hook`: what SetAnswer gave, else `fallback`.
  void SetAnswer(const std::string& hook, bool answer);
  bool Answer(const std::string& hook, bool fallback = true) const;

 private:
  mutable std::mutex lock_;
  std::vector<std::string> calls_;
  std::map<std::string, bool> answers_;
  const void* last_object_ = nullptr;
};

// Points the lighting-plan and opener storage hooks of Types at the fake
// host while it lives (each hook records "<hook name> <id>" and answers
// from the table under its name) and empties them again when it goes away.
// The host is reset at both ends.
class ElementStorageHooks {
 public:
  ElementStorageHooks();
  ~ElementStorageHooks();
  ElementStorageHooks(const ElementStorageHooks&) = delete;
  ElementStorageHooks& operator=(const ElementStorageHooks&) = delete;
};

// Points the display-name hooks of the building-services system types at
// the fake host while it lives: each records "GetDomainName <n>" or
// "GetProfileTypeName <n>" and answers L"domain <n>" or L"profile <n>". Both
// hooks are emptied again when it goes away; the host is reset at both ends.
class SystemTypeNameHooks {
 public:
  SystemTypeNameHooks();
  ~SystemTypeNameHooks();
  SystemTypeNameHooks(const SystemTypeNameHooks&) = delete;
  SystemTypeNameHooks& operator=(const SystemTypeNameHooks&) = delete;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_FAKEHOST_H_
