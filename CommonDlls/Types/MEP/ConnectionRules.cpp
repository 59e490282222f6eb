// The connection and rotation rules of System and the connector filter that
// applies them. The elements' classes keep their virtual tables in Wrenlib,
// so every function here that reaches into an element is kept out of the
// sanitizer's dynamic type check (see ITMLElement.h).
#include <cmath>
#include <memory>

#include "Types/Base/Geometry.h"
#include "Types/MEP/ConnectorElementList.h"
#include "Types/MEP/ConnectorFilter.h"
#include "Types/MEP/StaticFunctions.h"
#include "Types/MEP/System.h"

namespace TypesDll {
namespace MEP {

namespace {

// The types Global connects with, one bit per type number: SupplyAir,
// ReturnAir, ExhaustAir, Supply Hydronic, Return Hydronic, Domestic Hot
// Water and Domestic Cold Water.
constexpr uint64_t kGlobalPartners = 0x18018E;

// The range check keeps the shift within 0 to 63, because shifting a 64-bit value by a negative
// amount or by 64 or more is undefined.
bool IsGlobalPartner(SystemTypes::Type type) {
  return type >= 0 && type < 64 && ((kGlobalPartners >> type) & 1) != 0;
}

// Domains fit when they are equal, or when one is conduit and the other electrical. The test is
// symmetric, so argument order does not matter.
bool DomainsFit(Domain a, Domain b) {
  return a == b || (a == DomainConduit && b == DomainElectrical) ||
         (a == DomainElectrical && b == DomainConduit);
}

// Fitting joins with any type. Global joins only with the types in its partner mask, in either
// position. Any other pair must be equal.
bool TypesFit(SystemTypes::Type a, SystemTypes::Type b) {
  if (a == b || a == SystemTypes::Fitting || b == SystemTypes::Fitting) return true;
  return (a == SystemTypes::Global && IsGlobalPartner(b)) ||
         (b == SystemTypes::Global && IsGlobalPartner(a));
}

// Records a failed rule in `errors` when one is given.
void Record(Errors* errors, int32_t type, const std::wstring& first, const std::wstring& second) {
  // With a null `errors` nothing is recorded. Callers pass rule code 1 for domain, 2 for system
  // type and 4 for profile, with the two names joined by " <-> ".
  if (errors != nullptr) errors->entries.emplace_back(first + L" <-> " + second, 0, type);
}

}  // namespace

// An unrotatable result is never a quarter turn, whatever angle it holds. Angles match within
// TRSm6.
bool System::RotatableResult::isQuarter() const {
  return rotatable && std::fabs(angle - 90.0) < TRSm6;
}

bool System::RotatableResult::isHalfCircle() const {
  return rotatable && std::fabs(angle - 180.0) < TRSm6;
}

// An angle of 0 comes from profile 0 in isRotatable. isQuarter and isHalfCircle are then false.
bool System::RotatableResult::isAny() const { return rotatable && std::fabs(angle) < TRSm6; }

// A null side means the value is unknown, so the pair passes and nothing is recorded.
bool System::isConnectable(const Domain* a, const Domain* b, Errors* errors) {
  if (a == nullptr || b == nullptr || DomainsFit(*a, *b)) return true;
  Record(errors, 1, getDomainName(*a), getDomainName(*b));
  return false;
}

bool System::isConnectable(const SystemTypes::Type* a, const SystemTypes::Type* b, Errors* errors) {
  if (a == nullptr || b == nullptr || TypesFit(*a, *b)) return true;
  Record(errors, 2, getClassificationName(*a), getClassificationName(*b));
  return false;
}

bool System::isConnectable(const ProfileType* a, const ProfileType* b, Errors* errors) {
  if (a == nullptr || b == nullptr || *a == *b) return true;
  Record(errors, 4, getProfileTypeName(*a), getProfileTypeName(*b));
  return false;
}

// The && stops at the first failed rule: domain, then type, then profile. So each call records at
// most one error. The directions are never looked at.
bool System::isConnectable(const Domain* domainA, const Domain* domainB,
                           const SystemTypes::Type* typeA, const SystemTypes::Type* typeB,
                           const Direction* /*directionA*/, const Direction* /*directionB*/,
                           Errors* errors, const ProfileType* profileA,
                           const ProfileType* profileB) {
  return isConnectable(domainA, domainB, errors) && isConnectable(typeA, typeB, errors) &&
         isConnectable(profileA, profileB, errors);
}

// The profiles are passed as null, so this overload never compares them. It checks only domain and
// system type.
TYPES_NO_VPTR_CHECK bool System::isConnectable(const ConnectorElement& a, const ConnectorElement& b,
                                               Errors* errors) {
  const Direction directionA = a.direction;
  const Direction directionB = b.direction;
  return isConnectable(&a.domain, &b.domain, &a.systemType, &b.systemType, &directionA, &directionB,
                       errors, nullptr, nullptr);
}

// The outputs are written only on success. They stay as they were when no loader is installed, the
// load fails or yields no list, or the port is not found.
TYPES_NO_VPTR_CHECK bool System::fillConnInfo(const ConnectorID& id, Domain& domain,
                                              SystemTypes::Type& type, Direction& direction) {
  if (StaticFunctions::_fnLoadConnectorElementList == nullptr) return false;
  std::shared_ptr<ConnectorElementList> list;
  if (!StaticFunctions::_fnLoadConnectorElementList(id, list) || !list) return false;
  const std::shared_ptr<ConnectorElement> element = list->findConnectorBy(id.port);
  if (!element) return false;
  domain = element->domain;
  type = element->systemType;
  direction = element->direction;
  return true;
}

// Mismatched profiles, and any profile outside 0 to 3, return the default-constructed result. For
// profile 1, width 200 and height 100 give 180 when allowHalf is true. Equal sides, or allowHalf
// false, give 90.
TYPES_NO_VPTR_CHECK System::RotatableResult System::isRotatable(const ConnectorElement& a,
                                                                const ConnectorElement& b,
                                                                bool allowHalf) {
  RotatableResult result;
  const int32_t profile = a.profileType;
  if (profile != b.profileType) return result;
  switch (profile) {
    case 0:
      result = {true, 0.0};
      break;
    case 1: {
      const bool unequalSides = std::fabs(a.width - a.height) >= TRSm6;
      result = {true, allowHalf && unequalSides ? 180.0 : 90.0};
      break;
    }
    case 2:
      result = {true, 180.0};
      break;
    case 3:
      result = {true, 90.0};
      break;
    default:  // 64 and 65 among them: never turned
      break;
  }
  return result;
}

// DomainNone, Undefined and profile -1 act as wildcards. The connection state counts only when
// testConnection is set, and a connectedItem above 0 means connected. Domain and type use the same
// fit rules as isConnectable.
TYPES_NO_VPTR_CHECK bool ConnectorFilter::operator==(const ConnectorElement& element) const {
  if (testConnection && (element.connectedItem > 0) != connected) return false;
  if (domain != DomainNone && !DomainsFit(domain, element.domain)) return false;
  if (systemType != SystemTypes::Undefined && !TypesFit(systemType, element.systemType)) {
    return false;
  }
  return profile == ProfileType(-1) || profile == element.profileType;
}

}  // namespace MEP
}  // namespace TypesDll
