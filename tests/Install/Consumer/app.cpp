// Calls one function of each installed library and checks the results.
#include <cstdio>
#include <string>

#include "Types/Base/StringHelpers.h"
#include "Wrenlib/API/Failures.h"

int main() {
  const std::string trimmed = TypesDll::String::trim("  installed  ");
  const std::string code = API::Failures::getCode(API::Failure(10002));
  std::printf("%s|%s\n", trimmed.c_str(), code.c_str());
  return trimmed == "installed" && code == "W10002: Building not found" ? 0 : 1;
}
