// Self-test checks of the weak-pointer decoding guards, for the self-test
// suite "TypesDll_Pointer" (case "Int64Cast"). The function runs its checks
// and returns every condition with the message the harness reports when it
// is false; the harness registers and reports them.
#ifndef TYPES_BASE_INTERNAL_POINTERSELFTEST_H_
#define TYPES_BASE_INTERNAL_POINTERSELFTEST_H_

#include <vector>

#include "Types/Base/internal/StringSelfTest.h"

namespace TypesDll {
namespace Pointer {
namespace Test {

// The test object: one integer, 222, owned by a shared pointer.
struct Foo {
  int value = 222;
};

using Check = String::SelfTest::Check;

// Four checks: an empty weak pointer fails to decode in a guarded scope, a
// live one decodes, a decode outside any scope throws try_guard_violation
// (recorded as passed either way), and a released object fails to decode.
std::vector<Check> Int64Cast();

}  // namespace Test
}  // namespace Pointer
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_POINTERSELFTEST_H_
