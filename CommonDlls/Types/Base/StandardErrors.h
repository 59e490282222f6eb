// The standard string-to-number conversions with the error texts that the
// system's messages carry. The C++ library raises std::invalid_argument and
// std::out_of_range from std::stoi and its kin, but leaves their texts to the
// implementation (libstdc++ says just "stoi"); the console tool and the
// logs print an exception's text, and those texts are fixed:
//   "invalid <name> argument"      for std::invalid_argument,
//   "<name> argument out of range" for std::out_of_range,
// <name> being the conversion's name ("stoi", "stoul", ...).
//
// Behaviour is otherwise the standard one: leading white space is skipped,
// a sign is accepted, and reading stops at the first character that does
// not belong to the number. Stateless; any thread may call.
#ifndef TYPES_BASE_STANDARDERRORS_H_
#define TYPES_BASE_STANDARDERRORS_H_

#include <cstddef>
#include <stdexcept>
#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace Convert {

// Gives `convert()` (a call of a standard conversion named `name`), and
// throws its std::invalid_argument and std::out_of_range again with the
// fixed texts above. Other exceptions pass unchanged.
template <typename Conversion>
auto WithStandardErrorTexts(const char* name, Conversion convert) -> decltype(convert()) {
  try {
    return convert();
  } catch (const std::invalid_argument&) {
    throw std::invalid_argument(std::string("invalid ") + name + " argument");
  } catch (const std::out_of_range&) {
    throw std::out_of_range(std::string(name) + " argument out of range");
  }
}

// std::stoi with the fixed texts: "invalid stoi argument" when `text` does
// not begin with a number, "stoi argument out of range" when the number lies
// outside the 32-bit signed range.
TYPES_API int Stoi(const std::string& text, std::size_t* used = nullptr, int base = 10);

}  // namespace Convert
}  // namespace TypesDll

#endif  // TYPES_BASE_STANDARDERRORS_H_
