// The crash switch: whether the host's crash functions are enabled. They
// are while "ForceCrashEnabled" is set, and otherwise until local midnight
// of 1 January of the product year 2026 plus "CrashPeriod" years.
//
// Settings: HKEY_CURRENT_USER, key registry root + "Interface"
// (TypesDll::Registry::makeSubKeyVersionSpecific), 64-bit view.
// "ForceCrashEnabled" (REG_QWORD as written, REG_DWORD read too; default 0)
// and "CrashPeriod" (REG_DWORD or REG_QWORD; default 2). A value of 8 bytes
// reads as 64 bits, a shorter one as a signed 32-bit number; a missing or
// longer value gives the default. Registry failures are silent; a read that
// gets no answer (a busy store, no descriptor free, an I/O error) never
// enables them: "ForceCrashEnabled" then forces nothing and the period
// counts as over, for that call.
//
// Threads: any thread may call; every call opens and closes its own key.
#ifndef WRENLIB_NET_CRASHSWITCH_H_
#define WRENLIB_NET_CRASHSWITCH_H_

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace CRM {

// True while crashes are enabled. A period that puts the year outside 1970
// to 3000, the years the C run-time's mktime covers on the original
// platform, gives false.
WRENLIB_API bool isCrashEnabled();
// Writes "ForceCrashEnabled" as REG_QWORD 1 or 0, creating the key when it
// is missing; a failed write leaves the old value.
WRENLIB_API void setForceCrashEnabled(bool enabled);

}  // namespace CRM
}  // namespace Wrenlib

#endif  // WRENLIB_NET_CRASHSWITCH_H_
