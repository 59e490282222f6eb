// The host as the tests play it: one process-wide fake that the hooks a
// test installs call into. It records every call in order ("<hook> <id>")
// and answers each hook from a table (true unless a test set otherwise).
// Shared by every subsystem's tests; each subsystem adds a small installer
// for its own hooks below.
//
// Threads: every member may be called from any thread.
#ifndef TESTS_SUPPORT_FAKEHOST_H_
#define TESTS_SUPPORT_FAKEHOST_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Types/Base/Guid.h"
#include "Types/MEP/ConnectorID.h"
#include "Types/MEP/Errors.h"
#include "Types/MEP/SystemTypes.h"

namespace TypesDll {
namespace MEP {
class ConnectorElementList;
}  // namespace MEP
}  // namespace TypesDll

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

// Points the building-services hooks of StaticFunctions and SystemTypes at
// the fake host while it lives (the display names excepted: see
// SystemTypeNameHooks), and empties them again when it goes away; the host
// is reset at both ends. A test that needs a hook unset sets it to null
// itself.
//
// Every call is recorded as the hook's name without its "_fn" and the
// arguments, a connector as "<item>:<port>" (with "<model>/" in front when
// the model is not 0), a GUID in its compact form, a flag as 0 or 1; for
// example "IsEquipment 5:0 1" or "LoadConnectorElementList 7:0". The object
// handed to ShowMessage is recorded with it.
//
// A yes-or-no hook answers from the table, first under "<hook> <item>",
// then under "<hook>", else true. LoadConnectorElementList succeeds with
// the list set for the item (and fails without one, or when the table
// says false); LoadConnectorElementListKey hands out the key set for the
// item and fails without one. GetNextConnectorOnMEP_Link gives the
// connector set for the item. The hooks that answer with system-type
// records give the values set here, else the empty GUID, type 0, an empty
// name or an empty set.
class MEPHooks {
 public:
  using ConnectorElementList = TypesDll::MEP::ConnectorElementList;
  using ConnectorID = TypesDll::MEP::ConnectorID;
  using SystemTypes = TypesDll::MEP::SystemTypes;

  MEPHooks();
  ~MEPHooks();
  MEPHooks(const MEPHooks&) = delete;
  MEPHooks& operator=(const MEPHooks&) = delete;

  // The list the host lends for `item`.
  void SetList(int item, std::shared_ptr<ConnectorElementList> list);
  // The key bytes the host reports for `item`.
  void SetKey(int item, const std::vector<uint8_t>& key);
  // The connector across the link at `item`.
  void SetNextOnLink(int item, const ConnectorID& next);
  // The host's system-type record of `type`: its GUID and name.
  void SetSystemType(SystemTypes::Type type, const TypesDll::VELGUID& id, const std::string& name);
  // The records the host lists for `domain` (by domain and by type alike).
  void SetNamedSystemTypes(TypesDll::MEP::Domain domain, const SystemTypes::NamedSystemTypes& set);
  // The filter handed to the last ShowMessage call.
  TypesDll::MEP::Error::FilterParameters LastShownFilter() const;
};

// Hands TypesDll::initialize a record whose download-to-text and
// internal-browser callbacks call the fake host while it lives, and an
// empty record when it goes away; the host is reset at both ends. Either
// callback can be left out.
//
// A download records "Download <url> <flag 0 or 1>" and answers by URL:
// the page set for the longest prefix of the URL (its success and text),
// else false with the text untouched. The internal browser records
// "InternalBrowser <url> <a> <b> <c> <d> <form name>", writes the text set
// with SetBrowserText and answers the table's "InternalBrowser" (true
// unless set).
class HostCallbacks {
 public:
  using Download = std::function<bool(const std::string& url, std::string& text, bool flag)>;

  explicit HostCallbacks(bool download = true, bool internalBrowser = true);
  ~HostCallbacks();
  HostCallbacks(const HostCallbacks&) = delete;
  HostCallbacks& operator=(const HostCallbacks&) = delete;

  // What a download of a URL beginning with `prefix` answers.
  void SetPage(const std::string& prefix, bool ok, const std::string& text);
  // Downloads go to `download` (after being recorded) in place of the pages.
  void ForwardDownloads(Download download);
  // What the internal browser writes to its answer text.
  void SetBrowserText(const std::string& text);

 private:
  struct Page {
    bool ok;
    std::string text;
  };
  bool Fetch(const std::string& url, std::string& text, bool flag);

  mutable std::mutex lock_;
  std::map<std::string, Page> pages_;
  Download forward_;
  std::string browser_text_;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_FAKEHOST_H_
