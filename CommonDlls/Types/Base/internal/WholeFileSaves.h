// Internal to Types: the seam the tests of the whole-file saves use to
// change what stands under a name in the gap between a save examining the
// file it writes and opening it.
#ifndef TYPES_BASE_INTERNAL_WHOLEFILESAVES_H_
#define TYPES_BASE_INTERNAL_WHOLEFILESAVES_H_

#include <string>

namespace TypesDll {
namespace internal {

// `hook` (null: none) runs with the native name each time a save has
// examined the file it is about to write, just before it opens or replaces
// it. Set it only while no save runs on another thread.
void SetBetweenExaminingAndOpening(void (*hook)(const std::string& native));

}  // namespace internal
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_WHOLEFILESAVES_H_
