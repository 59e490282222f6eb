// Whole-file reads for the library's own operations that build on them and
// give their own failure result (the file cache). They read as load_file's
// byte form and get_last_modify of File.h, on a native path, but running out
// of memory throws std::bad_alloc: the exported forms give false or 0 then,
// which such a caller would take for an unreadable or a missing file.
//
// Thread safety: no shared state; any thread may call.
#ifndef TYPES_BASE_INTERNAL_WHOLEFILEREADS_H_
#define TYPES_BASE_INTERNAL_WHOLEFILEREADS_H_

#include <cstdint>
#include <string>

namespace TypesDll {
namespace internal {

// The time of the last change of the file at `native`, in whole seconds
// since 1970; 0 when it cannot be examined.
std::int64_t LastModify(const std::string& native);

// Reads the file at `native` whole, or its first `max_bytes` when that is
// not 0. `buffer` is null until an array of that amount plus one byte is
// made; it then gets the array, which the caller releases with delete[],
// holding the `count` bytes read and a zero byte after them. True when
// every byte asked for was read.
bool LoadBytes(const std::string& native, char*& buffer, std::uint64_t& count,
               std::uint64_t max_bytes);

}  // namespace internal
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_WHOLEFILEREADS_H_
