// A tagged property value of an element: nothing, a 32-bit integer, a double
// or a wide (UTF-16) text.
//
// Only the payload named by `type` exists; reading another member is
// undefined. Copies are deep; a move leaves the source holding None. Not
// thread-safe: a value belongs to one thread at a time.
#ifndef WRENLIB_API_QUERY_PROPERTYVALUE_H_
#define WRENLIB_API_QUERY_PROPERTYVALUE_H_

#include <cstdint>
#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace DBQuery {

enum class ValueType : int32_t { None = 0, Int = 1, Double = 2, String = 3 };

class WRENLIB_API PropertyValue {
 public:
  ValueType type;
  union {
    int32_t intValue;
    double doubleValue;
    std::wstring stringValue;
  };

  PropertyValue() noexcept;
  PropertyValue(int32_t value) noexcept;       // NOLINT: implicit by design
  PropertyValue(double value) noexcept;        // NOLINT: implicit by design
  PropertyValue(std::wstring value) noexcept;  // NOLINT: implicit by design
  PropertyValue(const PropertyValue& other);
  PropertyValue(PropertyValue&& other) noexcept;
  // Assigning a value to itself does nothing; a failed copy (std::bad_alloc)
  // leaves this value as it was.
  PropertyValue& operator=(const PropertyValue& other);
  PropertyValue& operator=(PropertyValue&& other) noexcept;
  ~PropertyValue();

  // Exchanges type and payload with `other`.
  void swap(PropertyValue& other) noexcept;

 private:
  // Destroys the text when there is one; leaves None.
  void clear() noexcept;
  // Takes the other's type and a copy of its payload; `this` holds None.
  // On a failed allocation `this` still holds None.
  void copyFrom(const PropertyValue& other);
  // Takes the other's type and payload (a text's storage included), then
  // clears the other; `this` holds None.
  void moveFrom(PropertyValue& other) noexcept;
};

}  // namespace DBQuery

#endif  // WRENLIB_API_QUERY_PROPERTYVALUE_H_
