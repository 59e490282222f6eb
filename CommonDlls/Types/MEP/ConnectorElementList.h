// The connector element list of one host item: its connector elements by
// identifier, and the key, the host's version mark of the list's contents,
// that tells whether a cached copy is still current.
//
// The host builds and fills the lists (ConnectorElementList) and lends them
// to the building-services systems through the hooks of StaticFunctions; the
// systems create none of their own.
//
// Ownership: the list shares its elements through shared pointers; look-ups
// hand out those pointers or references into the list, valid while the list
// holds the element. An entry holding a null pointer counts as absent.
//
// Not locked: one thread at a time per list.
#ifndef TYPES_MEP_CONNECTORELEMENTLIST_H_
#define TYPES_MEP_CONNECTORELEMENTLIST_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Types/Base/Guid.h"
#include "Types/MEP/ConnectorElement.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace MEP {

// The key bytes of a list, as the host reports them for an item.
class ConnectorElementListKey : public std::vector<uint8_t> {
 public:
  using std::vector<uint8_t>::vector;
};

class TYPES_API ConnectorElementList_base {
 public:
  using Elements = std::map<VELGUID, std::shared_ptr<ConnectorElement>>;

  ConnectorElementList_base() = default;
  ConnectorElementList_base(const ConnectorElementList_base&) = default;
  ConnectorElementList_base& operator=(const ConnectorElementList_base&) = default;
  virtual ~ConnectorElementList_base();

  // The first element in identifier order whose number is `number`; null
  // when none.
  std::shared_ptr<ConnectorElement> findConnectorBy(int number) const;
  // The identifiers of the elements.
  std::set<VELGUID> getConnectorIDs() const;

  // Call `fn` for every element in identifier order. The breakable forms
  // stop after the first call that gives false. An empty `fn` throws
  // std::bad_function_call at the first element.
  void for_each(const std::function<void(ConnectorElement&)>& fn);
  void for_each_const(const std::function<void(const ConnectorElement&)>& fn) const;
  void for_each_breakable(const std::function<bool(ConnectorElement&)>& fn);
  void for_each_const_breakable(const std::function<bool(const ConnectorElement&)>& fn) const;

  // The element filed under `id`. Throws std::exception (no message) when
  // there is none: the only throw of the building-services systems.
  ConnectorElement& get(const VELGUID& id);
  const ConnectorElement& get(const VELGUID& id) const;
  // The element filed under `id`, or null; the empty identifier finds
  // nothing.
  std::shared_ptr<ConnectorElement> find(const VELGUID& id) const;

  // Every connected element (connected item above 0) becomes unconnected:
  // item 0, port -1.
  void disconnectAll();
  // Gives every element a new identifier and a new stamp, files it under
  // the new identifier and returns each old identifier with its new one.
  std::map<VELGUID, VELGUID> RegenerateConnectorIDs();
  // Whether some element of this list and some element of `other` may be
  // joined: equal domains, profiles and system types and directions that
  // pair. Pairs are tried in identifier order, this list's element first;
  // the first pair found is written to `mine` and `theirs` where given.
  bool isConnected(const ConnectorElementList_base& other, VELGUID* mine, VELGUID* theirs) const;

  Elements elements;
  // The host's version mark of the contents.
  mutable std::vector<uint8_t> key;

 protected:
  // Empties the key.
  virtual void clearKey() const;
  // The key becomes `bytes`.
  virtual void updateKey(std::vector<uint8_t> bytes) const;
};

// The list the host lends through its hooks. It adds nothing to the base
// here; the host fills its elements and key.
class TYPES_API ConnectorElementList : public ConnectorElementList_base {
 public:
  ConnectorElementList() = default;
  ConnectorElementList(const ConnectorElementList&) = default;
  ConnectorElementList& operator=(const ConnectorElementList&) = default;
  ~ConnectorElementList() override;
};

}  // namespace MEP
}  // namespace TypesDll

#endif  // TYPES_MEP_CONNECTORELEMENTLIST_H_
