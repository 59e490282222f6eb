// TypesDll::MEP::System: one building-services system of the host's model.
//
// The connection and rotation rules live here as static members: whether
// two domains, system types or profiles belong together, the combined
// checks for a pair of connectors, and by which angle step one connector may
// be turned against another. A rule that fails records why in the caller's
// error list (Errors) when one is given, as a level-0 entry without
// connectors whose text is the two names joined by " <-> ".
//
// Each value rule takes pointers to the two values; a null pointer on either
// side means the values are not compared and the rule passes.
//
// Threads: the rules keep no state; the names they write come from the
// system-type tables and the host's name hooks.
#ifndef TYPES_MEP_SYSTEM_H_
#define TYPES_MEP_SYSTEM_H_

#include "Types/Base/UniqueObject.h"
#include "Types/MEP/ConnectorElement.h"
#include "Types/MEP/ConnectorID.h"
#include "Types/MEP/Errors.h"
#include "Types/MEP/SystemTypes.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace MEP {

class TYPES_API System : public SystemTypes, public UniqueObject {
 public:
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
  static bool fillConnInfo(const ConnectorID& id, Domain& domain, SystemTypes::Type& type,
                           Direction& direction);

  // Whether `a` may be turned against `b`: only between equal profiles, and
  // then by profile: 0 any angle, 1 90 degrees (180 when `allowHalf` and the
  // sides of `a` differ by at least TRSm6), 2 180 degrees, 3 90 degrees;
  // every other profile (64 and 65 among them) not at all.
  static RotatableResult isRotatable(const ConnectorElement& a, const ConnectorElement& b,
                                     bool allowHalf);
};

}  // namespace MEP
}  // namespace TypesDll

#endif  // TYPES_MEP_SYSTEM_H_
