/*
 * Checks that DeveloperString takes text only while the process-wide developer flag is on. Outside
 * developer mode, construction, += and assignment all leave it empty, and text taken earlier
 * survives after the flag goes off. The DeveloperMode guard saves the flag in its constructor and
 * restores it in its destructor, so each case leaves the setting as it found it.
 */
#include "Types/Base/DeveloperString.h"

#include <boost/test/unit_test.hpp>
#include <string>

#include "Types/Base/ProcessSettings.h"

using TypesDll::String::DeveloperString;

namespace {

// Sets the developer flag for one test and restores it afterwards.
struct DeveloperMode {
  explicit DeveloperMode(bool on) : was_(TypesDll::isDeveloperProgram()) {
    TypesDll::setDeveloperProgram(on);
  }
  ~DeveloperMode() { TypesDll::setDeveloperProgram(was_); }
  bool was_;
};

}  // namespace

BOOST_AUTO_TEST_SUITE(DeveloperStringSuite)

BOOST_AUTO_TEST_CASE(OutsideDeveloperModeStaysAsItWas) {
  DeveloperMode mode(false);
  DeveloperString text("debug info");
  BOOST_TEST(text.empty());
  text += "more";
  BOOST_TEST(text.empty());
  text = std::string("assigned");
  BOOST_TEST(text.str() == "");
}

BOOST_AUTO_TEST_CASE(InDeveloperModeTakesText) {
  DeveloperString kept;
  {
    DeveloperMode mode(true);
    DeveloperString text("a");
    text += "b";
    BOOST_TEST(text.str() == "ab");
    text = std::string("c");
    BOOST_TEST(text.str() == "c");
    kept = text;
    DeveloperString& same = kept;
    // Self-assignment through a reference must keep "c" rather than clear it.
    kept = same;
    BOOST_TEST(kept.str() == "c");
  }
  // Leaving developer mode keeps what is there but takes nothing new.
  kept = std::string("other");
  kept += "x";
  BOOST_TEST(std::string(kept) == "c");
}

BOOST_AUTO_TEST_SUITE_END()
