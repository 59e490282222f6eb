#include "Types/Base/StringList.h"

namespace TypesDll {
namespace String {

void List::ParseStringlist(std::set<std::wstring>& set, const std::wstring& text) const {
  set.clear();
  if (text.empty()) return;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = text.find(separator_, begin);
    if (end == std::wstring::npos) {
      set.insert(text.substr(begin));
      return;
    }
    set.insert(text.substr(begin, end - begin));
    begin = end + 1;
  }
}

}  // namespace String
}  // namespace TypesDll
