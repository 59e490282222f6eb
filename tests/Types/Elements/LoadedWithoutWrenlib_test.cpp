// Types loaded alone, as by a process that does not load Wrenlib: the
// lighting-plan connector factory stays unbound, and everything of the
// building-services vocabulary that Types holds works on its own.
#include <boost/test/unit_test.hpp>
#include <exception>

#include "Types/Elements/LightingPlan.h"
#include "Types/MEP/SystemTypes.h"

using TypesDll::LightingPlan::ConnectorElement;
using TypesDll::LightingPlan::ConnectorElementList;
using TypesDll::MEP::Domain;
using TypesDll::MEP::SystemTypes;

BOOST_AUTO_TEST_SUITE(LoadedWithoutWrenlibTest)

BOOST_AUTO_TEST_CASE(LightingPlanConnectorsCannotBeMade) {
  BOOST_TEST(ConnectorElement::_fnCreateConnectorElement == nullptr);
  BOOST_CHECK_THROW(ConnectorElement::create(), std::exception);
  ConnectorElementList list;
  BOOST_CHECK_THROW(list.add(), std::exception);
  BOOST_TEST(list.findConnectorBy(0) == nullptr);
}

BOOST_AUTO_TEST_CASE(SystemTypesWorkAlone) {
  BOOST_TEST(SystemTypes::GetAllowedDomains_Ordered().size() == 5u);
  BOOST_TEST(SystemTypes::getClassificationAbbreviation(SystemTypes::FireProtectDry) == L"FPD");
  BOOST_TEST(SystemTypes::getDomainName(Domain(0)).empty());
}

BOOST_AUTO_TEST_SUITE_END()
