// Connector elements and lists for the tests of the building-services
// systems: an element made from the fields the rules look at, a list filled
// with such elements under their identifiers, and the printing of
// connector identifiers in failures.
#ifndef TESTS_SUPPORT_CONNECTORFIXTURES_H_
#define TESTS_SUPPORT_CONNECTORFIXTURES_H_

#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

#include "Types/Base/Guid.h"
#include "Types/MEP/ConnectorElement.h"
#include "Types/MEP/ConnectorElementList.h"
#include "Types/MEP/ConnectorID.h"

namespace TypesDll {
namespace MEP {

// Failures print an identifier as model/item:port.
inline std::ostream& boost_test_print_type(std::ostream& out, const ConnectorID& id) {
  return out << id.model << "/" << id.item << ":" << id.port;
}

}  // namespace MEP
}  // namespace TypesDll

namespace tessaron_test {

// The fields of a connector element that the connection rules read.
struct ConnectorFields {
  int number = 0;
  int domain = 2;
  int type = 0;
  int profile = 0;
  int direction = 3;
};

// A connector element with a new identifier and the given fields.
inline std::shared_ptr<TypesDll::MEP::ConnectorElement> MakeConnector(
    const ConnectorFields& fields) {
  using namespace TypesDll::MEP;
  auto element = std::make_shared<ConnectorElement>(TypesDll::VELGUID::generate());
  element->number = fields.number;
  element->domain = Domain(fields.domain);
  element->systemType = SystemTypes::Type(fields.type);
  element->profileType = ProfileType(fields.profile);
  element->direction = Direction(fields.direction);
  return element;
}

// A list holding one new element per row, each under its identifier.
inline std::shared_ptr<TypesDll::MEP::ConnectorElementList> MakeList(
    std::initializer_list<ConnectorFields> rows) {
  auto list = std::make_shared<TypesDll::MEP::ConnectorElementList>();
  for (const ConnectorFields& row : rows) {
    auto element = MakeConnector(row);
    list->elements[element->guid] = element;
  }
  return list;
}

// A chain of the identifiers in order.
inline TypesDll::MEP::ConnectorIDChain MakeChain(
    const std::vector<TypesDll::MEP::ConnectorID>& ids) {
  TypesDll::MEP::ConnectorIDChain chain;
  chain = ids;
  return chain;
}

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_CONNECTORFIXTURES_H_
