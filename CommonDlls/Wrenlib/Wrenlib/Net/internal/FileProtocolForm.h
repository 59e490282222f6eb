// Internal to Wrenlib: puts the file-protocol form back as at load, for
// tests.
#ifndef WRENLIB_NET_INTERNAL_FILEPROTOCOLFORM_H_
#define WRENLIB_NET_INTERNAL_FILEPROTOCOLFORM_H_

#include "Wrenlib/Net/FileProtocolForm.h"

namespace Wrenlib {
namespace Net {
namespace ServiceDiscovery {

namespace detail {
// Forgets the kept answer, as at load. For tests.
void ResetFileProtocolForTesting();
}  // namespace detail

}  // namespace ServiceDiscovery
}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_INTERNAL_FILEPROTOCOLFORM_H_
