// Hands Types the lighting-plan connector factory when Wrenlib loads, so that
// every lighting-plan connector made in the process, also by Types, is the
// class whose virtual table and stream form Wrenlib holds.
//
// Types outlives Wrenlib when a host unloads Wrenlib alone, so the hook is
// taken back when Wrenlib unloads: creation then fails as it does before
// Wrenlib was ever loaded, rather than calling into unmapped code. A factory
// that someone else set in the meantime is theirs and stays.
#include "Types/Elements/LightingPlan.h"

namespace {

using TypesDll::LightingPlan::ConnectorElement;

struct FactoryBinding {
  FactoryBinding() { ConnectorElement::_fnCreateConnectorElement = &ConnectorElement::newInstance; }
  ~FactoryBinding() {
    if (ConnectorElement::_fnCreateConnectorElement == &ConnectorElement::newInstance) {
      ConnectorElement::_fnCreateConnectorElement = nullptr;
    }
  }
  FactoryBinding(const FactoryBinding&) = delete;
  FactoryBinding& operator=(const FactoryBinding&) = delete;
};

const FactoryBinding kFactoryBinding;

}  // namespace
