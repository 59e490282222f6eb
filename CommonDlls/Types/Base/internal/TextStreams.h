// The one form of the string streams the libraries read and write texts
// with. A standard stream catches an exception raised inside an insertion
// or an extraction (running out of memory as its buffer grows, as a number
// is formatted) and only sets badbit: the caller gets a cut-short text, a
// zero value or the end of its lines, and reads it as the answer. These
// streams let that exception go on to the caller instead, so that it
// reaches the operation's own guard. A failed extraction (a text that is no
// number, the end of the lines) still only sets failbit and eofbit.
// Header-only, so that every library of the system shares the one form.
#ifndef TYPES_BASE_INTERNAL_TEXTSTREAMS_H_
#define TYPES_BASE_INTERNAL_TEXTSTREAMS_H_

#include <ios>
#include <sstream>
#include <utility>

namespace TypesDll {
namespace internal {

template <typename Stream>
class PassingFailures : public Stream {
 public:
  template <typename... Arguments>
  explicit PassingFailures(Arguments&&... arguments)
      : Stream(std::forward<Arguments>(arguments)...) {
    this->exceptions(std::ios_base::badbit);
  }
};

using InTextStream = PassingFailures<std::istringstream>;
using OutTextStream = PassingFailures<std::ostringstream>;
using WideInTextStream = PassingFailures<std::wistringstream>;
using WideOutTextStream = PassingFailures<std::wostringstream>;

}  // namespace internal
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_TEXTSTREAMS_H_
