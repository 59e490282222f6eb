// The texts of numbers, points and times that the exported writers of
// NumberText.h, PointText.h and TimeText.h give, for code that builds on
// them and must not take a writer's failure for an empty text: the same
// texts, but memory running out throws std::bad_alloc, where the exported
// writers give an empty text. The library's own code writes values through
// these (a record or a line then holds the whole value or is not written);
// the exported writers are these under the one guard. Exported for the
// tools library, which builds on them in the same way.
//
// Stateless; any thread.
#ifndef TYPES_BASE_INTERNAL_VALUETEXTS_H_
#define TYPES_BASE_INTERNAL_VALUETEXTS_H_

#include <cstdint>
#include <string>

#include "Types/Base/Geometry.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace Convert {
namespace internal {

// The text DoubleToString writes (six significant digits, "%g" style) and
// the one DoubleToAccurateString writes (the 64 bits in decimal).
TYPES_API std::string PlainDoubleText(double value);
TYPES_API std::string AccurateDoubleText(double value);

// The texts PointToString and PointToAccurateString write.
TYPES_API std::string PlainPointText(const Point_base& point);
TYPES_API std::string AccuratePointText(const Point_base& point);

// The text TimeToString writes: the local time as "%F %T", empty when the
// platform cannot convert it.
TYPES_API std::string TimeText(std::int64_t time);

}  // namespace internal
}  // namespace Convert
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_VALUETEXTS_H_
