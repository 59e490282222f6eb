/*
 * Implements the opener element's angle normalisation, its reset and initialisation, and the
 * list's load and save, which only forward to the host's hooks. The three hooks start empty, so
 * load and save give false until the host fills them.
 */
#include "Types/Elements/Openers.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace TypesDll {
namespace Openers {

OpenerElementList::LoadFunction OpenerElementList::_fnLoadOpenerElementPars = nullptr;
OpenerElementList::SaveFunction OpenerElementList::_fnSaveOpenerElementPars = nullptr;
OpenerElementList::HasAssignedFunction OpenerElementList::_fnHasAssignedOpenerElementPars = nullptr;

double OpenerElement::normalizeDeg(double angle) {
  if (!std::isfinite(angle)) return std::numeric_limits<double>::quiet_NaN();
  const double turns = std::trunc(angle / 360.0);
  double rest;
  if (std::fabs(turns) <= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    // The whole turns come off through the 32-bit count: 725 gives turns 2 and rest 5; -30 gives
    // turns 0 and rest -30, which the step below turns into 330.
    rest = angle - 360.0 * static_cast<double>(static_cast<int32_t>(turns));
  } else {
    // The whole turns do not fit the 32-bit count: take the exact remainder,
    // which lies in (-360, 360) like the rest above.
    rest = std::fmod(angle, 360.0);
  }
  if (rest < 0.0) {
    rest += 360.0;
  } else if (rest - 360.0 >= 0.0) {
    rest -= 360.0;
  }
  // A tiny negative rest such as -1e-20 becomes exactly 360 after the addition above, and
  // 359.999999 lies within 5e-6 of 360; both are taken as a full turn and give 0.
  if (rest - 360.0 > -5e-6) return 0.0;
  return rest;
}

TYPES_NO_VPTR_CHECK void OpenerElement::clear() {
  guid = VELGUID();
  stamp = TimeStamp();
  dFlag = true;
  aoValue = 0.0;
  lValue = 0.0;
  startPoint = Point_base();
  endPoint = Point_base();
  type = Type();
  hlValue = 0;
  wcaFlag = false;
}

TYPES_NO_VPTR_CHECK void OpenerElement::initialize(const Point_base& start, const Point_base& end,
                                                   double l, bool d, Type type, double ao, int hl,
                                                   bool wca) {
  // The points may be this element's own, handed back the other way round.
  const Point_base from = start;
  const Point_base to = end;
  startPoint = from;
  endPoint = to;
  lValue = l;
  dFlag = d;
  this->type = type;
  aoValue = ao;
  hlValue = hl;
  wcaFlag = wca;
}

bool OpenerElementList::load(int id, const std::string&, bool, transf*) {
  // The check comes first, so an empty hook is never called.
  return _fnLoadOpenerElementPars != nullptr && _fnLoadOpenerElementPars(id, *this);
}

bool OpenerElementList::save(int id) const {
  return _fnSaveOpenerElementPars != nullptr && _fnSaveOpenerElementPars(id, *this);
}

}  // namespace Openers
}  // namespace TypesDll
