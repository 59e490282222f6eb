// Internal to Types: the log limit and path as the message store reads them,
// and the seams tests use to start the text log afresh.
#ifndef TYPES_BASE_INTERNAL_TEXTLOG_H_
#define TYPES_BASE_INTERNAL_TEXTLOG_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "Types/Base/TextLog.h"

namespace TypesDll {
namespace Log {

namespace detail {
// The size limit of LogError, LogCommand and the message store's copies:
// 500 KiB when isDeveloperProgram(), else 100.
std::int32_t DefaultLimitKB();
// A copy of the main-log path, taken under the log lock.
std::string MainLogPath();
// Forgets the set and default paths, the pending queue and the rotation
// counter, as at load. For tests.
void ResetTextLog();
// The number of pending lines. For tests.
std::size_t PendingLineCount();
}  // namespace detail

}  // namespace Log
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_TEXTLOG_H_
