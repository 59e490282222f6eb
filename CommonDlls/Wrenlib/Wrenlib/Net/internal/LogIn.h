// Internal to Wrenlib: puts the log-in state back as at load, for tests.
#ifndef WRENLIB_NET_INTERNAL_LOGIN_H_
#define WRENLIB_NET_INTERNAL_LOGIN_H_

#include "Wrenlib/Net/LogIn.h"

namespace Wrenlib {
namespace CRM {
namespace LogIn {

namespace detail {
// Empties the state and the callbacks, as at load. For tests.
void ResetForTesting();
}  // namespace detail

}  // namespace LogIn
}  // namespace CRM
}  // namespace Wrenlib

#endif  // WRENLIB_NET_INTERNAL_LOGIN_H_
