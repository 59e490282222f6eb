/*
 * Checks MinMaxValue clamping in memory, then MinMaxValueReg through the registry. Each check
 * pairs an outcome with its label, and the vector of checks is returned.
 */
#include "Types/Base/internal/VariablesSelfTest.h"

#include "Types/Base/Registry.h"
#include "Types/Base/Variables.h"

namespace TypesDll {
namespace Variables {
namespace SelfTest {

std::vector<Check> MinMaxValue() {
  std::vector<Check> checks;

  Variables::MinMaxValue<int> t1(50, 1, 100);
  checks.push_back({t1.get() == 50, "t1 == 50"});
  t1.set(101);
  checks.push_back({t1.get() == 100, "t1 == 100"});
  t1.set(0);
  checks.push_back({t1.get() == 1, "t1 == 1"});

  const char* const kName = "TypesDll_Variables/t2";
  // Deleting any stored number first makes t2's first get find none and give the default 50.
  Registry::DeleteValue(platform::HKEY_CURRENT_USER, MinMaxValueReg<int>::KeyName(), kName,
                        Registry::getRegSamModifier());

  MinMaxValueReg<int> t2(kName, 50, 1, 100);
  checks.push_back({t2.get() == 50, "t2 == 50"});
  t2.set(101);
  checks.push_back({t2.get() == 100, "t2 == 100"});
  t2.set(0);
  checks.push_back({t2.get() == 1, "t2 == 1"});

  // A fresh instance's first get reads the 1 that t2's last set stored.
  MinMaxValueReg<int> t3(kName, 50, 1, 100);
  checks.push_back({t3.get() == 1, "t3 == 1"});
  return checks;
}

}  // namespace SelfTest
}  // namespace Variables
}  // namespace TypesDll
