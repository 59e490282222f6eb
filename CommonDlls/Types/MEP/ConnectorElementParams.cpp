/*
 * Resets the connector parameter records to their empty values. The records made only of optionals
 * or plain numbers do it by assigning a newly built default object, so a field added later with an
 * initializer is reset too. The records holding strings, lists or nested parameter elements clear
 * field by field. ConnectorElementParams::reset sets its own fields back to their defaults and
 * then calls the trade records' clears.
 */
#include "Types/MEP/ConnectorElementParams.h"

namespace TypesDll {
namespace MEP {

void ConnectorElementPipingParams::clear() { *this = ConnectorElementPipingParams(); }

void ConnectorElementHvacParams::clear() { *this = ConnectorElementHvacParams(); }

void ElectricalDemandFactorValue::clear() { *this = ElectricalDemandFactorValue(); }

// Field by field rather than by assignment: values.clear() empties the list but keeps its capacity
// for the next fill.
void ElectricalDemandFactorDefinition::clear() {
  name.clear();
  values.clear();
  XC_AL = 0.0;
  XC_R = 0;
  XC_IAL = false;
}

void ParamElem::clear() {
  name.clear();
  parameter.clear();
  XC_I = 0;
  XC_E = 0;
}

void ParamElemElectricalLoadClassification::clear() {
  // The base clears the shared name, parameter and flags first; only the two fields of this type
  // are reset here.
  ParamElem::clear();
  T = 0;
  XC_T = false;
}

void ElectricalLoadClassification::clear() {
  // A braced list of pointers lets one loop clear all eight texts; a text field added to the class
  // is left untouched unless it is added here.
  for (std::string* text :
       {&XC_AEL, &XC_LSDFL, &XC_N, &XC_PCCL, &XC_PCL, &XC_PECL, &XC_PEL, &XC_A}) {
    text->clear();
  }
  for (ParamElemElectricalLoadClassification* element :
       {&XC_ASLPE, &XC_DFP, &XC_ECP, &XC_ELP, &XC_TCP, &XC_TLP}) {
    element->clear();
  }
  XC_DF.clear();
  XC_SLC = 0;
  XC_M = false;
}

void ConnectorElementElectricalParams::clear() {
  // The load classification is not a parameter of its own and keeps its
  // values.
  X_V.reset();
  X_AL.reset();
  X_AL1.reset();
  X_AL2.reset();
  X_AL3.reset();
  X_PFA.reset();
  X_NP.reset();
  X_PFS.reset();
  X_U.reset();
  X_SCM.reset();
  X_B.reset();
}

void ConnectorElementCableTrayConduitParams::clear() {
  *this = ConnectorElementCableTrayConduitParams();
}

void ConnectorElementParams::reset() {
  domain = DomainNone;
  systemType = SystemTypes::Undefined;
  CH = 0.0;
  // Item 0 and port -1 are the same values disconnectAll writes, so a reset element counts as not
  // connected.
  connectedItem = 0;
  connectedPort = -1;
  name.reset();
  piping.clear();
  hvac.clear();
  electrical.clear();
  cableTray.clear();
}

}  // namespace MEP
}  // namespace TypesDll
