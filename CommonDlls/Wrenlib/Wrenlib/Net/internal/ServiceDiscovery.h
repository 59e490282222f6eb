// Internal to Wrenlib: the discovery as the service URLs use it, and the
// seams tests use to start service discovery afresh or give it a finished
// list.
#ifndef WRENLIB_NET_INTERNAL_SERVICEDISCOVERY_H_
#define WRENLIB_NET_INTERNAL_SERVICEDISCOVERY_H_

#include "Wrenlib/Net/ServiceDiscovery.h"

namespace Wrenlib {
namespace Net {
namespace ServiceDiscovery {

namespace detail {
// The list UrlSwitch::get builds on: getServiceURL(true, test), where
// `test` is the switch "getServiceURL_testOn" (HKEY_CURRENT_USER,
// TypesDll::Registry::makeSubKeyVersionSpecific("Debug"), 64-bit view;
// missing: false). The switch is read only by a call that starts the
// discovery, with its other settings, so a kept list is given whatever the
// store says of it; a call that gets no answer for its settings raises
// TypesDll::internal::NoAnswer (where getServiceURL gives an empty list).
URLs getSwitchedServiceURL();

// Makes the discovery of getSwitchedServiceURL unless it is made, waiting
// for it: for a caller that keeps what it does with the URLs built on it.
// Raises TypesDll::internal::NoAnswer when it gets no answer for its
// settings (nothing is kept); running out of memory goes on to the
// caller's guard (OrOnException.h); every other failure (its thread cannot
// be started) ends here, and leaves UrlSwitch::get to give no URL.
void MakeSwitchedDiscovery();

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
