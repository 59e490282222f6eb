// Machine translation through the translation web service, reached over the
// general .NET bridge, and the reading of the service's JSON answer: an
// object whose "translations" member is an array of objects, each with a
// "text" member holding one translation.
//
// The service key is a setting of the installation: the text value
// "TranslationKey" of HKEY_CURRENT_USER\<registry root>AI (narrow, widened as
// UTF-8), never built into the library. It goes to the bridge only: it is
// neither logged nor shown.
//
// Threads: no state and no lock; a translation blocks its thread for the
// bridge call and the web request behind it. The calling thread must have
// initialised COM, as for every bridge call.
#ifndef WRENLIB_TOOLS_TRANSLATOR_H_
#define WRENLIB_TOOLS_TRANSLATOR_H_

#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace AI {

class WRENLIB_API Translator {
 public:
  // Translates `text` into `targetLanguage` (a service language code such as
  // "EN-GB"). True when the answer held a translation: the text of the first
  // "text" member among the elements of "translations", written to
  // `translation`. False, with `translation` unchanged, when the bridge
  // fails (no object, a failed call, the service refusing), the answer has
  // no "translations" or no "text", it nests deeper than the reader allows,
  // or memory runs out. An answer that is not JSON throws the reader's
  // boost::property_tree::json_parser_error, the one exception let out.
  static bool DeepLTranslate(const std::wstring& text, const std::wstring& targetLanguage,
                             std::wstring& translation);

  // The same as DeepLTranslate.
  static bool Translate(const std::wstring& text, const std::wstring& targetLanguage,
                        std::wstring& translation);

  // DeepLTranslate into "EN-GB"; the service detects the source language.
  static bool TranslateAnyToEnglish(const std::wstring& text, std::wstring& translation);
};

}  // namespace AI
}  // namespace Wrenlib

#endif  // WRENLIB_TOOLS_TRANSLATOR_H_
