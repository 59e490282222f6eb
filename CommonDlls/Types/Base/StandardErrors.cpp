/*
 * Exports Stoi: std::stoi with the fixed error texts.
 */
#include "Types/Base/StandardErrors.h"

namespace TypesDll {
namespace Convert {

int Stoi(const std::string& text, std::size_t* used, int base) {
  // The lambda runs inside the wrapper's try block.
  return WithStandardErrorTexts("stoi", [&] { return std::stoi(text, used, base); });
}

}  // namespace Convert
}  // namespace TypesDll
