// Internal to Wrenlib: the command names under which sign-ins are recorded.
#ifndef WRENLIB_TELEMETRY_INTERNAL_RECORDS_H_
#define WRENLIB_TELEMETRY_INTERNAL_RECORDS_H_

#include <string>

#include "Wrenlib/Telemetry/Records.h"

namespace Telemetrics {

// The command name a sign-in is recorded under: labels of their own for
// AUTOMATIC_SIGN_IN and BROWSER_SIGN_IN, "Sign in" for every other value.
std::string sign_in_label(SignInType type);

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_INTERNAL_RECORDS_H_
