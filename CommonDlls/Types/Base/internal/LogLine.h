// Pieces of the lines that the text log and the diagnostic message store
// write: the process-id text, the 24-character local-time text and the
// millisecond time text. Built by our own code, so the bytes are the same in
// every locale and on every platform (English day and month names, every
// number zero-padded). Internal to Types; any thread.
#ifndef TYPES_BASE_INTERNAL_LOGLINE_H_
#define TYPES_BASE_INTERNAL_LOGLINE_H_

#include <cstdint>
#include <string>

namespace TypesDll {
namespace Log {
namespace detail {

// The process id in decimal, built once when the library loads.
const std::string& ProcessIdText();

// "Www Mmm dd hh:mm:ss yyyy\n" of `seconds` (since 1970) in local time: 24
// characters and the line feed. A time the local-time conversion cannot
// represent gives "??? ??? 00 00:00:00 0000\n".
std::string AscTimeText(std::int64_t seconds);

// "Www Mmm dd hh:mm:ss.<ms> yyyy " of the current local time, <ms> being the
// millisecond part (0 to 999) in decimal without leading zeros.
std::string MillisecondTimeText();
// The same for a given time, for tests.
std::string MillisecondTimeText(std::int64_t seconds, int milliseconds);

// Process id + " : " + calling thread's id + " \t" (the start of every line
// with a prefix).
std::string ProcessAndThreadText();

}  // namespace detail
}  // namespace Log
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_LOGLINE_H_
