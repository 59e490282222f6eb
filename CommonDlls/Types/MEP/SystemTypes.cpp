/*
 * Gives the system-type hooks their null starting values and builds two static tables once, on
 * demand: the type names and the types each domain offers. Every table query first calls
 * InitNames, which takes a process-wide lock and returns at once when the domain table is already
 * filled; otherwise it builds both tables from the constant rows below. Hook-backed name queries
 * give an empty string while their hook is null. The domain words are indexed directly by domain
 * value and need no filling.
 */
#include "Types/MEP/SystemTypes.h"

#include <mutex>

namespace TypesDll {
namespace MEP {

bool (*SystemTypes::_fnIsFitting)(const ConnectorID&, ConnectorElementList*) = nullptr;
bool (*SystemTypes::_fnIsItemExists)(int) = nullptr;
bool (*SystemTypes::_fnUpdateSystem)(const ConnectorID&, bool) = nullptr;
VELGUID (*SystemTypes::_fnGetFirstSystemTypeIDByType)(Type) = nullptr;
SystemTypes::Type (*SystemTypes::_fnGetSystemTypeBySystemTypeID)(const VELGUID&) = nullptr;
bool (*SystemTypes::_fnIsSystemTypeExists)(const VELGUID&) = nullptr;
std::string (*SystemTypes::_fnGetGetNameBySystemTypeID)(const VELGUID&) = nullptr;
SystemTypes::NamedSystemTypes (*SystemTypes::_fnGetSystemTypeWithNamesAndGUIDsByType)(
    Domain, Type) = nullptr;
SystemTypes::NamedSystemTypes (*SystemTypes::_fnGetSystemTypeWithNamesAndGUIDsByDomain)(Domain) =
    nullptr;
std::wstring (*SystemTypes::_fnGetDomainName)(Domain) = nullptr;
std::wstring (*SystemTypes::_fnGetProfileTypeName)(ProfileType) = nullptr;

// Both maps start empty; InitNames reads an empty _mapDomainType as not yet filled.
std::map<SystemTypes::Type, std::pair<std::wstring, std::wstring>>
    SystemTypes::_mapClassificationName;
std::map<DomainWithOrder, std::vector<SystemTypes::Type>> SystemTypes::_mapDomainType;

namespace {

// Guards the first filling of both maps.
std::mutex& NamesLock() {
  // A function-local static is constructed thread-safely on the first call, so the lock exists
  // even when a query runs during another file's static initialization.
  static std::mutex lock;
  return lock;
}

struct TypeName {
  SystemTypes::Type type;
  const wchar_t* name;
  const wchar_t* abbreviation;
};

// One row per type, copied into _mapClassificationName keyed by type, so a type listed twice would
// keep only its last row.
constexpr TypeName kTypeNames[] = {
    {SystemTypes::Undefined, L"Undefined", L""},
    {SystemTypes::SupplyAir, L"SupplyAir", L"SA"},
    {SystemTypes::ReturnAir, L"ReturnAir", L"RA"},
    {SystemTypes::ExhaustAir, L"ExhaustAir", L"EA"},
    {SystemTypes::OtherAir, L"OtherAir", L"OA"},
    {SystemTypes::DataCircuit, L"DataCircuit", L"DC"},
    {SystemTypes::PowerCircuit, L"PowerCircuit", L"PC"},
    {SystemTypes::SupplyHydronic, L"Supply Hydronic", L"SH"},
    {SystemTypes::ReturnHydronic, L"Return Hydronic", L"RH"},
    {SystemTypes::Telephone, L"Telephone", L""},
    {SystemTypes::Security, L"Security", L""},
    {SystemTypes::FireAlarm, L"FireAlarm", L""},
    {SystemTypes::NurseCall, L"NurseCall", L""},
    {SystemTypes::Controls, L"Controls", L""},
    {SystemTypes::Communication, L"Communication", L""},
    {SystemTypes::CondensateDrain, L"Condensate Drain", L""},
    {SystemTypes::Sanitary, L"Sanitary", L""},
    {SystemTypes::Vent, L"Vent", L""},
    {SystemTypes::Storm, L"Storm", L""},
    {SystemTypes::DomesticHotWater, L"Domestic Hot Water", L"HW"},
    {SystemTypes::DomesticColdWater, L"Domestic Cold Water", L"CW"},
    {SystemTypes::Recirculation, L"Recirculation", L""},
    {SystemTypes::OtherPipe, L"Other Pipe", L""},
    {SystemTypes::FireProtectWet, L"Fire Protect Wet", L"FPW"},
    {SystemTypes::FireProtectDry, L"Fire Protect Dry", L"FPD"},
    {SystemTypes::FireProtectPreaction, L"Fire Protect Preaction", L"FPP"},
    {SystemTypes::FireProtectOther, L"Fire Protect Other", L"FPO"},
    {SystemTypes::SwitchTopology, L"Switch Topology", L""},
    {SystemTypes::Fitting, L"Fitting", L""},
    {SystemTypes::Global, L"Global", L""},
    {SystemTypes::PowerBalanced, L"PowerBalanced", L"PB"},
    {SystemTypes::PowerUnBalanced, L"PowerUnBalanced", L"PU"},
    {SystemTypes::CableTrayConduit, L"CableTrayConduit", L"CTC"},
    {SystemTypes::LowVoltageCableTray, L"LowVoltageCableTray", L"LVCT"},
    {SystemTypes::HighVoltageCableTray, L"HighVoltageCableTray", L"HVCT"},
    {SystemTypes::PowerCableTray, L"PowerCableTray", L"PCT"},
    {SystemTypes::TelecomCableTray, L"TelecomCableTray", L"TCT"},
};

// Indexed by the Domain value, 0 for DomainElectrical up to 5 for DomainConduit, so this order
// must follow the enum.
constexpr const wchar_t* kDomainWords[] = {L"Electrical", L"Mechanical", L"Piping",
                                           L"Cable tray", L"Analitycal", L"Conduit"};

}  // namespace

void SystemTypes::InitNames() {
  const std::lock_guard<std::mutex> hold(NamesLock());
  // The domain map is moved in last, so once it is non-empty the name map is filled too.
  if (!_mapDomainType.empty()) return;
  // Built aside and moved in at the end, so an exception midway leaves both
  // maps empty and the next query fills them afresh. Fitting belongs to
  // every domain, electrical included.
  std::map<DomainWithOrder, std::vector<Type>> domains;
  // The key compares by order alone, so each domain needs a distinct order: a second row with an
  // order already used would store its types under the first row's domain. Order 4 is unused, so
  // listings run 0, 1, 2, 3, 5.
  domains[{DomainPiping, 0}] = {Undefined,
                                SupplyHydronic,
                                ReturnHydronic,
                                Sanitary,
                                Vent,
                                DomesticHotWater,
                                DomesticColdWater,
                                OtherPipe,
                                FireProtectWet,
                                FireProtectDry,
                                FireProtectPreaction,
                                FireProtectOther,
                                Fitting,
                                Global};
  domains[{DomainMechanical, 1}] = {Undefined, SupplyAir, ReturnAir, ExhaustAir,
                                    OtherAir,  Fitting,   Global};
  domains[{DomainCableTray, 2}] = {Undefined,      LowVoltageCableTray, HighVoltageCableTray,
                                   PowerCableTray, TelecomCableTray,    Fitting};
  domains[{DomainElectrical, 3}] = {Undefined,     DataCircuit,   PowerCircuit,    Telephone,
                                    Security,      FireAlarm,     NurseCall,       Controls,
                                    Communication, PowerBalanced, PowerUnBalanced, Fitting};
  domains[{DomainConduit, 5}] = {Undefined,      LowVoltageCableTray, HighVoltageCableTray,
                                 PowerCableTray, TelecomCableTray,    Fitting};
  std::map<Type, std::pair<std::wstring, std::wstring>> names;
  for (const TypeName& row : kTypeNames) names[row.type] = {row.name, row.abbreviation};
  _mapClassificationName = std::move(names);
  _mapDomainType = std::move(domains);
}

std::vector<DomainWithOrder> SystemTypes::GetAllowedDomains_Ordered() {
  InitNames();
  std::vector<DomainWithOrder> result;
  result.reserve(_mapDomainType.size());
  for (const auto& row : _mapDomainType) result.push_back(row.first);
  return result;
}

std::set<SystemTypes::Type> SystemTypes::GetTypesByDomain(Domain domain, bool withUndefined) {
  InitNames();
  std::set<Type> result;
  for (const auto& row : _mapDomainType) {
    // Domains are matched by value, not by order, and the loop stops after the first matching row.
    // For DomainMechanical with withUndefined false the result is {SupplyAir, ReturnAir,
    // ExhaustAir, OtherAir, Fitting, Global}, held in enum order 1, 2, 3, 4, 28, 29.
    if (row.first.domain != domain) continue;
    for (const Type type : row.second) {
      if (type != Undefined || withUndefined) result.insert(type);
    }
    break;
  }
  return result;
}

std::set<Domain> SystemTypes::GetDomainsThatHasClassificationType(Type type) {
  InitNames();
  std::set<Domain> result;
  for (const auto& row : _mapDomainType) {
    for (const Type held : row.second) {
      if (held == type) {
        result.insert(row.first.domain);
        // After the first hit the scan moves on to the next domain. LowVoltageCableTray gives
        // cable tray and conduit; Fitting gives all five listed domains.
        break;
      }
    }
  }
  return result;
}

std::wstring SystemTypes::getDomainName(Domain domain) {
  InitNames();
  if (_fnGetDomainName == nullptr) return std::wstring();
  return _fnGetDomainName(domain);
}

std::wstring SystemTypes::getProfileTypeName(ProfileType profile) {
  InitNames();
  if (_fnGetProfileTypeName == nullptr) return std::wstring();
  return _fnGetProfileTypeName(profile);
}

std::wstring SystemTypes::getClassificationName(Type type) {
  InitNames();
  const auto found = _mapClassificationName.find(type);
  return found == _mapClassificationName.end() ? std::wstring() : found->second.first;
}

std::wstring SystemTypes::getClassificationAbbreviation(Type type) {
  InitNames();
  const auto found = _mapClassificationName.find(type);
  // A type without an abbreviation and a type missing from the table both give an empty string.
  return found == _mapClassificationName.end() ? std::wstring() : found->second.second;
}

std::wstring SystemTypes::getDomainWord(Domain domain) {
  // The range check keeps the index within the six words: -1, 9 or any other outside value gives
  // an empty string. DomainPiping, 2, gives "Piping". 4 gives its word even though that domain
  // offers no types.
  if (domain < DomainElectrical || domain > DomainConduit) return std::wstring();
  return kDomainWords[domain];
}

}  // namespace MEP
}  // namespace TypesDll
