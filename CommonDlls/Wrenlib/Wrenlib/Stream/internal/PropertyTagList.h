// The tags of the property-set text form in index order, shared by the tag
// table and the writers. Internal to Wrenlib.
#ifndef WRENLIB_STREAM_INTERNAL_PROPERTYTAGLIST_H_
#define WRENLIB_STREAM_INTERNAL_PROPERTYTAGLIST_H_

#include <cstddef>

namespace TypesDll {
namespace Property {
namespace internal {

// Index = position. Never reorder or remove an entry: stored texts rely on
// every index.
inline constexpr const wchar_t* kTags[] = {L"{ps}", L"{/ps}", L"{p}", L"{/p}", L"{k}",
                                           L"{n}",  L"{sk}",  L"{d}", L"{v}",  L"{i}",
                                           L"{r}",  L"{vs}",  L"{a}", L"{u}",  L"{f}"};
inline constexpr size_t kTagCount = sizeof kTags / sizeof kTags[0];
static_assert(kTagCount == 15, "the text form has 15 tags");

// The longest tag; a longer brace group is no tag.
inline constexpr size_t kLongestTag = 5;

}  // namespace internal
}  // namespace Property
}  // namespace TypesDll

#endif  // WRENLIB_STREAM_INTERNAL_PROPERTYTAGLIST_H_
