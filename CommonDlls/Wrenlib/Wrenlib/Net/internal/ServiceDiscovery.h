// Internal to Wrenlib: the seams tests use to start service discovery
// afresh or give it a finished list.
#ifndef WRENLIB_NET_INTERNAL_SERVICEDISCOVERY_H_
#define WRENLIB_NET_INTERNAL_SERVICEDISCOVERY_H_

#include "Wrenlib/Net/ServiceDiscovery.h"

namespace Wrenlib {
namespace Net {
namespace ServiceDiscovery {

namespace detail {
// Waits for a running discovery and forgets everything, as at load. For
// tests.
void ResetForTesting();
// Makes `urls` the finished discovery's list (waiting for a running one
// first) and empties the error text. For tests of what builds on the list.
void SetServiceURLsForTesting(const URLs& urls);
}  // namespace detail

}  // namespace ServiceDiscovery
}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_INTERNAL_SERVICEDISCOVERY_H_
