#include "Wrenlib/Stream/PropertyTags.h"

#include <functional>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "Types/Base/internal/FillOnFirstUse.h"
#include "Wrenlib/Stream/internal/PropertyTagList.h"

namespace TypesDll {
namespace Property {

namespace {

using internal::kLongestTag;
using internal::kTagCount;
using internal::kTags;

class TagTable {
 public:
  struct Found {
    Constants::eKeyWordIndex index = Constants::eNotAKeyWord;
    size_t size = 0;
  };

  // The index and length of `tag`, under the lock.
  Found Look(std::wstring_view tag) {
    std::lock_guard<std::mutex> hold(lock_);
    FillLocked();
    if (tag.size() > kLongestTag) return {};
    const auto found = map_.find(tag);
    if (found == map_.end()) return {};
    return {static_cast<Constants::eKeyWordIndex>(found->second),
            sizes_[static_cast<size_t>(found->second)]};
  }

  size_t Size(int index) {
    std::lock_guard<std::mutex> hold(lock_);
    FillLocked();
    if (index < 0 || static_cast<size_t>(index) >= sizes_.size()) return 0;
    return sizes_[static_cast<size_t>(index)];
  }

 private:
  // Fills map and lengths when the map is still empty. Should an allocation
  // fail half way, both are emptied again so the next look-up refills them
  // rather than answering from a partial table.
  void FillLocked() {
    ::TypesDll::internal::FillOnFirstUse(
        !map_.empty(),
        [this] {
          sizes_.reserve(kTagCount);
          for (size_t i = 0; i < kTagCount; ++i) {
            const std::wstring tag = kTags[i];
            sizes_.push_back(tag.size());
            map_.emplace(tag, static_cast<int>(i));
          }
        },
        [this]() noexcept {
          map_.clear();
          sizes_.clear();
        });
  }

  std::mutex lock_;
  std::map<std::wstring, int, std::less<>> map_;
  std::vector<size_t> sizes_;
};

TagTable& Table() {
  static TagTable table;
  return table;
}

}  // namespace

Constants::eKeyWordIndex Constants::GetKeyWordIndex(const std::wstring& tag) {
  return Table().Look(tag).index;
}

size_t Constants::GetKeyWordSize(int index) { return Table().Size(index); }

size_t Constants::GetKeyWordSize(const std::wstring& tag) { return Table().Look(tag).size; }

Constants::eKeyWordIndex Constants::FindKeyWord(const std::wstring& text, size_t& position) {
  if (position >= text.size()) return eNotAKeyWord;
  const size_t open = text.find(L'{', position);
  if (open == std::wstring::npos) return eNotAKeyWord;
  const size_t close = text.find(L'}', open);
  if (close == std::wstring::npos) return eNotAKeyWord;
  // Past the group's end, whether or not it is a tag and wherever it began:
  // the group always ends at `close`, so stray text before it can never
  // leave the position inside the group.
  position = close + 1;
  return Table().Look(std::wstring_view(text).substr(open, close + 1 - open)).index;
}

}  // namespace Property
}  // namespace TypesDll
