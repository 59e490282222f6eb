// The form of a read whose result is kept for the process (a setting read
// once, a table filled on first use, a list loaded once): it tells an
// answer from none.
//
// An answer is what the store or the file system says about the thing
// asked for: its value, or that there is none (a key, value, file or
// folder that is not there or may not be read). No answer is a failure
// that says nothing about the thing and passes: a busy store, an I/O error,
// no descriptor free, case rules that cannot be loaded, a value or file
// that changed while it was read. The ordinary reads (Registry.h, File.h)
// give their default for both; the reads for keeping (RegistryAnswers.h,
// WholeFileReads.h, PathRules.h, FolderTable.h) give the answer and raise
// NoAnswer where they get none.
//
// What keeps a value for the process keeps only an answer (FillOnFirstUse,
// SetUpOnFirstUse): a use that got no answer goes on with the default for
// that use alone (or gives its own failure result), keeps nothing, and the
// next use reads again. Running out of memory is no answer either: it
// raises std::bad_alloc, which reaches the caller.
//
// Header-only, so that every library of the system shares the one form.
#ifndef TYPES_BASE_INTERNAL_NOANSWER_H_
#define TYPES_BASE_INTERNAL_NOANSWER_H_

#include <exception>
#include <utility>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace internal {

// Raised by a read for keeping that got no answer. Making it allocates
// nothing.
class TYPES_API NoAnswer : public std::exception {
 public:
  const char* what() const noexcept override { return "no answer"; }
};

// Gives what `use` gives, or `fallback` when it got no answer: for a use
// with no failure result of its own, which goes on with the default for
// that use alone.
template <typename T, typename Use>
T OrWithoutAnswer(T fallback, Use&& use) {
  try {
    return std::forward<Use>(use)();
  } catch (const NoAnswer&) {
    return fallback;
  }
}

}  // namespace internal
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_NOANSWER_H_
