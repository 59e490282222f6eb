// Internal to Types: reading a store file, and the seams tests use to start
// the message store afresh.
#ifndef TYPES_BASE_INTERNAL_MESSAGESTORE_H_
#define TYPES_BASE_INTERNAL_MESSAGESTORE_H_

#include <cstddef>
#include <cstdint>
#include <deque>

#include "Types/Base/MessageStore.h"

namespace TypesDll {
namespace Log {

namespace detail {
// Reads a store file's version, count and records from `file` into
// `messages` (appended, file order), skipping records whose age at `now`
// is 48 hours or more and stopping at 10000 records. Gives false when the
// file is damaged (wrong version, short header, a record that does not
// read before the count is reached). A read of the file that fails for a
// reason that says nothing about it (an I/O error) raises NoAnswer
// (NoAnswer.h), with `messages` holding what was read before it.
bool LoadStoreFile(VELFileID& file, std::int64_t now, std::deque<VELMessage>& messages);
// Empties the store, clears the filters and the loaded flag, as at load.
// For tests.
void ResetMessageStore();
// Replaces the store's clock (seconds since 1970), which gives new messages
// their time and the ages that loading, saving and exporting test; null
// restores the system clock. For tests; not to be changed while other
// threads report or read messages.
void SetMessageStoreClock(std::int64_t (*clock)());
// The number of stored messages. For tests.
std::size_t StoredMessageCount();
}  // namespace detail

}  // namespace Log
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_MESSAGESTORE_H_
