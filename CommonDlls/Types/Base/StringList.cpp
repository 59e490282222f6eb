#include "Types/Base/StringList.h"

namespace TypesDll {
namespace String {

void List::ParseStringlist(std::set<std::wstring>& set, const std::wstring& text) const {
  // The pieces go to a set of their own, which then replaces `set`: `text`
  // may be one of its members, which emptying it first would free.
  std::set<std::wstring> pieces;
  for (std::size_t begin = 0; !text.empty();) {
    const std::size_t end = text.find(separator_, begin);
    if (end == std::wstring::npos) {
      pieces.insert(text.substr(begin));
      break;
    }
    pieces.insert(text.substr(begin, end - begin));
    begin = end + 1;
  }
  set.swap(pieces);
}

}  // namespace String
}  // namespace TypesDll
