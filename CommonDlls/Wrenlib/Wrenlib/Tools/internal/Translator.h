// Internal to Wrenlib: where the translation service key is kept, and the
// reading of the service's answer.
#ifndef WRENLIB_TOOLS_INTERNAL_TRANSLATOR_H_
#define WRENLIB_TOOLS_INTERNAL_TRANSLATOR_H_

#include <string>

#include "Wrenlib/Tools/Translator.h"

namespace Wrenlib {
namespace AI {

namespace internal {

// Where the service key is kept: the value `kKeyValue` of
// HKEY_CURRENT_USER\<registry root>`kKeySubKey`.
constexpr const char* kKeySubKey = "AI";
constexpr const char* kKeyValue = "TranslationKey";

// Reads the service's answer `reply` as DeepLTranslate does: true with the
// first translation in `translation`; false, `translation` unchanged, for an
// answer without one or one nested too deep; the reader's error for an
// answer that is not JSON. Texts stay UTF-16 units (an escaped surrogate
// pair gives two units).
bool ReadTranslation(const std::wstring& reply, std::wstring& translation);

}  // namespace internal

}  // namespace AI
}  // namespace Wrenlib

#endif  // WRENLIB_TOOLS_INTERNAL_TRANSLATOR_H_
