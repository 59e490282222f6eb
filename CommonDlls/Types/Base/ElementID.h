// TypesDll::ElementID: an element's identifier together with its index.
// Equality and order look at the index alone; two ids with different
// identifiers and the same index are equal.
//
// The stream form (toStream, fromStream) is defined with the stream code in
// Wrenlib; fromStream clears the id first.
//
// A plain value: any thread may use its own ids.
#ifndef TYPES_BASE_ELEMENTID_H_
#define TYPES_BASE_ELEMENTID_H_

#include <cstdint>

#include "Types/Base/Guid.h"
#include "Types/Elements/StreamForward.h"
#include "Types/TypesExport.h"

namespace TypesDll {

struct TYPES_API ElementID {
  // True when the identifier is empty and the index is 0.
  bool empty() const { return guid.empty() && index == 0; }
  // Sets the empty identifier and index 0.
  void clear() {
    guid = VELGUID::getEmpty();
    index = 0;
  }

  // Compare the indexes (signed) only.
  bool operator<(const ElementID& other) const { return index < other.index; }
  bool operator==(const ElementID& other) const { return index == other.index; }

  Wrenlib::TML::Stream toStream() const;
  bool fromStream(const Wrenlib::TML::Stream& stream);

  VELGUID guid;
  int32_t index = 0;
};

}  // namespace TypesDll

#endif  // TYPES_BASE_ELEMENTID_H_
