// Puts a program on the firewall's list of authorised applications.
//
// Threads: initialises COM on the calling thread for the length of the call
// (and uninitialises it only when that initialisation succeeded).
#ifndef WRENLIB_NET_FIREWALL_H_
#define WRENLIB_NET_FIREWALL_H_

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Net {

// True when the program `imagePath` is on the list and enabled, already or
// after this call, which adds it under `name` when it is missing or
// disabled. False for a null or empty text (COM untouched) and for every
// failure of the firewall objects, memory running out included; nothing is
// logged, shown or thrown.
WRENLIB_API bool addToFirewallCollectionList(const wchar_t* imagePath, const wchar_t* name);

}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_FIREWALL_H_
