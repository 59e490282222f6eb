// TypesDll::MEP::SystemManager: the building-services systems of one host
// model. It creates and names systems, finds them by connector, rebuilds and
// merges them when the user draws a path, deletes them, tells which system
// feeds which, checks whether two connectors may be joined and caches the
// host's connector element lists by item.
//
// Whenever the members of a system change, the manager tells the host which
// items now belong to which system through StaticFunctions::_fnSetMEPSystemID
// (skipped while unset). Every other hook it calls gives the default result
// its operation states while unset; nothing here throws for missing data.
//
// Ownership: systems are held by shared pointer; a pointer handed out stays
// valid after the system leaves the manager. Connector lists are the host's,
// shared with the cache. Copying a manager copies every system (see
// operator=).
//
// The stream form (toStream, fromStream) is defined with the stream code in
// Wrenlib.
//
// Threads: not locked; one thread at a time per manager.
#ifndef TYPES_MEP_SYSTEMMANAGER_H_
#define TYPES_MEP_SYSTEMMANAGER_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "Types/Base/Guid.h"
#include "Types/Elements/StreamForward.h"
#include "Types/MEP/ConnectorElement.h"
#include "Types/MEP/ConnectorElementList.h"
#include "Types/MEP/ConnectorFilter.h"
#include "Types/MEP/ConnectorID.h"
#include "Types/MEP/Errors.h"
#include "Types/MEP/System.h"
#include "Types/MEP/SystemTypes.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace MEP {

class TYPES_API SystemManager {
 public:
  using Systems = std::map<VELGUID, std::shared_ptr<System>>;
  using ConnectorLists = std::map<int32_t, std::shared_ptr<ConnectorElementList>>;

  // No systems, an empty cache and `model_value` as model.
  explicit SystemManager(int32_t model_value = 0);
  // Both copy every system (a new System with every field copied, under the
  // same identifier) and the model; the cache of the copy is empty.
  // Assigning a manager to itself changes nothing.
  SystemManager(const SystemManager& other);
  SystemManager& operator=(const SystemManager& other);
  SystemManager(SystemManager&&) = default;
  SystemManager& operator=(SystemManager&&) = default;
  ~SystemManager();
  // Exchanges systems, model and cache with `other`.
  void swap(SystemManager& other) noexcept;

  // ---- Systems ----

  // True with the system when `id` is present; `system` is left alone
  // otherwise.
  bool getSystem(const VELGUID& id, std::shared_ptr<System>& system) const;
  bool getSystem(const VELGUID& id, const System*& system) const;
  bool findSystem(const VELGUID& id) const;
  // Removes the system; false when absent. The host's items are not told.
  bool deleteSystem(const VELGUID& id);
  // Calls `fn` for every system in identifier order. The systems are those
  // present at the call; `fn` may add or delete systems.
  void foreach (const std::function<void(const std::shared_ptr<System>&)>& fn) const;
  // Whether some system has exactly `name` (case-sensitive, whole text).
  bool isSystemNameExists(const std::wstring& name) const;
  // The domain word and " " (nothing for a domain without a word), the
  // built-in name of `type` and " ", then the smallest n from 1 up that no
  // system's name has yet: "Mechanical SupplyAir 1".
  std::wstring autoGenerateName(Domain domain_value, SystemTypes::Type type) const;
  // Creates a system with a new identifier, the current time as stamp, this
  // manager's model, the given domain, type, system-type identifier and
  // name (autoGenerateName when `name` is empty; a given name is kept even
  // when another system has it) and the internal property set
  // "MEPCalculation_Internal" (kind 5) holding "RCD" = 5 (IfcReal). Stores
  // it, hands it out and returns true. `model_value` does not enter the
  // system: a manager holds the systems of its own model only. False, and
  // nothing stored, when the GUID generator gives no usable identifier.
  bool createSystem(int32_t model_value, Domain domain_value, SystemTypes::Type type,
                    const VELGUID& systemTypeID, const std::wstring& name,
                    std::shared_ptr<System>& system);

  // The first system in identifier order whose sections, or else whose base
  // connectors, hold a connector with the key of `id`.
  bool findSystemByConnector(const ConnectorID& id, std::shared_ptr<System>& system) const;
  bool isMemberOfAnySystemByConnector(const ConnectorID& id) const;
  // Clears `ids`, then adds every system whose sections or base connectors
  // hold a connector of the item and model of `id`; true when any.
  bool findSystemsByID(const ConnectorID& id, std::set<VELGUID>& ids) const;
  // The first system whose root connector (System::getRootConnector) is
  // valid and has the key of `id`; false for an invalid `id`.
  bool isParentOfASystem(const ConnectorID& id, VELGUID& systemID) const;
  // Clears `ids`, then (for a valid `id`) adds every system whose valid root
  // connector is on the item and model of `id` and, when `systemTypeID` is
  // given, whose system-type identifier equals it; true when any.
  // `systemTypeID` may point into `ids`.
  bool isParentElementOfAnySystems(const ConnectorID& id, const VELGUID* systemTypeID,
                                   std::set<VELGUID>& ids) const;
  // Clears `parentID`. False when `id` is absent or its root connector is
  // invalid; otherwise the first other system, in identifier order, with an
  // end member (System::getEndMemberItems) on the root's item and model.
  // `id` and `parentID` may be one identifier, to walk up the systems.
  bool hasParentSystem(const VELGUID& id, VELGUID& parentID) const;

  // Asks the host to rebuild the system `id`: from its first base connector
  // whose item exists (SystemTypes::_fnUpdateSystem with true), else from
  // its smallest member item that exists (as (model, item, port -1), with
  // false), giving the host's answer. When no item of it exists the system
  // is deleted and the result is true. False when `id` is absent, and false
  // without deleting anything while _fnIsItemExists is unset.
  bool updateSystem(const VELGUID& id);

  // Builds or rebuilds the system of the path the user drew or changed,
  // given as `chains` from `root`, merging the existing systems the path
  // touches into one:
  //  - the systems holding a connector of the chains or `root` are
  //    collected; one is kept (the only one, else the only one starting at
  //    equipment of its domain, else the one holding `root`, else the
  //    smallest identifier) and the others merged into it: they get a new
  //    identifier and stamp, their exclusive items are filed under no
  //    system, and they leave the manager;
  //  - the chains are turned round (in a copy; the caller's stay as they
  //    are) when only their far end is equipment of `domain_value`;
  //  - a kept system starts from its first base connector; when that is
  //    equipment the host no longer has (_fnIsValidID2D; while unset it
  //    counts as present), its first end member that exists and is
  //    equipment becomes a base connector and the start, and without one
  //    only the kept system's stamp is renewed and the result is true;
  //  - without a kept system a new one is created from the start
  //    connector's element (after an undo step is reported to the host);
  //  - the chains become the system's sections (System::insertChains,
  //    with `build`, created when empty, recording roots, lists and errors),
  //    and the items that joined or left the system are filed with the host.
  // `system` is emptied, then set to the kept or the new system. On false
  // (no start connector, its list or element missing, the list hook unset,
  // or insertChains refused or left out a chain) nothing of the manager and
  // nothing filed with the host has changed: a kept system stays as it was
  // (and in `system`), a system created by the call is gone again (and
  // `system` empty). The errors found stay in `build`. `root` may be a
  // connector of `system`.
  bool updateSystem(int32_t model_value, Domain domain_value, const ConnectorID& root,
                    const ConnectorIDChains& chains, std::shared_ptr<System>& system,
                    std::shared_ptr<SystemBuildHelper>& build);

  // Whether `a` and `b` may be joined. A connector on a fitting stands for
  // the first valid base connector of the system holding it. True when
  // either is then invalid; false when an element cannot be loaded;
  // otherwise the domain and then the type rule of System::isConnectable,
  // recording into `errors`. Profiles are not compared.
  bool isConnectable(const ConnectorID& a, const ConnectorID& b, Errors& errors) const;

  // ---- Connector lists ----

  // The list of `item` as the host has it now: the cached one while the
  // host reports the key it carries (_fnLoadConnectorElementListKey with
  // `flag`), else loaded afresh (as (model, item, port 0)) and cached.
  // Empty when the key hook is unset, fails or gives an empty key, or the
  // load fails.
  std::shared_ptr<ConnectorElementList> getConnectorList(int32_t item, bool flag);
  // The list of `id`'s item (asked with flag false) when `id` is of this
  // manager's model; else empty, without asking the host.
  std::shared_ptr<ConnectorElementList> getConnectorList(const ConnectorID& id);
  // Caches `list` for `item`, replacing any cached one.
  void setConnectorList(int32_t item, std::shared_ptr<ConnectorElementList> list);

  // ---- Connector look-ups (through getConnectorList) ----

  // Copies the element numbered `id.port` on `id`'s item into `element`
  // (every field). False for another model (the host is not asked) or when
  // there is no such element.
  bool getConnectorElement(const ConnectorID& id, ConnectorElement& element);
  // Copies the element filed under `elementID` on `item`; the text is read
  // by the GUID text reader (any of its forms).
  bool getConnectorElement(int32_t item, const VELGUID& elementID, ConnectorElement& element);
  bool getConnectorElement(int32_t item, const std::string& elementID, ConnectorElement& element);
  // The identifier (this model, `item`, the element's number) of the element
  // filed under `elementID` on `item`.
  bool getConnectorID(int32_t item, const VELGUID& elementID, ConnectorID& id);
  bool getConnectorID(int32_t item, const std::string& elementID, ConnectorID& id);
  // A filter for connectors that may join `id`: the domain and system type
  // of the system holding `id`, else of its element, else "any"; the
  // profile and the connection state are never tested.
  ConnectorFilter generateConnectorFilter(const ConnectorID& id);

  // (Wrenlib) The "SS" record of the systems.
  Wrenlib::TML::Stream toStream() const;
  // (Wrenlib) Empties the systems and the cache and reads the systems,
  // each constructed with `model_value`; this manager's model stays.
  bool fromStream(const Wrenlib::TML::Stream& stream, int model_value);

  // By identifier, compared as 16 bytes; every entry holds a system.
  Systems systems;
  int32_t model = 0;              // the model of every identifier made here
  ConnectorLists connectorLists;  // by item; see getConnectorList

 private:
  // The element numbered `id.port` in the cached list of `id`'s item (after
  // getConnectorList), or null; valid while the cache holds that list.
  ConnectorElement* getConnectorElement(const ConnectorID& id);
};

}  // namespace MEP
}  // namespace TypesDll

#endif  // TYPES_MEP_SYSTEMMANAGER_H_
