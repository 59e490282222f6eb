// Self-test checks of the host texts, for the self-test suite
// "TypesDll_String" (cases "HelloWorld" and "ResourceLoader"). Each function
// runs its checks and returns every condition with the message the harness
// reports when the condition is false; the harness registers and reports
// them. They call the host's text hooks on the calling thread.
#ifndef TYPES_BASE_INTERNAL_STRINGSELFTEST_H_
#define TYPES_BASE_INTERNAL_STRINGSELFTEST_H_

#include <string>
#include <vector>

namespace TypesDll {
namespace String {
namespace SelfTest {

struct Check {
  bool passed;
  std::string message;  // reported when `passed` is false
};

// One check that always holds, with the message "HelloWorld is working".
std::vector<Check> HelloWorld();

// Asks dialog text 12579 with the flags 0, 0x08, 0x10, 0x20 and 0x80 and
// checks that the text arrives and carries each decoration. Without the
// host's hook the text is empty, and the checks on its first or last
// character fail.
std::vector<Check> ResourceLoader();

}  // namespace SelfTest
}  // namespace String
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_STRINGSELFTEST_H_
