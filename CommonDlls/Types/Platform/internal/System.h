// Process-level facts of the platform layer: identifiers of the running
// process and thread, and the system's cryptographic random source.
//
// Thread safety: every function may be called from any thread.
#ifndef TYPES_PLATFORM_INTERNAL_SYSTEM_H_
#define TYPES_PLATFORM_INTERNAL_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "Types/TypesExport.h"

namespace platform {

// The id of the calling process.
TYPES_API uint32_t CurrentProcessId();

// The system-wide id of the calling thread (the kernel's thread id, as
// Windows' thread ids are system-wide too).
TYPES_API uint32_t CurrentThreadId();

// Fills `size` bytes at `buffer` from the system's cryptographic random
// source. Returns false only when the source cannot be read at all; the
// buffer is then zeroed.
bool FillRandom(void* buffer, std::size_t size);

// The user's profile (home) folder as a native path: $HOME when it is an
// absolute path, else the folder of the account's entry; empty when the
// account has no entry or its entry no absolute folder (an answer). For a
// caller that keeps what it finds: a look-up of the entry that fails for a
// reason that passes (no descriptor free, an I/O error) raises NoAnswer
// (Types/Base/internal/NoAnswer.h), and running out of memory raises
// std::bad_alloc.
std::string UserProfileFolderAnswered();

// As UserProfileFolderAnswered, empty also where that gets no answer: for a
// use that keeps nothing.
std::string UserProfileFolder();

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_SYSTEM_H_
