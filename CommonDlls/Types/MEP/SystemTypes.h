// The classifications of building-services connectors and systems: the
// domain (the trade), the system type (what the network carries), the
// profile of a connector's cross-section and its flow direction; the built-in
// name and abbreviation of every system type; which system types each domain
// offers and in which order the domains are listed.
//
// SystemTypes holds all of it in exported static maps that the host may read
// directly after one of the queries has filled them, and the host hooks that
// answer what only the host's model knows (system-type records, display names
// of domains and profiles). A hook is null until the host sets it; a query
// whose hook is null gives an empty result.
//
// Threads: the maps are filled once, under the class's own lock, by the first
// query on any thread; afterwards every query only reads them. The hooks are
// plain pointers read without a lock: the host sets them before use.
#ifndef TYPES_MEP_SYSTEMTYPES_H_
#define TYPES_MEP_SYSTEMTYPES_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Types/Base/Guid.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace MEP {

class ConnectorID;
class ConnectorElementList;

// The trade of a connector or system. -1 is no domain (a cleared connector or
// system). The element stream also uses 9 for lighting-plan connectors, a
// value no rule of the building-services systems knows.
enum Domain : int32_t {
  DomainNone = -1,
  DomainElectrical = 0,
  DomainMechanical = 1,
  DomainPiping = 2,
  DomainCableTray = 3,
  DomainAnalytical = 4,  // offers no system types
  DomainConduit = 5,
};

// The cross-section shape of a connector; -1 is no profile. The display
// names are the host's (SystemTypes::getProfileTypeName).
enum ProfileType : int32_t {};

// The flow direction of a connector, 0 to 3: 3 pairs with any direction, 1
// only with 2, 2 only with 1 and 0 only with 0 (besides 3). 0 is the default.
enum Direction : int32_t {};

// A domain and its place in listings. Ordered by `order` alone.
struct TYPES_API DomainWithOrder {
  Domain domain = DomainNone;
  int32_t order = 0;

  bool operator<(const DomainWithOrder& other) const { return order < other.order; }
};

class TYPES_API SystemTypes {
 public:
  // The system types, 0 to 36.
  enum Type : int32_t {
    Undefined = 0,
    SupplyAir = 1,
    ReturnAir = 2,
    ExhaustAir = 3,
    OtherAir = 4,
    DataCircuit = 5,
    PowerCircuit = 6,
    SupplyHydronic = 7,
    ReturnHydronic = 8,
    Telephone = 9,
    Security = 10,
    FireAlarm = 11,
    NurseCall = 12,
    Controls = 13,
    Communication = 14,
    CondensateDrain = 15,
    Sanitary = 16,
    Vent = 17,
    Storm = 18,
    DomesticHotWater = 19,
    DomesticColdWater = 20,
    Recirculation = 21,
    OtherPipe = 22,
    FireProtectWet = 23,
    FireProtectDry = 24,
    FireProtectPreaction = 25,
    FireProtectOther = 26,
    SwitchTopology = 27,
    Fitting = 28,  // compatible with every type
    Global = 29,   // compatible with the air, hydronic and domestic water types
    PowerBalanced = 30,
    PowerUnBalanced = 31,
    CableTrayConduit = 32,
    LowVoltageCableTray = 33,
    HighVoltageCableTray = 34,
    PowerCableTray = 35,
    TelecomCableTray = 36,
  };

  // A system-type record of the host: its display name and identifier.
  using NamedSystemTypes = std::set<std::pair<std::wstring, VELGUID>>;

  // Host hooks; null until the host sets them.
  static bool (*_fnIsFitting)(const ConnectorID& id, ConnectorElementList* list);
  static bool (*_fnIsItemExists)(int item);
  static bool (*_fnUpdateSystem)(const ConnectorID& id, bool flag);
  static VELGUID (*_fnGetFirstSystemTypeIDByType)(Type type);
  static Type (*_fnGetSystemTypeBySystemTypeID)(const VELGUID& id);
  static bool (*_fnIsSystemTypeExists)(const VELGUID& id);
  static std::string (*_fnGetGetNameBySystemTypeID)(const VELGUID& id);
  static NamedSystemTypes (*_fnGetSystemTypeWithNamesAndGUIDsByType)(Domain domain, Type type);
  static NamedSystemTypes (*_fnGetSystemTypeWithNamesAndGUIDsByDomain)(Domain domain);
  static std::wstring (*_fnGetDomainName)(Domain domain);
  static std::wstring (*_fnGetProfileTypeName)(ProfileType profile);

  // Every type's built-in (name, abbreviation); the abbreviation is empty
  // where a type has none.
  static std::map<Type, std::pair<std::wstring, std::wstring>> _mapClassificationName;
  // The domains that offer system types, in listing order, each with its
  // types in their stored order.
  static std::map<DomainWithOrder, std::vector<Type>> _mapDomainType;

  // The domains of _mapDomainType in listing order: piping, mechanical,
  // cable tray, electrical, conduit.
  static std::vector<DomainWithOrder> GetAllowedDomains_Ordered();
  // The types `domain` offers; type 0 only when `withUndefined` is true. A
  // domain that offers none (4, 9, -1) gives an empty set.
  static std::set<Type> GetTypesByDomain(Domain domain, bool withUndefined);
  // Every domain that offers `type`.
  static std::set<Domain> GetDomainsThatHasClassificationType(Type type);

  // The host's display name of `domain` or `profile`; empty while the hook
  // is unset.
  static std::wstring getDomainName(Domain domain);
  static std::wstring getProfileTypeName(ProfileType profile);

  // The built-in name or abbreviation of `type`; empty outside 0 to 36.
  static std::wstring getClassificationName(Type type);
  static std::wstring getClassificationAbbreviation(Type type);

  // The word of `domain` in automatic system names ("Electrical",
  // "Mechanical", "Piping", "Cable tray", "Analitycal", "Conduit"); empty for
  // any other value.
  static std::wstring getDomainWord(Domain domain);

 protected:
  // Fills both maps on the first call; every query calls it first. An
  // exception while filling releases the lock and leaves the maps to be
  // filled by a later call.
  static void InitNames();
};

}  // namespace MEP
}  // namespace TypesDll

#endif  // TYPES_MEP_SYSTEMTYPES_H_
