// TypesDll::MEP::ConnectorFilter: which connectors the host may offer the
// user for a connection, by the same rules as System::isConnectable. Each
// field at its "any" value imposes nothing.
//
// A plain value: any thread may use its own values.
#ifndef TYPES_MEP_CONNECTORFILTER_H_
#define TYPES_MEP_CONNECTORFILTER_H_

#include "Types/MEP/ConnectorElement.h"
#include "Types/MEP/SystemTypes.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace MEP {

class TYPES_API ConnectorFilter {
 public:
  // Whether `element` passes: its connection state when tested, a domain
  // the domain rule accepts (so conduit and electrical pass each other), a
  // system type the type rule accepts (Fitting and Global included) and an
  // equal profile. Records no errors.
  bool operator==(const ConnectorElement& element) const;

  Domain domain = DomainNone;                             // any: -1
  SystemTypes::Type systemType = SystemTypes::Undefined;  // any: 0
  ProfileType profile = ProfileType(-1);                  // any: -1
  bool testConnection = false;                            // compare the state
  bool connected = false;                                 // the state required
};

}  // namespace MEP
}  // namespace TypesDll

#endif  // TYPES_MEP_CONNECTORFILTER_H_
