// Self-test checks of the setting values, for the self-test suite
// "TypesDll_Variables" (case "MinMaxValue"). The function runs its checks
// and returns every condition with the message the harness reports when it
// is false; the harness registers and reports them.
#ifndef TYPES_BASE_INTERNAL_VARIABLESSELFTEST_H_
#define TYPES_BASE_INTERNAL_VARIABLESSELFTEST_H_

#include <vector>

#include "Types/Base/internal/StringSelfTest.h"

namespace TypesDll {
namespace Variables {
namespace SelfTest {

using Check = String::SelfTest::Check;

// A MinMaxValue<int> (default 50, bounds 1 to 100) before any set and after
// setting 101 and 0; then, after deleting the value "TypesDll_Variables/t2"
// below the "Interface" key of the current registry root, a MinMaxValueReg
// of that name with the same bounds the same way, and a second one of that
// name that reads the last value back. Each message names the expected
// value ("t1 == 50"). Writes that value in the current user's registry.
std::vector<Check> MinMaxValue();

}  // namespace SelfTest
}  // namespace Variables
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_VARIABLESSELFTEST_H_
