// Wrenlib::Net::ServiceDiscovery: the base URLs of the maker's web
// services, found once per process through DNS service records (PTR, then
// SRV and TXT of the instance it names) for two record names in turn, and
// kept for every later request.
//
// Where nothing is found, the copy that the last successful discovery left
// in the registry ("Domains" of "Environment Params", the current user's,
// else the machine's) stands in, and last the built-in fallback URL, so a
// finished discovery always holds at least one URL. Failures are collected
// in an error text and recorded in the diagnostic message store.
//
// Threads: getServiceURL serialises its callers; the discovery runs on a
// thread of its own, which is joined by a caller that waits, by the next
// caller, or at the latest when the library unloads (the resolver's
// time-outs bound that wait). getServiceError may be called at any time,
// also while the discovery appends to the text.
#ifndef WRENLIB_NET_SERVICEDISCOVERY_H_
#define WRENLIB_NET_SERVICEDISCOVERY_H_

#include <string>

#include "Wrenlib/Net/Url.h"
#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Net {
namespace ServiceDiscovery {

// The discovered list (cursor 0). The first call starts the discovery, with
// the test names when `test` is set; with `wait` it returns the list once
// the discovery has finished, without it an empty list at once. A call
// while a discovery runs waits for it; later calls return the kept list
// whatever they pass. Throws std::system_error when the thread cannot be
// started (nothing is left running; the next call tries again). A
// discovery that runs out of memory, anywhere on its thread, is not done:
// it keeps no URL and no message of its own, the call that waits for it
// raises std::bad_alloc, and the next call discovers again. It writes no
// "Domains" from a list that running out of memory cut short; a list
// whose labels all ran, written before the failure, stays written.
// Nor is a discovery done for which a setting it reads gets no answer (a
// busy store, no descriptor free): the settings of the domain, the DNS
// server, the default schemes and paths and the fallback URL, the
// "DMXRecord_URL" values, read before the thread starts, and the "Domains"
// copies, read when nothing was found. It keeps no URL and no message of
// its own, writes and records nothing, the call that starts it (or waits
// for it) gets an empty list, and the next call discovers again.
WRENLIB_API URLs getServiceURL(bool wait, bool test);

// A copy of the error text: the messages of every failure so far ("" while
// nothing failed).
WRENLIB_API std::string getServiceError();

}  // namespace ServiceDiscovery
}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_SERVICEDISCOVERY_H_
