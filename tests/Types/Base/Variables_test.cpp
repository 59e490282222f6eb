// Setting values: the plain and the clamped value, the clamped value kept in
// the "Interface" key below the registry root, and the self-test case.
#include "Types/Base/Variables.h"

#include <algorithm>
#include <boost/test/unit_test.hpp>
#include <string>

#include "Types/Base/Registry.h"
#include "Types/Base/internal/VariablesSelfTest.h"
#include "support/TempRegistry.h"

using TypesDll::Variables::MinMaxValue;
using TypesDll::Variables::MinMaxValueReg;
using TypesDll::Variables::Value;
namespace Registry = TypesDll::Registry;

namespace {

constexpr const char* kRoot = "Software\\Velorin\\VariablesTest\\";
constexpr const char* kKey = "Software\\Velorin\\VariablesTest\\Interface";

// A fresh registry store and the host's registry root for one test.
struct RegistryFixture {
  RegistryFixture() { Registry::setRegistryRoot(kRoot); }
  ~RegistryFixture() { Registry::setRegistryRoot(""); }
  tessaron_test::TempRegistry registry;
};

// Writes a 32-bit number the way another process (or an older version with
// other bounds) would have left it.
void Store(const std::string& name, int value) {
  Registry::WriteValue<int>(kKey, name, value, Registry::getRegSamModifier());
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

BOOST_AUTO_TEST_CASE(ValueGivesDefaultUntilSet) {
  Value<int> value(7);
  BOOST_TEST(value.get() == 7);
  value.set(-3);
  BOOST_TEST(value.get() == -3);
  value.set(7000);  // no bounds
  BOOST_TEST(value.get() == 7000);
}

BOOST_AUTO_TEST_CASE(MinMaxValueClampsEverySet) {
  struct Row {
    int set;
    int expected;
  };
  const Row rows[] = {{-2147483647 - 1, 1}, {0, 1},    {1, 1}, {2, 2}, {99, 99},
                      {100, 100},           {101, 100}};
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("set " << row.set) {
      MinMaxValue<int> value(50, 1, 100);
      BOOST_TEST(value.get() == 50);
      value.set(row.set);
      BOOST_TEST(value.get() == row.expected);
    }
  }
  // Through the base class too: set is virtual.
  MinMaxValue<int> clamped(50, 1, 100);
  Value<int>& base = clamped;
  base.set(500);
  BOOST_TEST(base.get() == 100);
}

BOOST_FIXTURE_TEST_SUITE(RegistryBacked, RegistryFixture)

BOOST_AUTO_TEST_CASE(MissingValueGivesDefaultAndWritesNothing) {
  MinMaxValueReg<int> value("width", 50, 1, 100);
  BOOST_TEST(MinMaxValueReg<int>::KeyName() == kKey);
  BOOST_TEST(value.get() == 50);
  // Reading never creates the key.
  platform::HKEY key = nullptr;
  BOOST_TEST(platform::RegOpenKeyExA(platform::HKEY_CURRENT_USER, kKey, 0, platform::KEY_READ,
                                     &key) == platform::ERROR_FILE_NOT_FOUND);
}

BOOST_AUTO_TEST_CASE(SetWritesClampedDwordThatSurvivesAnInstance) {
  {
    MinMaxValueReg<int> value("width", 50, 1, 100);
    value.set(250);
    BOOST_TEST(value.get() == 100);
  }
  // Stored in the key the set created, as a 4-byte REG_DWORD.
  tessaron_test::RawValue raw =
      tessaron_test::ReadRaw(platform::HKEY_CURRENT_USER, Wide(kKey), L"width");
  BOOST_TEST(raw.status == platform::ERROR_SUCCESS);
  BOOST_TEST(raw.type == platform::REG_DWORD);
  BOOST_TEST(raw.bytes == std::string("\x64\0\0\0", 4));

  MinMaxValueReg<int> again("width", 50, 1, 100);
  BOOST_TEST(again.get() == 100);
  // Other names are other values.
  MinMaxValueReg<int> other("height", 50, 1, 100);
  BOOST_TEST(other.get() == 50);
}

BOOST_AUTO_TEST_CASE(StoredValueIsReadOnceAndSetNeedsNoRead) {
  Store("width", 30);
  MinMaxValueReg<int> value("width", 50, 1, 100);
  BOOST_TEST(value.get() == 30);
  Store("width", 40);
  BOOST_TEST(value.get() == 30);  // kept from the first read

  // A set before any get wins over what is stored.
  MinMaxValueReg<int> fresh("width", 50, 1, 100);
  fresh.set(60);
  BOOST_TEST(fresh.get() == 60);
  BOOST_TEST(Registry::ReadValue<int>(kKey, "width", 0, Registry::getRegSamModifier()) == 60);
}

// A stored number outside the bounds (edited by hand, or left by a version
// with other bounds) reads as stored; only set clamps.
BOOST_AUTO_TEST_CASE(StoredValueOutsideBoundsReadsAsStored) {
  for (int stored : {-5, 0, 1, 100, 1000}) {
    BOOST_TEST_CONTEXT("stored " << stored) {
      Store("width", stored);
      MinMaxValueReg<int> value("width", 50, 1, 100);
      BOOST_TEST(value.get() == stored);
      value.set(stored);
      BOOST_TEST(value.get() == std::clamp(stored, 1, 100));
    }
  }
}

BOOST_AUTO_TEST_CASE(EmptyRootKeepsValuesInInterfaceBelowTheUser) {
  Registry::setRegistryRoot("");
  MinMaxValueReg<int> value("width", 50, 1, 100);
  value.set(9);
  BOOST_TEST(Registry::ReadValue<int>("Interface", "width", 0, Registry::getRegSamModifier()) == 9);
}

BOOST_AUTO_TEST_CASE(SelfTestCasePasses) {
  // A value left over from an earlier run must not change the outcome.
  Store("TypesDll_Variables/t2", 7);
  const auto checks = TypesDll::Variables::SelfTest::MinMaxValue();
  BOOST_TEST(checks.size() == 7u);
  for (const auto& check : checks) BOOST_TEST(check.passed, check.message);
  BOOST_TEST(Registry::ReadValue<int>(kKey, "TypesDll_Variables/t2", 0,
                                      Registry::getRegSamModifier()) == 1);
}

BOOST_AUTO_TEST_SUITE_END()
