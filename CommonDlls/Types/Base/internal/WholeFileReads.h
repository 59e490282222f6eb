// Whole-file reads for the operations of the system that build on them and
// give their own failure result (the file cache, the tools library's
// checks). They read as load_file's byte and narrow text forms,
// get_last_modify and get_size of File.h, on a native path, but running out
// of memory throws std::bad_alloc: the exported forms give false or 0 then,
// which such a caller would take for an unreadable, a missing or an empty
// file.
//
// Thread safety: no shared state; any thread may call.
#ifndef TYPES_BASE_INTERNAL_WHOLEFILEREADS_H_
#define TYPES_BASE_INTERNAL_WHOLEFILEREADS_H_

#include <cstdint>
#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace internal {

// The time of the last change of the file at `native`, in whole seconds
// since 1970; 0 when it cannot be examined.
std::int64_t LastModify(const std::string& native);

// The size in bytes of the regular file at `native`; 0 when it cannot be
// examined or is no regular file.
TYPES_API std::int64_t Size(const std::string& native);

// Reads the file at `native` whole, or its first `max_bytes` when that is
// not 0. `buffer` is null until an array of that amount plus one byte is
// made; it then gets the array, which the caller releases with delete[],
// holding the `count` bytes read and a zero byte after them. True when
// every byte asked for was read.
TYPES_API bool LoadBytes(const std::string& native, char*& buffer, std::uint64_t& count,
                         std::uint64_t max_bytes);

// Reads the file at `native` as load_file's narrow text form does: whole,
// or its first `max_bytes` when that is not 0, into `text`, which is
// emptied first. True when every byte asked for was read.
TYPES_API bool LoadText(const std::string& native, std::string& text, std::uint64_t max_bytes);

// As LoadText, for a caller that keeps what it reads for the process
// (NoAnswer.h): false only where the file answers that it cannot be read
// (missing, a folder, no right to read it, a pipe: platform::
// TellsAboutTheFile); a read that fails for a reason that passes (no
// descriptor free, an I/O error, the file cut short while it is read)
// raises NoAnswer, with `text` empty.
TYPES_API bool LoadTextAnswered(const std::string& native, std::string& text,
                                std::uint64_t max_bytes);
// The same as load_file's wide text form reads it: UTF-16LE units, at most
// `max_chars` of them when that is not 0.
TYPES_API bool LoadTextAnswered(const std::string& native, std::wstring& text,
                                std::uint64_t max_chars);

}  // namespace internal
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_WHOLEFILEREADS_H_
