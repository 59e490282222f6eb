// Test-only stand-ins for the element members that the stream code defines:
// the lighting-plan connector's and the opener's transform, regenrateGUID
// and stream form, so that tests of Types can make these elements. Each is
// weak: where the stream code's own definitions are linked in, they win.
// Include in exactly one file of a test program.
#ifndef TESTS_SUPPORT_ELEMENTSTANDINS_H_
#define TESTS_SUPPORT_ELEMENTSTANDINS_H_

#if __has_include("Wrenlib/Stream/Stream.h")
#include "Wrenlib/Stream/Stream.h"
#else
namespace Wrenlib {
namespace TML {
class Stream {};
}  // namespace TML
}  // namespace Wrenlib
#endif

#include "Types/Elements/LightingPlan.h"
#include "Types/Elements/Openers.h"

namespace TypesDll {

__attribute__((weak)) void LightingPlan::ConnectorElement::transform(const Transf_base&) {}
__attribute__((weak)) void LightingPlan::ConnectorElement::regenrateGUID() { stamp.update(); }
__attribute__((weak)) Wrenlib::TML::Stream LightingPlan::ConnectorElement::toStream() const {
  return Wrenlib::TML::Stream();
}
__attribute__((weak)) bool LightingPlan::ConnectorElement::fromStream(const Wrenlib::TML::Stream&) {
  return false;
}

__attribute__((weak)) void Openers::OpenerElement::transform(const Transf_base& t) {
  startPoint = t.apply(startPoint);
  endPoint = t.apply(endPoint);
}
__attribute__((weak)) Wrenlib::TML::Stream Openers::OpenerElement::toStream() const {
  return Wrenlib::TML::Stream();
}
__attribute__((weak)) bool Openers::OpenerElement::fromStream(const Wrenlib::TML::Stream&) {
  return false;
}

}  // namespace TypesDll

#endif  // TESTS_SUPPORT_ELEMENTSTANDINS_H_
