// SHA-1 digests (FIPS 180-4) of byte texts in two text forms, computed by
// the system's crypto library. Pure functions; any thread may call. They
// throw std::runtime_error only when that library cannot give SHA-1 for the
// call (a look-up of the algorithm that failed is made again by the next
// call), and std::bad_alloc when memory runs out. Not for new security
// uses: SHA-1 serves the web-form cipher's key and stored checksums, which peers and files fix.
#ifndef WRENLIB_CRYPT_SHA1_H_
#define WRENLIB_CRYPT_SHA1_H_

#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Crypt {
namespace Sha1 {

// The digest as 40 lower-case hexadecimal digits ("abc" gives
// "a9993e364706816aba3e25717850c26c9cd0d89d"). Empty input gives "", not
// the digest of no bytes.
WRENLIB_API std::string get(const std::string& bytes);

// The digest's 20 bytes read as five little-endian 32-bit numbers, each
// printed in lower-case hexadecimal without leading zeros, run together
// ("abc" gives "363e99a96a81064771253eba6cc250789dd8d09c"). Empty input
// gives "".
WRENLIB_API std::string getTessaronFormat(const std::string& bytes);

}  // namespace Sha1
}  // namespace Crypt
}  // namespace Wrenlib

#endif  // WRENLIB_CRYPT_SHA1_H_
