// TypesDll::MEP::System: one building-services system of the host's model, a
// named, typed set of connector paths (sections) that starts from its base
// connectors, normally the connectors of equipment.
//
// The system holds connector identifiers only; connector elements stay in
// the host's lists and are fetched through the hooks of StaticFunctions when
// a rule needs their data. An unset hook gives the default result each
// operation states.
//
// The connection and rotation rules live here as static members too:
// whether two domains, system types or profiles belong together, the
// combined checks for a pair of connectors, and by which angle step one
// connector may be turned against another. A rule that fails records why in
// the caller's error list (Errors) when one is given, as a level-0 entry
// without connectors whose text is the two names joined by " <-> ". Each
// value rule takes pointers to the two values; a null pointer on either
// side means the values are not compared and the rule passes.
//
// Threads: a system is not locked; one thread at a time per system. The
// rules keep no state.
#ifndef TYPES_MEP_SYSTEM_H_
#define TYPES_MEP_SYSTEM_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Types/Base/Guid.h"
#include "Types/Base/UniqueObject.h"
#include "Types/Elements/PropertySets.h"
#include "Types/Elements/StreamForward.h"
#include "Types/MEP/ConnectorElement.h"
#include "Types/MEP/ConnectorElementList.h"
#include "Types/MEP/ConnectorID.h"
#include "Types/MEP/Errors.h"
#include "Types/MEP/SystemTypes.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace MEP {

// The state of one rebuild of a system: its roots, the connector lists of
// the items it touched (loaded once each) and the errors found. The caller
// holds it by shared pointer between rebuilds.
class TYPES_API SystemBuildHelper {
 public:
  // Loads the list of `item` (asked for as (model, item, port 0)) unless
  // one is held; a failed load or an unset hook stores nothing.
  void add(int32_t model, int32_t item);
  // The list held for `item`, or null.
  std::shared_ptr<ConnectorElementList> getConnectorElementList(int32_t item) const;

  std::set<ConnectorID> roots;
  std::map<int32_t, std::shared_ptr<ConnectorElementList>> connectorLists;
  Errors errors;
};

// The cross-section of a section's first connector, to tell whether
// another connector continues the same section.
class TYPES_API VELMEPNetworkAnalyser {
 public:
  // Records the explicit radius (or none), width, height and profile of
  // `element` and marks the shape set.
  void setSectionShape(const ConnectorElement& element);
  // False without a recorded shape or for another profile. With profile 0
  // and a recorded radius: the element's radius within TRSm6 of it.
  // Otherwise width and height within TRSm6, straight or crosswise.
  bool isSameSectionShape(const ConnectorElement& element) const;

  bool radiusSet = false;
  double radius = 0.0;
  double width = 0.0;
  double height = 0.0;
  bool shapeSet = false;
  ProfileType profile = ProfileType(-1);
};

class TYPES_API System final : public SystemTypes, public UniqueObject {
 public:
  class TYPES_API const_iterator {
   public:
    // A place in the system: a section and a position in it.
    struct TYPES_API item {
      item() = default;
      item(const System* system_value, int64_t section_value, int64_t position_value)
          : system(system_value), section(section_value), position(position_value) {}
      item(const item& other) = default;
      // Copies the section and the position; the system stays.
      item& operator=(const item& other);
      // The connector at that place; the default identifier outside the
      // system.
      operator ConnectorID() const;  // NOLINT: an item names its connector

      const System* system = nullptr;
      int64_t section = 0;
      int64_t position = 0;
    };

    const_iterator() = default;
    explicit const_iterator(const System* system_value) : system(system_value) {}

    // Appends a pending place.
    void add(int64_t section, int64_t position);
    // The connector at the first pending place.
    ConnectorID operator*() const;
    // Drops the first pending place and queues what follows it, leaving out
    // sections already queued.
    const_iterator& operator++();
    // The same pending places, pairwise equal in section and position.
    bool operator==(const const_iterator& other) const;
    bool operator!=(const const_iterator& other) const { return !(*this == other); }

    const System* system = nullptr;
    std::vector<item> pending;
    std::set<int64_t> queued;  // sections queued so far
  };

  // One ordered path of a system with the cross-section of its first
  // connector.
  class TYPES_API Section {
   public:
    // `same`: every connector of the section sits at its own position in
    // the chain; `overlaps`: some connector of the section is in the chain.
    struct CompareResult {
      bool same = true;
      bool overlaps = false;
    };

    // Back to a new section: lists emptied, numbers 0, index -1, profile
    // -1, flags false.
    void clear();
    // The chain's connectors in order, and `index_value` as index.
    void set(const ConnectorIDChain& chain, int32_t index_value);
    // True when a connector has the key of `id`; `position` is its place
    // (on failure the number of connectors).
    bool findConnector(const ConnectorID& id, int& position) const;
    // A connector of the same item and model.
    bool isAMember(const ConnectorID& id) const;
    std::set<int32_t> getAllMemberItems() const;
    // The connectors as item:port joined by ",".
    std::wstring toListCtrl() const;
    // How the section lies in `chain` (see CompareResult); an empty section
    // gives same true and overlaps false.
    CompareResult compare(const ConnectorIDChain& chain, const SystemBuildHelper& build) const;
    // Moves `place` on by one when it is before this section's last
    // position, and tells whether it did.
    bool getNext(const_iterator::item& place) const;
    // Calls `fn` with each connector and this section's index.
    void foreach_items(const std::function<void(const ConnectorID&, int)>& fn) const;
    // The stream form, defined with the stream code in Wrenlib.
    Wrenlib::TML::Stream toStream() const;
    bool fromStream(const Wrenlib::TML::Stream& stream);

    std::vector<ConnectorID> connectors;    // "SR"
    std::vector<ConnectorID> secondList;    // "CE"
    double fe = 0.0;                        // "fe"
    double fu = 0.0;                        // "fu"
    double width = 0.0;                     // "ew": the width, or the explicit radius
    double height = 0.0;                    // "ed"
    int32_t index = -1;                     // "si"
    ProfileType profile = ProfileType(-1);  // "PT"
    bool hl = false;                        // "hl"
    bool wl = false;                        // "wl"
    bool startsAtBase = false;              // "cq"
  };

  // Whether, and by which angle step in degrees, a connector may be turned.
  struct TYPES_API RotatableResult {
    bool rotatable = false;
    double angle = 0.0;

    // Rotatable by 90, by 180, or by any angle (angle 0), each within
    // TRSm6.
    bool isQuarter() const;
    bool isHalfCircle() const;
    bool isAny() const;
  };

  explicit System(int32_t model_value);
  System(const System& other) = default;
  System& operator=(const System& other) = default;

  // Membership by key (findConnector, findBaseConnector) or by item and
  // model (isAMember, isBaseMember). findConnector gives the index of the
  // section that holds it.
  bool findConnector(const ConnectorID& id, int* sectionIndex = nullptr) const;
  bool isAMember(const ConnectorID& id) const;
  bool findBaseConnector(const ConnectorID& id) const;
  bool isBaseMember(const ConnectorID& id) const;
  // Appends `id` unless a base connector has its key; renews the stamp in
  // both cases.
  void addBaseConnector(const ConnectorID& id);
  // The items of all section connectors; the exclusive ones leave out the
  // items of the base connectors.
  std::set<int32_t> getAllMemberItems() const;
  std::set<int32_t> getExclusiveMemberItems() const;
  // The connector the system starts from: its first valid base connector
  // when that is equipment of the system's domain, else the first section
  // end that is equipment, else the first connector of the first section;
  // the default identifier while the list hook is unset.
  ConnectorID getRootConnector() const;
  // For every section in order, every connector with the section's index.
  void foreach_items(const std::function<void(const ConnectorID&, int)>& fn) const;
  // The name, then " Sections: (" with "(" + each section's toListCtrl +
  // ")" and ")" when there are sections.
  std::wstring toListCtrl() const;
  // Name, description, domain -1, type 0, system-type identifier, property
  // sets, the numbers, sections and base connectors back to a new system's.
  void clear();
  // The stream form, defined with the stream code in Wrenlib.
  Wrenlib::TML::Stream toStream() const;
  bool fromStream(const Wrenlib::TML::Stream& stream);

  // Calls `fn` for every leaf of the system: the far ends of its branches,
  // walked from the root connector section by section, across the items
  // that join sections and across links to other networks, each section at
  // most once. Nothing without a valid root; the root alone without
  // sections.
  void foreach_leafs(const std::function<void(const ConnectorID&)>& fn) const;
  // The leaves whose element is connected and not on a fitting, and the
  // leaves whose element is not connected; recomputed after every change.
  const std::set<ConnectorID>& getEndMemberItems() const;
  const std::set<ConnectorID>& getOpenedConnectors() const;

  // Replaces the sections by one per chain, unless checking each chain's
  // connectors against an equipment root adds level-0 errors to `build`:
  // then false and the sections stay. Otherwise the result tells whether
  // every chain gave a section.
  bool insertChains(const std::vector<ConnectorIDChain>& chains, SystemBuildHelper& build);

  // Walks the connectors section by section, each section once: after the
  // last connector of a section come the sections that start on its item.
  const_iterator begin() const;
  const_iterator end() const;

  // Marks a change: renews the stamp and makes both caches stale.
  void touch();

  int32_t model = 0;
  std::wstring name;                                      // "n"
  std::wstring description;                               // "d"
  Domain domain = DomainNone;                             // "o"
  SystemTypes::Type systemType = SystemTypes::Undefined;  // "SC"
  VELGUID systemTypeID;                                   // "t"
  Property::Sets propertySets;                            // "PS"
  double inT = 25.0;                                      // "inT"
  double outT = 25.0;                                     // "outT"
  int32_t ne = 0;                                         // "ne"
  int32_t nen = 0;                                        // "nen"
  int32_t ss = 0;                                         // "ss"
  int32_t nextSectionIndex = 1;                           // "nfs"
  std::vector<Section> sections;                          // "rgss"
  std::vector<ConnectorID> baseConnectors;                // "bcIDs"

  // The host hooks of SystemTypes, with the empty value while unset.
  static std::string getSystemTypeNameBySystemTypeID(const VELGUID& id);
  static NamedSystemTypes getSystemTypeWithNamesAndGUIDsByType(Domain domain_value,
                                                               SystemTypes::Type type);
  static SystemTypes::Type getSystemTypeBySystemTypeID(const VELGUID& id);
  static VELGUID getFirstSystemTypeIDByType(SystemTypes::Type type);
  static bool isSystemTypeExists(const VELGUID& id);
  static bool isItemExists(int32_t item);
  static bool updateSystem(const ConnectorID& id, bool flag);
  static bool isFitting(const ConnectorID& id, ConnectorElementList* list);

  // Equal domains, or conduit (5) with electrical (0); else a type-1 error.
  static bool isConnectable(const Domain* a, const Domain* b, Errors* errors = nullptr);
  // Equal types, either of them Fitting (28), or Global (29) with one of
  // SupplyAir, ReturnAir, ExhaustAir, Supply Hydronic, Return Hydronic,
  // Domestic Hot Water and Domestic Cold Water; else a type-2 error.
  static bool isConnectable(const SystemTypes::Type* a, const SystemTypes::Type* b,
                            Errors* errors = nullptr);
  // Equal profiles; else a type-4 error.
  static bool isConnectable(const ProfileType* a, const ProfileType* b, Errors* errors = nullptr);
  // The domain rule, then the type rule, then the profile rule, stopping at
  // the first failure, so at most one error is recorded. The directions are
  // taken and not compared.
  static bool isConnectable(const Domain* domainA, const Domain* domainB,
                            const SystemTypes::Type* typeA, const SystemTypes::Type* typeB,
                            const Direction* directionA, const Direction* directionB,
                            Errors* errors, const ProfileType* profileA,
                            const ProfileType* profileB);
  // The domain rule and then the type rule on the two elements; profiles and
  // directions are not compared.
  static bool isConnectable(const ConnectorElement& a, const ConnectorElement& b, Errors* errors);

  // The domain, system type and direction of the element whose number is
  // `id`'s port in the list the host lends for `id`'s item. False, leaving
  // the outputs alone, while the hook is unset, when the load fails or when
  // no element has that number.
  static bool fillConnInfo(const ConnectorID& id, Domain& domain_value, SystemTypes::Type& type,
                           Direction& direction);

  // Whether `a` may be turned against `b`: only between equal profiles, and
  // then by profile: 0 any angle, 1 90 degrees (180 when `allowHalf` and the
  // sides of `a` differ by at least TRSm6), 2 180 degrees, 3 90 degrees;
  // every other profile (64 and 65 among them) not at all.
  static RotatableResult isRotatable(const ConnectorElement& a, const ConnectorElement& b,
                                     bool allowHalf);

 protected:
  // What follows `place`: the next place of its section, or else the first
  // place of every other section whose first connector is on the same item.
  const_iterator getNext(const const_iterator::item& place) const;

 private:
  // Appends a section for `chain`, shaped by its first connector's element
  // in `build`; false when that element is not there.
  bool appendNewSection(const ConnectorIDChain& chain, SystemBuildHelper& build);
  // The first section that `chain` matches or overlaps, by its index.
  bool findSection(const ConnectorIDChain& chain, const SystemBuildHelper& build,
                   int& index_value) const;
  // Fills `result` with the leaves whose element is connected (`connected`
  // true, fittings left out) or not connected.
  void collectLeaves(bool connected, std::set<ConnectorID>& result) const;

  // Counts changes, so the caches see a change within the same second; never
  // stored. The caches hold the count they were computed for.
  uint64_t revision = 1;
  mutable uint64_t endMembersRevision = 0;
  mutable std::set<ConnectorID> endMembers;
  mutable uint64_t openedRevision = 0;
  mutable std::set<ConnectorID> openedConnectors;
};

}  // namespace MEP
}  // namespace TypesDll

#endif  // TYPES_MEP_SYSTEM_H_
