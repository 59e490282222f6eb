// The keyword-tagged stream class, defined with the stream code in Wrenlib.
// Element classes of Types declare their stream members with it; only the
// code that defines those members needs the whole class.
#ifndef TYPES_ELEMENTS_STREAMFORWARD_H_
#define TYPES_ELEMENTS_STREAMFORWARD_H_

namespace Wrenlib {
namespace TML {
class Stream;
}  // namespace TML
}  // namespace Wrenlib

#endif  // TYPES_ELEMENTS_STREAMFORWARD_H_
