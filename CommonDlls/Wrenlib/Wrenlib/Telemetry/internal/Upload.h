// Internal to Wrenlib: the upload of one crash file, as the undetected-crash
// upload and the tests use it.
#ifndef WRENLIB_TELEMETRY_INTERNAL_UPLOAD_H_
#define WRENLIB_TELEMETRY_INTERNAL_UPLOAD_H_

#include <string>

#include "Wrenlib/Telemetry/Upload.h"

namespace Telemetrics {

// Uploads the crash file `path` as upload_statistics does, the notice
// carrying `npid` as given; `id` receives the upload's identifier once one
// is made.
bool upload_crash_file(const std::string& npid, const std::string& path, std::string& id);

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_INTERNAL_UPLOAD_H_
