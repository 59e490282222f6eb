// Upload of the embedded test harness's log to the file-transfer server,
// and the notice that tells the web service about it.
//
// Threads: runs on the caller's thread, which must have initialised COM
// (the uploader is a COM object); blocks while getFileProtocol runs the
// file-protocol form the first time in the process.
#ifndef WRENLIB_NET_TESTLOGUPLOAD_H_
#define WRENLIB_NET_TESTLOGUPLOAD_H_

#include "Wrenlib/WrenlibExport.h"

namespace TypesDll {
namespace Test {

// Copies the harness's "log.xml" to the temporary folder under a new
// compact GUID + ".xml" (the copy is deleted again on every path), uploads
// the copy to the server's "/test_logs" and, when the uploader reported
// anything but 0, downloads the notice (function 36, "id" = the GUID text,
// "result" = the last test result) through the host's download callback.
// True only when the uploader reported full success (1). False without the
// host's download callback, when the copy fails or when the upload gives 0,
// and for any other failure (memory running out, no result folder): never
// throws. A failed notice does not change the result.
WRENLIB_API bool upload_log_file();

}  // namespace Test
}  // namespace TypesDll

#endif  // WRENLIB_NET_TESTLOGUPLOAD_H_
