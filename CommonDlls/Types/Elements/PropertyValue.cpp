#include "Types/Elements/PropertyValue.h"

#include <charconv>

namespace TypesDll {
namespace Property {

namespace {

std::wstring Widen(const char* first, const char* last) { return std::wstring(first, last); }

}  // namespace

Value::Value(double number, const std::wstring& type) : type(type) {
  // to_chars gives exactly the digits of "%.6f" (also for nan and inf) without
  // depending on the process locale's decimal point. The largest double needs
  // 309 integer digits, a sign, the point and six decimals.
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof(buffer), number, std::chars_format::fixed, 6);
  valueText = Widen(buffer, result.ptr);
}

Value::Value(int number, const std::wstring& type) : type(type) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), number);
  valueText = Widen(buffer, result.ptr);
}

Value::Value(bool value, const std::wstring& type)
    : valueText(value ? L"true" : L"false"), type(type) {}

std::wstring Value::GetDataToStore() const {
  if (type.empty()) return valueText;
  std::wstring stored;
  stored.reserve(valueText.size() + 3 + type.size());
  stored.append(valueText).append(L"#-#").append(type);
  return stored;
}

}  // namespace Property
}  // namespace TypesDll
