// Hands Types the lighting-plan connector factory when Wrenlib loads, so that
// every lighting-plan connector made in the process, also by Types, is the
// class whose virtual table and stream form Wrenlib holds. The hook is never
// reset.
#include "Types/Elements/LightingPlan.h"

namespace {

struct FactoryBinding {
  FactoryBinding() {
    TypesDll::LightingPlan::ConnectorElement::_fnCreateConnectorElement =
        &TypesDll::LightingPlan::ConnectorElement::newInstance;
  }
};

const FactoryBinding kFactoryBinding;

}  // namespace
