/*
 * Implements the process-wide fake host and the scoped installers that point Types hook pointers
 * at lambdas calling into it. Each hook appends a call string to FakeHost under its mutex and
 * reads a yes-or-no answer from its table. The building-services hooks also read data answers from
 * a second static table, guarded by its own mutex. Every installer resets the host when built and
 * when destroyed, so a test sets answers and data only after constructing the installer and keeps
 * it alive while the code under test runs. HostCallbacks hands Types callbacks that capture this,
 * so it must outlive every call into them.
 */
#include "support/FakeHost.h"

#include "Types/Base/Initialize.h"
#include "Types/Elements/LightingPlan.h"
#include "Types/Elements/Openers.h"
#include "Types/MEP/ConnectorElementList.h"
#include "Types/MEP/StaticFunctions.h"
#include "Types/MEP/SystemTypes.h"

namespace tessaron_test {

// A function-local static, built on first use and shared by every test in the process; its state
// carries over between tests unless something calls Reset.
FakeHost& FakeHost::Get() {
  static FakeHost host;
  return host;
}

// Answers are cleared along with the calls. Every installer constructor calls this, so a SetAnswer
// made before an installer is constructed is lost.
void FakeHost::Reset() {
  std::lock_guard<std::mutex> guard(lock_);
  calls_.clear();
  answers_.clear();
  last_object_ = nullptr;
}

// last_object_ is overwritten on every call, with null when no object is given, so after
// ShowMessage followed by ReportSystemManagerUndo LastObject is null.
void FakeHost::Record(const std::string& call, const void* object) {
  std::lock_guard<std::mutex> guard(lock_);
  calls_.push_back(call);
  last_object_ = object;
}

// Returns a copy taken under the lock, so the caller can iterate it while other threads keep
// recording.
std::vector<std::string> FakeHost::Calls() const {
  std::lock_guard<std::mutex> guard(lock_);
  return calls_;
}

const void* FakeHost::LastObject() const {
  std::lock_guard<std::mutex> guard(lock_);
  return last_object_;
}

void FakeHost::SetAnswer(const std::string& hook, bool answer) {
  std::lock_guard<std::mutex> guard(lock_);
  answers_[hook] = answer;
}

// Looks up the exact hook string only; Ask layers a per-item key over the plain name by calling
// this twice.
bool FakeHost::Answer(const std::string& hook, bool fallback) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto it = answers_.find(hook);
  return it == answers_.end() ? fallback : it->second;
}

namespace {

using TypesDll::LightingPlan::ConnectorElementList;
using TypesDll::Openers::OpenerElementList;

// Records the call and gives the table's answer for it.
bool Call(const char* hook, int id, const void* object) {
  // The call is recorded with its id, but the answer is looked up by the bare hook name, so these
  // hooks cannot answer per id: Call("LoadOpenerElementPars", 4, &list) records
  // "LoadOpenerElementPars 4" and returns the answer set under "LoadOpenerElementPars".
  FakeHost& host = FakeHost::Get();
  host.Record(std::string(hook) + " " + std::to_string(id), object);
  return host.Answer(hook);
}

}  // namespace

// Resets first so calls and answers left by an earlier test do not leak into this one.
ElementStorageHooks::ElementStorageHooks() {
  FakeHost::Get().Reset();
  ConnectorElementList::_fnLoadConnectorElementList = [](int id, ConnectorElementList& list) {
    return Call("LoadConnectorElementList", id, &list);
  };
  ConnectorElementList::_fnLoadConnectorElementPars = [](int id, ConnectorElementList& list) {
    return Call("LoadConnectorElementPars", id, &list);
  };
  ConnectorElementList::_fnSaveConnectorElementList = [](int id, const ConnectorElementList& list) {
    return Call("SaveConnectorElementList", id, &list);
  };
  ConnectorElementList::_fnSaveConnectorElementPars = [](int id, const ConnectorElementList& list) {
    // This lambda returns nothing, so the table's answer for SaveConnectorElementPars is read but
    // never reaches the caller.
    Call("SaveConnectorElementPars", id, &list);
  };
  OpenerElementList::_fnLoadOpenerElementPars = [](int id, OpenerElementList& list) {
    return Call("LoadOpenerElementPars", id, &list);
  };
  OpenerElementList::_fnSaveOpenerElementPars = [](int id, const OpenerElementList& list) {
    return Call("SaveOpenerElementPars", id, &list);
  };
}

// Nulls each hook the constructor set, so code run after the installer is gone never reaches these
// lambdas, then resets the host.
ElementStorageHooks::~ElementStorageHooks() {
  ConnectorElementList::_fnLoadConnectorElementList = nullptr;
  ConnectorElementList::_fnLoadConnectorElementPars = nullptr;
  ConnectorElementList::_fnSaveConnectorElementList = nullptr;
  ConnectorElementList::_fnSaveConnectorElementPars = nullptr;
  OpenerElementList::_fnLoadOpenerElementPars = nullptr;
  OpenerElementList::_fnSaveOpenerElementPars = nullptr;
  FakeHost::Get().Reset();
}

// Unlike the other installers, these hooks only record; they never read the answer table.
SystemTypeNameHooks::SystemTypeNameHooks() {
  using TypesDll::MEP::SystemTypes;
  FakeHost::Get().Reset();
  // The enum is recorded as its number: domain 3 records "GetDomainName 3" and answers L"domain
  // 3".
  SystemTypes::_fnGetDomainName = [](TypesDll::MEP::Domain domain) {
    FakeHost::Get().Record("GetDomainName " + std::to_string(domain));
    return L"domain " + std::to_wstring(domain);
  };
  SystemTypes::_fnGetProfileTypeName = [](TypesDll::MEP::ProfileType profile) {
    FakeHost::Get().Record("GetProfileTypeName " + std::to_string(profile));
    return L"profile " + std::to_wstring(profile);
  };
}

SystemTypeNameHooks::~SystemTypeNameHooks() {
  TypesDll::MEP::SystemTypes::_fnGetDomainName = nullptr;
  TypesDll::MEP::SystemTypes::_fnGetProfileTypeName = nullptr;
  FakeHost::Get().Reset();
}

namespace {

using TypesDll::VELGUID;
using TypesDll::MEP::ConnectorElementListKey;
using TypesDll::MEP::ConnectorID;
using TypesDll::MEP::Domain;
using TypesDll::MEP::Error;
using TypesDll::MEP::Errors;
using TypesDll::MEP::StaticFunctions;
using TypesDll::MEP::SystemTypes;
using MepList = TypesDll::MEP::ConnectorElementList;

// What the building-services hooks answer with beyond yes or no.
struct MepTable {
  // Guards every map and last_filter. The hooks below release this lock before calling FakeHost
  // and take it only after Ask returns, so the two mutexes are never held together.
  std::mutex lock;
  // Keyed by connector item alone; port and model play no part in the lookup.
  std::map<int, std::shared_ptr<MepList>> lists;
  std::map<int, std::vector<uint8_t>> keys;
  // Keyed by item like lists; the connector handed to the hook is matched only on its item.
  std::map<int, ConnectorID> next_on_link;
  // Reverse lookups by GUID scan in type order and take the first match, so when two types share a
  // GUID the type that sorts first wins.
  std::map<SystemTypes::Type, std::pair<VELGUID, std::string>> system_types;
  // Read by both the by-domain and the by-type hook; the type is never used as a key.
  std::map<Domain, SystemTypes::NamedSystemTypes> named;
  Error::FilterParameters last_filter;

  // last_filter goes back to a default-constructed filter, which is what LastShownFilter reports
  // before any ShowMessage.
  void Clear() {
    std::lock_guard<std::mutex> guard(lock);
    lists.clear();
    keys.clear();
    next_on_link.clear();
    system_types.clear();
    named.clear();
    last_filter = Error::FilterParameters();
  }
};

// Function-local static like FakeHost::Get, so its data also outlives each test unless Clear runs.
MepTable& Mep() {
  static MepTable table;
  return table;
}

// Item 5, port 0, model 0 gives "5:0"; model 2 gives "2/5:0".
std::string Text(const ConnectorID& id) {
  std::string text = std::to_string(id.item) + ":" + std::to_string(id.port);
  return id.model == 0 ? text : std::to_string(id.model) + "/" + text;
}

std::string Text(const VELGUID& id) { return id.ToCompactString(); }

// Records "<hook> <arguments>" and answers from the table: "<hook> <item>",
// then "<hook>", else true.
bool Ask(const std::string& hook, int item, const std::string& arguments) {
  FakeHost& host = FakeHost::Get();
  host.Record(hook + " " + arguments);
  return host.Answer(hook + " " + std::to_string(item), host.Answer(hook));
}

}  // namespace

// Clears both tables, so lists, keys and system types set before construction are gone.
MEPHooks::MEPHooks() {
  FakeHost::Get().Reset();
  Mep().Clear();
  StaticFunctions::_fnLoadConnectorElementList = [](const ConnectorID& id,
                                                    std::shared_ptr<MepList>& list) {
    // A false answer fails without touching list. A found list is shared with the test: both hold
    // the same object, so changes made by the code under test show through the test's pointer.
    if (!Ask("LoadConnectorElementList", id.item, Text(id))) return false;
    std::lock_guard<std::mutex> guard(Mep().lock);
    const auto found = Mep().lists.find(id.item);
    if (found == Mep().lists.end()) return false;
    list = found->second;
    return true;
  };
  StaticFunctions::_fnLoadConnectorElementListKey = [](int item, ConnectorElementListKey& key,
                                                       bool flag) {
    // The flag is recorded as 0 or 1, so a call for item 3 with true records
    // "LoadConnectorElementListKey 3 1".
    if (!Ask("LoadConnectorElementListKey", item,
             std::to_string(item) + " " + std::to_string(flag))) {
      return false;
    }
    std::lock_guard<std::mutex> guard(Mep().lock);
    const auto found = Mep().keys.find(item);
    if (found == Mep().keys.end()) return false;
    // Replaces the key's contents with the stored bytes; on any failure key is left as it was.
    key.assign(found->second.begin(), found->second.end());
    return true;
  };
  StaticFunctions::_fnIsEquipment = [](const ConnectorID& id, Domain domain) {
    // The domain is recorded but is not part of the answer key, so one item answers the same for
    // every domain.
    return Ask("IsEquipment", id.item, Text(id) + " " + std::to_string(domain));
  };
  StaticFunctions::_fnIsMEPLink = [](const ConnectorID& id) {
    return Ask("IsMEPLink", id.item, Text(id));
  };
  StaticFunctions::_fnGetNextConnectorOnMEP_Link = [](const ConnectorID& id, ConnectorID& next,
                                                      MepList*) {
    // The list pointer is ignored; only the item picks the next connector, and next is left
    // untouched on failure.
    if (!Ask("GetNextConnectorOnMEP_Link", id.item, Text(id))) return false;
    std::lock_guard<std::mutex> guard(Mep().lock);
    const auto found = Mep().next_on_link.find(id.item);
    if (found == Mep().next_on_link.end()) return false;
    next = found->second;
    return true;
  };
  StaticFunctions::_fnIsValidID2D = [](int item, bool flag) {
    return Ask("IsValidID2D", item, std::to_string(item) + " " + std::to_string(flag));
  };
  StaticFunctions::_fnSetMEPSystemID = [](int model, int item, const VELGUID& id) {
    // The answer is keyed by item only, so the model and GUID are recorded but cannot change it.
    return Ask("SetMEPSystemID", item,
               std::to_string(model) + " " + std::to_string(item) + " " + Text(id));
  };
  StaticFunctions::_fnReportSystemManagerUndo = [] {
    // Records the bare name with no arguments and reads no answer.
    FakeHost::Get().Record("ReportSystemManagerUndo");
  };
  StaticFunctions::_fnShowMessage =
      [](const std::wstring& title, const Error::FilterParameters& filter, const Errors& errors) {
        std::string narrow;
        // Keeps printable ASCII (0x20 to 0x7E) and writes '?' for anything else, so the title
        // L"Tab\tX" records "Tab?X".
        for (const wchar_t c : title) narrow += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
        {
          std::lock_guard<std::mutex> guard(Mep().lock);
          Mep().last_filter = filter;
        }
        // The address of errors becomes LastObject, so a test can compare it with the Errors
        // object it expects was shown.
        FakeHost::Get().Record("ShowMessage " + narrow, &errors);
      };
  SystemTypes::_fnIsFitting = [](const ConnectorID& id, MepList* list) {
    // Whether a list came is recorded as " list" or " no list", but it does not affect the answer.
    return Ask("IsFitting", id.item, Text(id) + (list == nullptr ? " no list" : " list"));
  };
  SystemTypes::_fnIsItemExists = [](int item) {
    return Ask("IsItemExists", item, std::to_string(item));
  };
  SystemTypes::_fnUpdateSystem = [](const ConnectorID& id, bool flag) {
    return Ask("UpdateSystem", id.item, Text(id) + " " + std::to_string(flag));
  };
  SystemTypes::_fnGetFirstSystemTypeIDByType = [](SystemTypes::Type type) {
    FakeHost::Get().Record("GetFirstSystemTypeIDByType " + std::to_string(type));
    std::lock_guard<std::mutex> guard(Mep().lock);
    const auto found = Mep().system_types.find(type);
    // A type never set gives a default-constructed VELGUID.
    return found == Mep().system_types.end() ? VELGUID() : found->second.first;
  };
  SystemTypes::_fnGetSystemTypeBySystemTypeID = [](const VELGUID& id) {
    FakeHost::Get().Record("GetSystemTypeBySystemTypeID " + Text(id));
    std::lock_guard<std::mutex> guard(Mep().lock);
    // Linear scan over all types; an unknown GUID gives SystemTypes::Undefined.
    for (const auto& row : Mep().system_types) {
      if (row.second.first == id) return row.first;
    }
    return SystemTypes::Undefined;
  };
  SystemTypes::_fnIsSystemTypeExists = [](const VELGUID& id) {
    // The fallback is whether any stored type has this GUID. With no answer set, a GUID passed to
    // SetSystemType exists and others do not; setting "IsSystemTypeExists" overrides that for
    // every GUID, and there is no per-item key here.
    bool known = false;
    {
      std::lock_guard<std::mutex> guard(Mep().lock);
      for (const auto& row : Mep().system_types) known = known || row.second.first == id;
    }
    FakeHost& host = FakeHost::Get();
    host.Record("IsSystemTypeExists " + Text(id));
    return host.Answer("IsSystemTypeExists", known);
  };
  SystemTypes::_fnGetGetNameBySystemTypeID = [](const VELGUID& id) {
    FakeHost::Get().Record("GetGetNameBySystemTypeID " + Text(id));
    std::lock_guard<std::mutex> guard(Mep().lock);
    for (const auto& row : Mep().system_types) {
      if (row.second.first == id) return row.second.second;
    }
    // An unknown GUID gives an empty name.
    return std::string();
  };
  SystemTypes::_fnGetSystemTypeWithNamesAndGUIDsByType = [](Domain domain, SystemTypes::Type type) {
    FakeHost::Get().Record("GetSystemTypeWithNamesAndGUIDsByType " + std::to_string(domain) + " " +
                           std::to_string(type));
    std::lock_guard<std::mutex> guard(Mep().lock);
    // The type only appears in the record; the set comes from the domain alone, exactly as in the
    // by-domain hook below.
    const auto found = Mep().named.find(domain);
    return found == Mep().named.end() ? SystemTypes::NamedSystemTypes() : found->second;
  };
  SystemTypes::_fnGetSystemTypeWithNamesAndGUIDsByDomain = [](Domain domain) {
    FakeHost::Get().Record("GetSystemTypeWithNamesAndGUIDsByDomain " + std::to_string(domain));
    std::lock_guard<std::mutex> guard(Mep().lock);
    const auto found = Mep().named.find(domain);
    return found == Mep().named.end() ? SystemTypes::NamedSystemTypes() : found->second;
  };
}

// Nulls each hook the constructor set, clears the data table, then resets the host, leaving
// nothing from this test for the next.
MEPHooks::~MEPHooks() {
  StaticFunctions::_fnLoadConnectorElementList = nullptr;
  StaticFunctions::_fnLoadConnectorElementListKey = nullptr;
  StaticFunctions::_fnIsEquipment = nullptr;
  StaticFunctions::_fnIsMEPLink = nullptr;
  StaticFunctions::_fnGetNextConnectorOnMEP_Link = nullptr;
  StaticFunctions::_fnIsValidID2D = nullptr;
  StaticFunctions::_fnSetMEPSystemID = nullptr;
  StaticFunctions::_fnReportSystemManagerUndo = nullptr;
  StaticFunctions::_fnShowMessage = nullptr;
  SystemTypes::_fnIsFitting = nullptr;
  SystemTypes::_fnIsItemExists = nullptr;
  SystemTypes::_fnUpdateSystem = nullptr;
  SystemTypes::_fnGetFirstSystemTypeIDByType = nullptr;
  SystemTypes::_fnGetSystemTypeBySystemTypeID = nullptr;
  SystemTypes::_fnIsSystemTypeExists = nullptr;
  SystemTypes::_fnGetGetNameBySystemTypeID = nullptr;
  SystemTypes::_fnGetSystemTypeWithNamesAndGUIDsByType = nullptr;
  SystemTypes::_fnGetSystemTypeWithNamesAndGUIDsByDomain = nullptr;
  Mep().Clear();
  FakeHost::Get().Reset();
}

// Replaces any earlier list for the item. A null list still counts as set, so the load hook then
// succeeds and hands out null.
void MEPHooks::SetList(int item, std::shared_ptr<ConnectorElementList> list) {
  std::lock_guard<std::mutex> guard(Mep().lock);
  Mep().lists[item] = std::move(list);
}

// An empty vector counts as set: the key hook then succeeds with an empty key.
void MEPHooks::SetKey(int item, const std::vector<uint8_t>& key) {
  std::lock_guard<std::mutex> guard(Mep().lock);
  Mep().keys[item] = key;
}

void MEPHooks::SetNextOnLink(int item, const ConnectorID& next) {
  std::lock_guard<std::mutex> guard(Mep().lock);
  Mep().next_on_link[item] = next;
}

void MEPHooks::SetSystemType(SystemTypes::Type type, const VELGUID& id, const std::string& name) {
  std::lock_guard<std::mutex> guard(Mep().lock);
  Mep().system_types[type] = {id, name};
}

void MEPHooks::SetNamedSystemTypes(Domain domain, const SystemTypes::NamedSystemTypes& set) {
  std::lock_guard<std::mutex> guard(Mep().lock);
  Mep().named[domain] = set;
}

// Reads the shared static table, not per-object state.
Error::FilterParameters MEPHooks::LastShownFilter() const {
  std::lock_guard<std::mutex> guard(Mep().lock);
  return Mep().last_filter;
}

// A callback not asked for stays default-constructed in the record. Both lambdas capture this;
// copying is deleted and no move is declared, so the captured address stays the object's own.
HostCallbacks::HostCallbacks(bool download, bool internalBrowser) {
  FakeHost::Get().Reset();
  TypesDll::DownloadStreamFunction fetch;
  if (download) {
    fetch = [this](const std::string& url, std::string& text, bool flag) {
      return Fetch(url, text, flag);
    };
  }
  TypesDll::CallInternalBrowserFunction browser;
  if (internalBrowser) {
    browser = [this](const std::string& url, std::string& text, int a, int b, bool c, int d,
                     const std::string& form) {
      FakeHost& host = FakeHost::Get();
      // The bool c is recorded as 0 or 1 and the ints as numbers: url "u", a=1, b=2, c=true, d=4
      // and form "f" record "InternalBrowser u 1 2 1 4 f".
      host.Record("InternalBrowser " + url + " " + std::to_string(a) + " " + std::to_string(b) +
                  " " + std::to_string(c) + " " + std::to_string(d) + " " + form);
      {
        std::lock_guard<std::mutex> guard(lock_);
        // The text is written even when the answer is false; lock_ is released before the host is
        // asked.
        text = browser_text_;
      }
      return host.Answer("InternalBrowser");
    };
  }
  TypesDll::initialize(TypesDll::Functions(TypesDll::ePrdNone, 0, 0, 0, "eng", fetch, nullptr,
                                           nullptr, browser, ""));
}

// The constructor's callbacks capture this, so a record without them replaces them before the
// object goes away.
HostCallbacks::~HostCallbacks() {
  TypesDll::initialize(
      TypesDll::Functions(TypesDll::ePrdNone, 0, 0, 0, "", nullptr, nullptr, nullptr, nullptr, ""));
  FakeHost::Get().Reset();
}

// A repeated prefix replaces its page. An empty prefix matches every URL and so serves as the
// default whenever no longer prefix matches.
void HostCallbacks::SetPage(const std::string& prefix, bool ok, const std::string& text) {
  std::lock_guard<std::mutex> guard(lock_);
  pages_[prefix] = Page{ok, text};
}

// Handing over an empty function switches back to the pages, since Fetch tests forward_ for
// emptiness.
void HostCallbacks::ForwardDownloads(Download download) {
  std::lock_guard<std::mutex> guard(lock_);
  forward_ = std::move(download);
}

void HostCallbacks::SetBrowserText(const std::string& text) {
  std::lock_guard<std::mutex> guard(lock_);
  browser_text_ = text;
}

bool HostCallbacks::Fetch(const std::string& url, std::string& text, bool flag) {
  FakeHost::Get().Record("Download " + url + " " + (flag ? "1" : "0"));
  // The forward function is copied under lock_ and called after the lock is released. It may
  // therefore call back into this object (SetPage, say) without deadlocking on the non-recursive
  // mutex.
  Download forward;
  {
    std::lock_guard<std::mutex> guard(lock_);
    forward = forward_;
    if (!forward) {
      const Page* best = nullptr;
      std::size_t best_size = 0;
      for (const auto& [prefix, page] : pages_) {
        // The longest matching prefix wins: with pages for "svc/" and "svc/x/", the URL "svc/x/y"
        // gets the second and "svc/z" the first. A prefix longer than the URL never matches.
        if (url.compare(0, prefix.size(), prefix) == 0 && (!best || prefix.size() >= best_size)) {
          best = &page;
          best_size = prefix.size();
        }
      }
      // With no match the download fails and text is left untouched.
      if (best == nullptr) return false;
      text = best->text;
      // A page set with ok false still writes its text.
      return best->ok;
    }
  }
  return forward(url, text, flag);
}

}  // namespace tessaron_test
