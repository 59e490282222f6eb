#include "Wrenlib/API/Query/PropertyValue.h"

#include <new>
#include <utility>

namespace DBQuery {

PropertyValue::PropertyValue() noexcept : type(ValueType::None), intValue(0) {}

PropertyValue::PropertyValue(int32_t value) noexcept : type(ValueType::Int), intValue(value) {}

PropertyValue::PropertyValue(double value) noexcept : type(ValueType::Double), doubleValue(value) {}

PropertyValue::PropertyValue(std::wstring value) noexcept : type(ValueType::String) {
  new (&stringValue) std::wstring(std::move(value));
}

PropertyValue::PropertyValue(const PropertyValue& other) : type(ValueType::None), intValue(0) {
  copyFrom(other);
}

PropertyValue::PropertyValue(PropertyValue&& other) noexcept : type(ValueType::None), intValue(0) {
  moveFrom(other);
}

PropertyValue& PropertyValue::operator=(const PropertyValue& other) {
  // Copied apart (through copyFrom) before it is swapped in, so a failed
  // copy leaves this value as it was; the old payload goes with the local.
  if (this == &other) return *this;
  PropertyValue copy(other);
  swap(copy);
  return *this;
}

PropertyValue& PropertyValue::operator=(PropertyValue&& other) noexcept {
  if (this != &other) {
    clear();
    moveFrom(other);
  }
  return *this;
}

PropertyValue::~PropertyValue() { clear(); }

void PropertyValue::swap(PropertyValue& other) noexcept {
  if (this == &other) return;
  // Moves only: each value holds None before it takes the next payload.
  PropertyValue held(std::move(*this));
  moveFrom(other);
  other.moveFrom(held);
}

void PropertyValue::clear() noexcept {
  if (type == ValueType::String) {
    using std::wstring;
    stringValue.~wstring();
  }
  type = ValueType::None;
  intValue = 0;
}

void PropertyValue::copyFrom(const PropertyValue& other) {
  switch (other.type) {
    case ValueType::Int:
      intValue = other.intValue;
      break;
    case ValueType::Double:
      doubleValue = other.doubleValue;
      break;
    case ValueType::String:
      // Construct first, tag after: a failed copy leaves None behind.
      new (&stringValue) std::wstring(other.stringValue);
      break;
    case ValueType::None:
    default:
      break;
  }
  type = other.type;
}

void PropertyValue::moveFrom(PropertyValue& other) noexcept {
  switch (other.type) {
    case ValueType::Int:
      intValue = other.intValue;
      break;
    case ValueType::Double:
      doubleValue = other.doubleValue;
      break;
    case ValueType::String:
      new (&stringValue) std::wstring(std::move(other.stringValue));
      break;
    case ValueType::None:
    default:
      break;
  }
  type = other.type;
  other.clear();
}

}  // namespace DBQuery
