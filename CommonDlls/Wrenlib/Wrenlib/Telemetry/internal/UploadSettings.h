// Internal to Wrenlib: puts the upload settings back as at load, for tests.
#ifndef WRENLIB_TELEMETRY_INTERNAL_UPLOADSETTINGS_H_
#define WRENLIB_TELEMETRY_INTERNAL_UPLOADSETTINGS_H_

#include "Wrenlib/Telemetry/UploadSettings.h"

namespace Telemetrics {

namespace internal {

// Forgets every kept setting and turns the crash-upload switch on, as at
// load (for tests).
void reset_upload_settings();

}  // namespace internal

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_INTERNAL_UPLOADSETTINGS_H_
