// Internal to Types: the few helpers that let one template serve narrow and
// wide path texts alike.
#ifndef TYPES_BASE_INTERNAL_PATHCHARS_H_
#define TYPES_BASE_INTERNAL_PATHCHARS_H_

#include <string>

namespace TypesDll {
namespace path_chars {

template <typename Char>
using Text = std::basic_string<Char>;

template <typename Char>
constexpr Char kSlash = static_cast<Char>('\\');

// An ASCII literal in either width.
template <typename Char>
Text<Char> Lit(const char* ascii) {
  Text<Char> text;
  for (; *ascii != 0; ++ascii) text.push_back(static_cast<Char>(*ascii));
  return text;
}

}  // namespace path_chars
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_PATHCHARS_H_
