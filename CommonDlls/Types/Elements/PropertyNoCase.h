// Case-free comparison of property and set names (internal to Types).
//
// Each UTF-16 unit is lower-cased on its own through the C library's
// towlower, which follows the process's C locale as the rest of the library's
// case rules do; surrogate units are never changed, so a name outside the BMP
// only matches itself.
#ifndef TYPES_ELEMENTS_PROPERTYNOCASE_H_
#define TYPES_ELEMENTS_PROPERTYNOCASE_H_

#include <cwctype>
#include <string>

namespace TypesDll {
namespace Property {
namespace internal {

inline bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] &&
        std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace internal
}  // namespace Property
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_PROPERTYNOCASE_H_
