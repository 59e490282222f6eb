// Sorting telemetry records into bundles by session. Every result bundle
// keeps the input order of each of its record lists.
//
// Threads: these work on the caller's data only; any thread may call.
#ifndef WRENLIB_TELEMETRY_GROUPING_H_
#define WRENLIB_TELEMETRY_GROUPING_H_

#include <map>
#include <string>

#include "Wrenlib/Telemetry/Records.h"
#include "Wrenlib/WrenlibExport.h"

namespace Telemetrics {

// The records grouped by their session id, in byte order of the id.
WRENLIB_API std::map<std::string, TelemetricRecords> seperate_records_by_session(
    const TelemetricRecords& records);

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_GROUPING_H_
