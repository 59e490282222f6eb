// Wrenlib loaded as the host loads it: at load it binds its lighting-plan
// connector factory into Types, so connectors that Types makes are
// Wrenlib's class.
#include <boost/test/unit_test.hpp>
#include <memory>
#include <typeinfo>

#include "Types/Elements/LightingPlan.h"
#include "Wrenlib/Stream/Stream.h"

using TypesDll::LightingPlan::ConnectorElement;
using TypesDll::LightingPlan::ConnectorElementList;

BOOST_AUTO_TEST_SUITE(LoadedFactoryBindingTest)

BOOST_AUTO_TEST_CASE(TypesMakesConnectorsThroughWrenlib) {
  BOOST_TEST(ConnectorElement::_fnCreateConnectorElement == &ConnectorElement::newInstance);
  const std::unique_ptr<ConnectorElement> made(ConnectorElement::create());
  BOOST_REQUIRE(made != nullptr);
  BOOST_TEST((typeid(*made) == typeid(ConnectorElement)));
  BOOST_TEST(made->getGUID().empty());
  BOOST_TEST(made->number == -1);

  // A list in Types adds through the hook and numbers from 0.
  ConnectorElementList list;
  const auto added = list.add();
  BOOST_TEST(added->number == 0);
  BOOST_TEST(!added->getGUID().empty());
}

BOOST_AUTO_TEST_SUITE_END()
