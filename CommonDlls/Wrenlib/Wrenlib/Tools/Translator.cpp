#include "Wrenlib/Tools/Translator.h"

#include "Wrenlib/bSDD/ReplyTree.h"

namespace Wrenlib {
namespace AI {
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
