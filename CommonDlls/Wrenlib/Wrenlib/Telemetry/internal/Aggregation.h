// Internal to Wrenlib: the file-name extension rule of the aggregation.
#ifndef WRENLIB_TELEMETRY_INTERNAL_AGGREGATION_H_
#define WRENLIB_TELEMETRY_INTERNAL_AGGREGATION_H_

#include <string>

#include "Wrenlib/Telemetry/Aggregation.h"

namespace Telemetrics {

// The extension of a file name as the path rule gives it (wide).
std::wstring file_name_extension(const std::wstring& fileName);

}  // namespace Telemetrics

#endif  // WRENLIB_TELEMETRY_INTERNAL_AGGREGATION_H_
