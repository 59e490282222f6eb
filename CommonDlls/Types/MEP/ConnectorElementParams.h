// The engineering parameters of building-services connectors: one record per
// trade (piping, HVAC, electrical, cable tray and conduit), the electrical
// load classification with its parameter elements and demand factors, and
// ConnectorElementParams, the part of every connector element that holds its
// domain, system type and trade records.
//
// Most fields are optional values: an empty optional means the parameter is
// not given and is not stored. Fields of the trade records are named by the
// key under which the element stream stores them.
//
// The stream forms (toStream, fromStream) are defined with the stream code in
// Wrenlib; each fromStream starts with the record's clear.
//
// Plain values without locks: one thread at a time per object.
#ifndef TYPES_MEP_CONNECTORELEMENTPARAMS_H_
#define TYPES_MEP_CONNECTORELEMENTPARAMS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Types/Elements/Parameters.h"
#include "Types/Elements/StreamForward.h"
#include "Types/MEP/SystemTypes.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace MEP {

struct TYPES_API ConnectorElementPipingParams {
  std::optional<double> X_D, X_ID, X_L, X_AD, X_FF, X_PF, X_PD, X_DL, X_A, X_FU, X_EL;
  std::optional<int32_t> X_FC, X_FD, X_FL, X_J, X_G, X_CR;
  std::optional<bool> X_U, X_AC;
  std::optional<double> FL, X_SP;

  // Empties every optional.
  void clear();

  Wrenlib::TML::Stream toStream() const;
  bool fromStream(const Wrenlib::TML::Stream& stream);
};

struct TYPES_API ConnectorElementHvacParams {
  // "SC", "PT", "CH" and "X_D" are the record's own values, not the
  // connector's system type, profile or "CH".
  std::optional<double> X_PF, X_FF, X_PD, X_LC, X_A, X_CW, CH, X_D;
  std::optional<int32_t> SC, PT, X_FC, X_FD, X_LM, X_CR;
  std::optional<bool> X_U;

  // Empties every optional.
  void clear();

  Wrenlib::TML::Stream toStream() const;
  bool fromStream(const Wrenlib::TML::Stream& stream);
};

struct TYPES_API ElectricalDemandFactorValue {
  double XC_F = 0.0;
  double XC_MA = 0.0;
  double XC_MI = 0.0;

  // All three numbers 0.
  void clear();

  Wrenlib::TML::Stream toStream() const;
  bool fromStream(const Wrenlib::TML::Stream& stream);
};

struct TYPES_API ElectricalDemandFactorDefinition {
  std::string name;                                 // "n"
  std::vector<ElectricalDemandFactorValue> values;  // "XC_V", in list order
  double XC_AL = 0.0;
  int32_t XC_R = 0;
  bool XC_IAL = false;

  // Name empty, no values, the three numbers 0.
  void clear();

  Wrenlib::TML::Stream toStream() const;
  bool fromStream(const Wrenlib::TML::Stream& stream);
};

struct TYPES_API ParamElem {
  std::string name;
  Parameters::Entity parameter;
  uint8_t XC_I = 0;
  uint8_t XC_E = 0;

  // Name empty, the parameter cleared, both flags false.
  void clear();
};

struct TYPES_API ParamElemElectricalLoadClassification : ParamElem {
  // `name` is stored as "d", `parameter` as "XC_P".
  int32_t T = 0;
  bool XC_T = false;

  // As ParamElem::clear, and T and XC_T 0.
  void clear();

  Wrenlib::TML::Stream toStream() const;
  bool fromStream(const Wrenlib::TML::Stream& stream);
};

struct TYPES_API ElectricalLoadClassification {
  std::string XC_AEL, XC_LSDFL, XC_N, XC_PCCL, XC_PCL, XC_PECL, XC_PEL;
  ParamElemElectricalLoadClassification XC_ASLPE;
  ElectricalDemandFactorDefinition XC_DF;
  ParamElemElectricalLoadClassification XC_DFP, XC_ECP, XC_ELP;
  int32_t XC_SLC = 0;
  ParamElemElectricalLoadClassification XC_TCP, XC_TLP;
  bool XC_M = false;
  std::string XC_A;

  // Every text empty, every parameter element and the demand factor
  // definition cleared, XC_SLC 0 and XC_M false.
  void clear();

  Wrenlib::TML::Stream toStream() const;
  bool fromStream(const Wrenlib::TML::Stream& stream);
};

struct TYPES_API ConnectorElementElectricalParams {
  std::optional<double> X_V, X_AL, X_AL1, X_AL2, X_AL3, X_PFA;
  std::optional<int32_t> X_NP, X_PFS;
  std::optional<bool> X_U, X_SCM;
  std::optional<int32_t> X_B;
  ElectricalLoadClassification X_CL;

  // Empties every optional; the load classification keeps its values.
  void clear();

  Wrenlib::TML::Stream toStream() const;
  bool fromStream(const Wrenlib::TML::Stream& stream);
};

struct TYPES_API ConnectorElementCableTrayConduitParams {
  std::optional<double> X_A;
  std::optional<int32_t> X_PT;
  std::optional<bool> X_U;

  // Empties every optional.
  void clear();

  Wrenlib::TML::Stream toStream() const;
  bool fromStream(const Wrenlib::TML::Stream& stream);
};

// The parameter part of a connector element. Only the record of the
// connector's domain is stored with it: piping for domain 2, HVAC for 1,
// electrical for 0, cable tray for 3 and conduit for 5.
class TYPES_API ConnectorElementParams {
 public:
  // Domain -1, system type 0, CH 0, not connected (item 0, port -1), no
  // name, the piping, HVAC, electrical and cable-tray records cleared. The
  // conduit record is left as it is.
  void reset();

  Domain domain = DomainNone;                             // "T"
  SystemTypes::Type systemType = SystemTypes::Undefined;  // "SC"
  double CH = 0.0;
  // The host item the connector is joined to, above 0 while connected, and
  // the number of the connector it is joined to (-1 for none). Run-time
  // state, never stored.
  int32_t connectedItem = 0;
  int32_t connectedPort = -1;
  std::optional<std::wstring> name;                  // "d"
  ConnectorElementPipingParams piping;               // "P_PP"
  ConnectorElementHvacParams hvac;                   // "P_HP"
  ConnectorElementElectricalParams electrical;       // "P_EP"
  ConnectorElementCableTrayConduitParams cableTray;  // "P_CP"
  ConnectorElementCableTrayConduitParams conduit;    // "P_CO"
};

}  // namespace MEP
}  // namespace TypesDll

#endif  // TYPES_MEP_CONNECTORELEMENTPARAMS_H_
