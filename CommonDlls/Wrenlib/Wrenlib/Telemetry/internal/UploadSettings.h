// Internal to Wrenlib: the upload settings as the store answers them, for
// the uses that decide for themselves what to do without an answer (the
// schedule of the upload), the writing of set values the store has not
// taken yet, and a reset of the settings for tests.
#ifndef WRENLIB_TELEMETRY_INTERNAL_UPLOADSETTINGS_H_
#define WRENLIB_TELEMETRY_INTERNAL_UPLOADSETTINGS_H_

#include <cstdint>

#include "Wrenlib/Telemetry/UploadSettings.h"

namespace Telemetrics {

namespace internal {

// The interval as get_statistics_interval keeps it, and whether the
// service's switch and then the user's allow the upload (the user's is not
// read when the service's is off). Each raises TypesDll::internal::NoAnswer
// where the store gives no answer for a setting that is not kept yet; it
// keeps nothing then, and the next call reads again.
// statistics_upload_enabled_answered also raises NoAnswer while the user's
// switch is kept on but unsaved (the store refused it so far): that "on"
// was never checked against a later choice of another process, which may
// be "off", so it allows no upload; a kept unsaved "off" answers off.
// get_statistics_upload_enabled answers from the kept value in both cases.
int64_t statistics_interval_answered();
bool statistics_upload_enabled_answered();

// Writes again each value set in this process that the store has not taken
// yet (as a set does), unless a later choice was stored meanwhile (see
// UploadSettings.h): for the schedule of the upload, which may end before
// it reads any setting. May wait for a busy store up to its bound. Without
// anything unsaved it costs one atomic load and takes no lock.
void save_unsaved_upload_settings();

// Forgets every kept and unsaved setting and turns the crash-upload switch
// on, as at load (for tests).
void reset_upload_settings();

}  // namespace internal

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_INTERNAL_UPLOADSETTINGS_H_
