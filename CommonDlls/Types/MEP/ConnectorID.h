// Connector identifiers and the paths built from them.
//
// TypesDll::MEP::ConnectorID names one connector by the model it belongs to,
// the host item that carries it and its number on that item, and packs the
// three into a 64-bit key: equal keys mean the same connector, and ordered
// sets and maps of identifiers order them by key. ConnectorIDChain is one
// ordered path of identifiers with an index of their positions,
// ConnectorIDChains a list of such paths and ConnectorIDTree a branching
// path. Systems hold these identifiers, never connector elements.
//
// What only the host's model knows (equipment, fittings, links to another
// network) is asked through the hooks of StaticFunctions and SystemTypes; an
// unset hook gives false.
//
// Plain values: not locked; one thread at a time per object.
#ifndef TYPES_MEP_CONNECTORID_H_
#define TYPES_MEP_CONNECTORID_H_

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Types/Elements/StreamForward.h"
#include "Types/MEP/SystemTypes.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace MEP {

class ConnectorElementList;
class ConnectorElementList_base;

class TYPES_API ConnectorID {
 public:
  // Model 0, item 0, port -1: not valid.
  ConnectorID() = default;
  // A whole item, no particular connector: port 0.
  ConnectorID(int32_t model_value, int32_t item_value);
  ConnectorID(int32_t model_value, int32_t item_value, int32_t port_value);

  // Model shifted left by 48, or'ed with the low 16 bits of the port
  // shifted left by 32, or'ed with the item widened as a signed value (so a
  // negative item fills the upper bits too).
  static uint64_t makeKey(int32_t model_value, int32_t item_value, int32_t port_value);

  // Sets the three fields and the key that belongs to them.
  void set(int32_t model_value, int32_t item_value, int32_t port_value);

  // Item at least 1 and port not negative.
  bool isValid() const { return item >= 1 && port >= 0; }
  // Same item of the same model, whatever the port.
  bool isSameItem(const ConnectorID& other) const {
    return item == other.item && model == other.model;
  }

  // Whether the host calls the item equipment of `domain`; false while the
  // hook is unset.
  bool isEquipment(Domain domain) const;
  // Whether the host calls the item a fitting (asked without a list); false
  // while the hook is unset.
  bool isFitting() const;
  // Whether the host calls the item a link to another network; false while
  // the hook is unset.
  bool isMEPLink() const;
  // When this connector is a link (both link hooks set), the host fills
  // `next` with the connector on the other side and gives the result;
  // otherwise false and `next` is left alone.
  bool getNextMEPLinkConnector(ConnectorID& next, ConnectorElementList* list) const;

  // The item and the port in decimal joined by ":", such as 12:0.
  std::wstring toString() const;

  // The stream form ("m", "i" and "p"), defined with the stream code in
  // Wrenlib. fromStream starts from the default identifier and sets the key
  // that belongs to the numbers read.
  Wrenlib::TML::Stream toStream() const;
  bool fromStream(const Wrenlib::TML::Stream& stream);

  int32_t model = 0;              // "m"
  int32_t item = 0;               // "i"
  int32_t port = -1;              // "p", the connector element's number
  uint64_t key = 0xFFFF00000000;  // see makeKey
};

inline bool operator==(const ConnectorID& a, const ConnectorID& b) { return a.key == b.key; }
inline bool operator!=(const ConnectorID& a, const ConnectorID& b) { return a.key != b.key; }
inline bool operator<(const ConnectorID& a, const ConnectorID& b) { return a.key < b.key; }

// One ordered path of connector identifiers. The index holds exactly the
// identifiers of the path with their positions, and an identifier occurs at
// most once. A copy has its own index.
class TYPES_API ConnectorIDChain {
 public:
  ConnectorIDChain() = default;
  ConnectorIDChain(const ConnectorIDChain&) = default;
  ConnectorIDChain(ConnectorIDChain&&) = default;
  ConnectorIDChain& operator=(const ConnectorIDChain&) = default;
  ConnectorIDChain& operator=(ConnectorIDChain&&) = default;
  // Clears the chain, then adds each identifier at the end in order (a
  // repeated identifier is left out). `ids` may be this chain's own list.
  ConnectorIDChain& operator=(const std::vector<ConnectorID>& ids);

  // Adds `id` at the end (`append`) or at the front, where it takes position
  // 0 and every other identifier moves one place on. An identifier already
  // held gives false and changes nothing; otherwise the result tells whether
  // path and index have the same size, true in a consistent chain.
  bool add(const ConnectorID& id, bool append);
  void clear();
  // True with `position` set when the chain is not empty, path and index
  // agree in size and the index holds the key of `id`.
  bool find(const ConnectorID& id, int64_t& position) const;
  // Sets `position` to -1, then asks the host whether the first identifier
  // (`atStart`) or the last is equipment of `domain`; on yes sets `position`
  // to that identifier's place and gives true. An empty chain or an unset
  // hook gives false.
  bool findEquipment(int& position, Domain domain, bool atStart) const;
  // Clears the chain and adds, for every element of `list` in the list's
  // order, the identifier (model, item, the element's number).
  void copyFrom(int32_t model, int32_t item, const ConnectorElementList_base& list);

  const std::vector<ConnectorID>& getIDs() const { return ids; }
  size_t size() const { return ids.size(); }
  bool empty() const { return ids.empty(); }

 private:
  friend class ConnectorIDChains;
  // Turns the path round and renumbers the index.
  void reverse();

  std::vector<ConnectorID> ids;
  std::map<ConnectorID, int64_t> index;
};

// The paths that make up a system or a part of one.
class TYPES_API ConnectorIDChains : public std::vector<ConnectorIDChain> {
 public:
  using std::vector<ConnectorIDChain>::vector;

  // With `atStart` the first chain's findEquipment at its start, otherwise
  // the last chain's at its end. Without chains: false, `position`
  // unchanged.
  bool findEquipment(int& position, Domain domain, bool atStart) const;
  // Turns the first chain round (its index follows); the other chains and
  // their order stay.
  void reverse();
};

// A branching path: a path and the trees that branch off after it.
class TYPES_API ConnectorIDTree {
 public:
  ConnectorIDTree() = default;
  // Copies level by level from a list of its own, so a deep tree does not
  // recurse. Assignment copies or moves first and then takes the result
  // over: when the copy fails (std::bad_alloc) the target is left as it was,
  // and a tree may be assigned to itself or from one of its own branches,
  // also by a move.
  ConnectorIDTree(const ConnectorIDTree& other);
  ConnectorIDTree(ConnectorIDTree&&) = default;
  ConnectorIDTree& operator=(const ConnectorIDTree& other);
  ConnectorIDTree& operator=(ConnectorIDTree&& other) noexcept;
  // Takes the tree apart without recursing with its depth and without
  // allocating.
  ~ConnectorIDTree();

  // Exchanges path and children with `other`.
  void swap(ConnectorIDTree& other) noexcept;

  // Depth first in child order: every node without children hands the last
  // identifier of its path to `fn` (a node with an empty path hands
  // nothing). An empty `fn` throws std::bad_function_call at the first leaf.
  void foreach_leafs(const std::function<void(const ConnectorID&)>& fn) const;

  std::vector<ConnectorID> path;
  std::vector<ConnectorIDTree> children;
};

}  // namespace MEP
}  // namespace TypesDll

#endif  // TYPES_MEP_CONNECTORID_H_
