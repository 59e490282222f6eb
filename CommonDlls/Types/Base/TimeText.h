// Time values as text: 64-bit signed seconds since 1970-01-01 00:00 UTC,
// written as the local time "YYYY-MM-DD hh:mm:ss" (strftime's "%F %T").
//
// The digits are written by our own code rather than the C library, so the
// bytes are the same on every platform and in every locale. Uses the
// process's local time zone (TZ), read when the process first converts a
// local time; any thread. Never throws: a text that cannot be had for want of
// memory is empty.
#ifndef TYPES_BASE_TIMETEXT_H_
#define TYPES_BASE_TIMETEXT_H_

#include <cstdint>
#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace Convert {

// 0 in the time zone UTC gives "1970-01-01 00:00:00". Times before 1970 are
// written as well; a year before 1 or beyond 9999 is written with its own
// number of digits ("-" before years before year 0). A time the local-time
// conversion cannot represent gives an empty text.
TYPES_API std::string TimeToString(const std::int64_t& time);
// TimeToString as UTF-16.
TYPES_API std::wstring TimeToWString(const std::int64_t& time);

}  // namespace Convert
}  // namespace TypesDll

#endif  // TYPES_BASE_TIMETEXT_H_
