// The user's and the service's switches and the interval that govern the
// statistics upload, and the crash-upload switch.
//
// Settings live under HKEY_CURRENT_USER in the 64-bit view, key "Telemetry"
// below the host's registry root (makeSubKeyVersionSpecific):
//   "Interval"            32- or 64-bit, minutes, default 10080
//   "Q Interval"          64-bit (REG_QWORD), overrides "Interval"; the only
//                         interval value that is written
//   "SendEnabled"         32-bit, nonzero true, default true (the user)
//   "SendServerEnabled"   32-bit, nonzero true, default true (the service)
// and under the root's "Debug" key "StatisticsInterval" and then
// "Q StatisticsInterval", each overriding what was read before. A value that
// is missing or cannot be read as a number counts as absent.
//
// Each setting is read once per process and then kept in memory; a value
// set is kept and not read again (but see below). The crash-upload switch
// lives in memory only (true at load).
//
// Failure: registry failures are silent. A write the store refuses (a busy
// store, a full disk) leaves the stored value as it was, but the set value
// is kept for the process and stays unsaved: each later set of the
// interval or the user's switch and each run of the upload's schedule
// write it again, until the store takes it; a later set replaces it. A
// process that ends before the store takes it leaves the stored value as
// it was.
// A value kept unsaved is written only while no other process has chosen
// since. For each of the two written values the process keeps the
// "Telemetry" key's last-write time as it last knew it: read before the
// value when it read it (a write landing between the two counts as one it
// did not see), or the time of its own last write to the key. Each write
// (a setter's first one too) looks, in the same transaction of the store,
// at the key's last-write time, and writes nothing when the key was
// written after the user's set at a time the process does not know so.
// No value is compared: another process that stores the very value this
// one last read has chosen all the same, while one whose write landed
// before the user's set chose earlier and gives way. The later choice
// then stands: the process forgets its own (unless the user set again
// meanwhile) and the next call reads the store. Since a set always comes
// after whatever the process read before it, a refused value is in effect
// written later only if nobody else wrote the key after the set, whether
// the process had read the value before its set or never: any such write,
// of another value or of a key created or deleted right below "Telemetry"
// too, counts as a later choice. The process's own writes of the other
// value do not.
// The schedule of the upload (internal/UploadSettings.h) does not upload
// on a user's "on" that the store has not taken yet; the getters answer
// from it all the same.
// A read that gets no answer (a busy store, no descriptor free, an I/O
// error) keeps nothing, and the next call reads again; that call alone
// gets no default that allows anything: the switches read as off and data
// collection as not enabled (get_statistics_interval shows its default
// 10080).
//
// Threads: any thread may call. Getters answer from memory without waiting
// for any write: a getter reads the store only for a setting not kept yet.
// Setters write under a lock of their own that serialises the writes, so
// that writes land in the order of this process's sets; a setter (and the
// schedule) may wait for a busy store up to its bound.
#ifndef WRENLIB_TELEMETRY_UPLOADSETTINGS_H_
#define WRENLIB_TELEMETRY_UPLOADSETTINGS_H_

#include <cstdint>

#include "Wrenlib/WrenlibExport.h"

namespace Telemetrics {

// The statistics interval in minutes, as read (not clamped).
WRENLIB_API int64_t get_statistics_interval();
// 0 switches the statistics upload off for this process (the service
// switch becomes false in memory) and keeps 10080; any other value is
// clamped to 10080..43200 (7 to 30 days). The kept value is written as
// "Q Interval" and replaces the cached one.
WRENLIB_API void set_statistics_interval(int64_t minutes);

WRENLIB_API bool get_statistics_upload_user_enabled();
// Keeps `enabled` and writes "SendEnabled" as REG_DWORD 1 or 0.
WRENLIB_API void set_statistics_upload_user_enabled(bool enabled);
// There is no setter for the service's switch.
WRENLIB_API bool get_statistics_upload_server_enabled();
// The service's switch and the user's.
WRENLIB_API bool get_statistics_upload_enabled();

// The in-memory crash-upload switch; the host decides on crash uploads
// with it.
WRENLIB_API bool is_crash_upload_enabled();
WRENLIB_API void set_crash_upload_enabled(bool enabled);

// True when the crash-upload switch is on, else when the interval is
// above 0.
WRENLIB_API bool is_data_collection_enabled();

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_UPLOADSETTINGS_H_
