#include "Wrenlib/Tools/Translator.h"

#include <boost/property_tree/json_parser/error.hpp>

#include "Types/Base/Convert.h"
#include "Types/Base/Registry.h"
#include "Types/Base/internal/CarriedPastGuard.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/DotNet/GeneralBridge.h"
#include "Wrenlib/Tools/internal/Translator.h"
#include "Wrenlib/bSDD/ReplyTree.h"
#include "Wrenlib/bSDD/internal/ReplyTree.h"

namespace Wrenlib {
namespace AI {
namespace {

using MalformedAnswer =
    TypesDll::internal::CarriedPastGuard<boost::property_tree::json_parser::json_parser_error>;

// The service key of the installation; empty when none is set.
std::wstring ServiceKey() {
  namespace Registry = TypesDll::Registry;
  return TypesDll::Convert::UTF8ToUTF16(Registry::ReadString(
      platform::HKEY_CURRENT_USER, Registry::getRegistryRoot() + internal::kKeySubKey,
      internal::kKeyValue, "", Registry::getRegSamModifier(), false));
}

// A translation into `targetLanguage`, the answer's reader run through
// `malformed`.
bool TranslateText(const std::wstring& text, const std::wstring& targetLanguage,
                   std::wstring& translation, MalformedAnswer& malformed) {
  std::wstring reply;
  if (!TypesDll::DotNetGeneral::DeepLTranslate(text, targetLanguage, true, ServiceKey(), reply)) {
    return false;
  }
  return malformed.Run([&] { return internal::ReadTranslation(reply, translation); });
}

// Runs `translate` under the one guard: any failure, memory running out
// included, gives false with the out text unchanged; the error of an answer
// that is not JSON is carried past the guard to the caller.
template <typename Translate>
bool Guarded(const Translate& translate) {
  return TypesDll::internal::OrOnExceptionCarrying<
      boost::property_tree::json_parser::json_parser_error>(false, translate);
}

}  // namespace

bool Translator::DeepLTranslate(const std::wstring& text, const std::wstring& targetLanguage,
                                std::wstring& translation) {
  return Guarded([&](MalformedAnswer& malformed) {
    return TranslateText(text, targetLanguage, translation, malformed);
  });
}

bool Translator::Translate(const std::wstring& text, const std::wstring& targetLanguage,
                           std::wstring& translation) {
  return DeepLTranslate(text, targetLanguage, translation);
}

bool Translator::TranslateAnyToEnglish(const std::wstring& text, std::wstring& translation) {
  return Guarded([&](MalformedAnswer& malformed) {
    return TranslateText(text, L"EN-GB", translation, malformed);
  });
}

namespace internal {

bool ReadTranslation(const std::wstring& reply, std::wstring& translation) {
  // An answer nested past what the reader may descend is no translation.
  if (bSDD::NestedTooDeepAt(reply) != 0) return false;
  const bSDD::ReplyTree tree = bSDD::ParseReply(reply);
  const auto translations = tree.find(L"translations");
  if (translations == tree.not_found()) return false;
  for (const auto& element : translations->second) {
    for (const auto& member : element.second) {
      if (member.first == L"text") {
        translation = member.second.data();
        return true;
      }
    }
  }
  return false;
}

}  // namespace internal
}  // namespace AI
}  // namespace Wrenlib
