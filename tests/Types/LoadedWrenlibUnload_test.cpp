// Types loaded alone, as a host loads it, with Wrenlib loaded and unloaded
// again at run time: nothing that Types holds may lead into Wrenlib after
// Wrenlib is gone.
#include <dlfcn.h>

#include <boost/test/unit_test.hpp>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "Types/Base/Test.h"
#include "Types/Elements/ITMLElement.h"
#include "Types/Elements/LightingPlan.h"
#include "Types/MEP/FamilyCategory.h"
#include "Types/Platform/PathMapper.h"

using TypesDll::LightingPlan::ConnectorElement;
using TypesDll::MEP::FamilyCategory;

namespace {

// Frees a connector through its virtual destructor. The class's type
// information lives in Wrenlib, which this program does not link, so the
// sanitizers' dynamic type check is left out here.
TYPES_NO_VPTR_CHECK void Free(ConnectorElement* element) { delete element; }

// Leaves a recorded command-API result of today in the self-test result
// folder, so that Wrenlib registers a suite with a case (whose body is
// Wrenlib's code) when it loads. Wrenlib loads within minutes of now: the
// file is in the folder of each date it may take.
void RecordApiResult() {
  const std::string results = platform::ToNativePath(TypesDll::Test::settings::result_path());
  for (const std::time_t when : {std::time(nullptr), std::time(nullptr) + 600}) {
    std::tm local{};
    char date[32] = {};
    BOOST_TEST_REQUIRE(localtime_r(&when, &local) != nullptr);
    BOOST_TEST_REQUIRE(std::strftime(date, sizeof date, "%Y.%m.%d", &local) != 0u);
    const std::filesystem::path folder = std::filesystem::path(results) / "api_test" / date;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Recorded.json") << R"([{"testName": "Recorded", "success": true}])";
  }
}

// Loads Wrenlib and requires that it loaded.
void* LoadWrenlib() {
  void* wrenlib = dlopen(WRENLIB_PATH, RTLD_NOW | RTLD_LOCAL);
  BOOST_TEST_REQUIRE(wrenlib != nullptr, dlerror());
  return wrenlib;
}

// Unloads Wrenlib and requires that it is really gone: a load that may not
// load finds nothing.
void UnloadWrenlib(void* wrenlib) {
  BOOST_TEST_REQUIRE(dlclose(wrenlib) == 0);
  void* again = dlopen(WRENLIB_PATH, RTLD_NOW | RTLD_NOLOAD);
  BOOST_TEST(again == nullptr);
  if (again != nullptr) dlclose(again);
}

}  // namespace

BOOST_AUTO_TEST_SUITE(LoadedWrenlibUnloadTest)

BOOST_AUTO_TEST_CASE(NothingLeadsIntoWrenlibAfterItUnloads) {
  // Without Wrenlib there is no factory: creation throws.
  BOOST_TEST(ConnectorElement::_fnCreateConnectorElement == nullptr);
  BOOST_CHECK_THROW(ConnectorElement::create(), std::exception);

  void* wrenlib = LoadWrenlib();
  // Loading bound its factory, and the categories are there.
  BOOST_TEST(ConnectorElement::_fnCreateConnectorElement != nullptr);
  ConnectorElement* const made = ConnectorElement::create();
  BOOST_TEST(made != nullptr);
  Free(made);
  BOOST_TEST(FamilyCategory::find(-2008132) != nullptr);

  UnloadWrenlib(wrenlib);

  const FamilyCategory::FamilyCategoryData* conduits = FamilyCategory::find(-2008132);
  BOOST_TEST_REQUIRE(conduits != nullptr);
  BOOST_TEST(conduits->name == "Conduits");
  BOOST_TEST((conduits->group == L"MEP_CONTENT"));
  BOOST_TEST(FamilyCategory::getOSTlist().size() == 39u);

  BOOST_TEST(ConnectorElement::_fnCreateConnectorElement == nullptr);
  BOOST_CHECK_THROW(ConnectorElement::create(), std::exception);
}

// The self-test suites that Wrenlib registers into Types' harness at load
// ("APITests", "IPCSuite" in it and a suite per recorded file, with cases
// whose bodies are Wrenlib's code) are gone once Wrenlib unloads. Types
// destroys its registrations when this program ends, which would call into
// the unloaded library if any were left.
BOOST_AUTO_TEST_CASE(NoSelfTestOfWrenlibRemainsAfterItUnloads) {
  namespace T = TypesDll::Test;
  RecordApiResult();

  // Loaded, the suites are there: the three suites and the one case go
  // when taken away (while Wrenlib's code is still there to free them).
  void* wrenlib = LoadWrenlib();
  BOOST_TEST(T::RemoveTestSuite("APITests") == 4u);
  BOOST_TEST(T::RemoveTestSuite("APITests") == 0u);
  UnloadWrenlib(wrenlib);

  // Loaded again, it registers again; unloaded, it has taken all away.
  wrenlib = LoadWrenlib();
  UnloadWrenlib(wrenlib);
  for (const char* suite : {"APITests", "IPCSuite", "Recorded.json"}) {
    BOOST_TEST(T::RemoveTestSuite(suite) == 0u, suite);
  }
}

BOOST_AUTO_TEST_SUITE_END()
