// Stream forms of the building-services, lighting-plan and opener elements
// that are not written yet: writing gives an empty stream and reading
// refuses every text, leaving the element as it was.
#include "Types/Elements/LightingPlan.h"
#include "Types/Elements/Openers.h"
#include "Types/MEP/ConnectorElement.h"
#include "Wrenlib/Stream/Stream.h"

namespace TypesDll {

Wrenlib::TML::Stream MEP::ConnectorElement::toStream() const { return Wrenlib::TML::Stream(); }

bool MEP::ConnectorElement::fromStream(const Wrenlib::TML::Stream&) { return false; }

Wrenlib::TML::Stream LightingPlan::ConnectorElement::toStream() const {
  return Wrenlib::TML::Stream();
}

bool LightingPlan::ConnectorElement::fromStream(const Wrenlib::TML::Stream&) { return false; }

Wrenlib::TML::Stream Openers::OpenerElement::toStream() const { return Wrenlib::TML::Stream(); }

bool Openers::OpenerElement::fromStream(const Wrenlib::TML::Stream&) { return false; }

}  // namespace TypesDll
