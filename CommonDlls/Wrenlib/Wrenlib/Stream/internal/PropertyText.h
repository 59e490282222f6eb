// Internal to Wrenlib: the property-set text reader for the element records
// that hold property sets.
#ifndef WRENLIB_STREAM_INTERNAL_PROPERTYTEXT_H_
#define WRENLIB_STREAM_INTERNAL_PROPERTYTEXT_H_

#include <cstddef>
#include <string>

#include "Types/Elements/PropertySets.h"

namespace TypesDll {
namespace Property {

// Sets::FromString without its guard: running out of memory throws
// std::bad_alloc, where Sets::FromString leaves the sets as they were,
// which a record's reader would take for a record without property sets.
std::size_t ReadSets(Sets& sets, const std::wstring& text);

}  // namespace Property
}  // namespace TypesDll

#endif  // WRENLIB_STREAM_INTERNAL_PROPERTYTEXT_H_
