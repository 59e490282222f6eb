// Types loaded alone, as a host loads it, with Wrenlib loaded and unloaded
// again at run time: nothing that Types holds may lead into Wrenlib after
// Wrenlib is gone.
#include <dlfcn.h>

#include <boost/test/unit_test.hpp>
#include <exception>

#include "Types/Elements/ITMLElement.h"
#include "Types/Elements/LightingPlan.h"
#include "Types/MEP/FamilyCategory.h"

using TypesDll::LightingPlan::ConnectorElement;
using TypesDll::MEP::FamilyCategory;

namespace {

// Frees a connector through its virtual destructor. The class's type
// information lives in Wrenlib, which this program does not link, so the
// sanitizers' dynamic type check is left out here.
TYPES_NO_VPTR_CHECK void Free(ConnectorElement* element) { delete element; }

}  // namespace

BOOST_AUTO_TEST_SUITE(LoadedWrenlibUnloadTest)

BOOST_AUTO_TEST_CASE(NothingLeadsIntoWrenlibAfterItUnloads) {
  // Without Wrenlib there is no factory: creation throws.
  BOOST_TEST(ConnectorElement::_fnCreateConnectorElement == nullptr);
  BOOST_CHECK_THROW(ConnectorElement::create(), std::exception);

  void* wrenlib = dlopen(WRENLIB_PATH, RTLD_NOW | RTLD_LOCAL);
  BOOST_TEST_REQUIRE(wrenlib != nullptr, dlerror());
  // Loading bound its factory, and the categories are there.
  BOOST_TEST(ConnectorElement::_fnCreateConnectorElement != nullptr);
  ConnectorElement* const made = ConnectorElement::create();
  BOOST_TEST(made != nullptr);
  Free(made);
  BOOST_TEST(FamilyCategory::find(-2008132) != nullptr);

  BOOST_TEST_REQUIRE(dlclose(wrenlib) == 0);
  // Really gone: a load that may not load finds nothing.
  void* again = dlopen(WRENLIB_PATH, RTLD_NOW | RTLD_NOLOAD);
  BOOST_TEST(again == nullptr);
  if (again != nullptr) dlclose(again);

  const FamilyCategory::FamilyCategoryData* conduits = FamilyCategory::find(-2008132);
  BOOST_TEST_REQUIRE(conduits != nullptr);
  BOOST_TEST(conduits->name == "Conduits");
  BOOST_TEST((conduits->group == L"MEP_CONTENT"));
  BOOST_TEST(FamilyCategory::getOSTlist().size() == 39u);

  BOOST_TEST(ConnectorElement::_fnCreateConnectorElement == nullptr);
  BOOST_CHECK_THROW(ConnectorElement::create(), std::exception);
}

BOOST_AUTO_TEST_SUITE_END()
