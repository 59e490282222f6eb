// Internal to Types: the passes behind format, and the one-step-at-a-time
// reference that tests hold the one-pass worker to. The worker is exported
// for the tools library, whose messages are made by format's rule but must
// not take the empty text format gives where memory runs out for a message.
#ifndef TYPES_BASE_INTERNAL_FORMAT_H_
#define TYPES_BASE_INTERNAL_FORMAT_H_

#include <string>

#include "Types/Base/Format.h"

namespace TypesDll {
namespace String {

// The worker behind format: for i = 0 .. count-1 replaces the
// first "{i}" in `text` as it stands by the text of `args[i]`, then removes
// every "{digits}" left. A count below 1 only removes. Running out of memory
// throws std::bad_alloc.
TYPES_API void formatArguments(std::wstring& text, int count, const any* const* args);
TYPES_API void formatArguments(std::string& text, int count, const any* const* args);

// The same, one replacement at a time exactly as described above (the
// reference that formatArguments, which works in one pass where the
// replacements cannot interact, must match).
void formatArgumentsStepwise(std::wstring& text, int count, const any* const* args);
void formatArgumentsStepwise(std::string& text, int count, const any* const* args);

}  // namespace String
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_FORMAT_H_
