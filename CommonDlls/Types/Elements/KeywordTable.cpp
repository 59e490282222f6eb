#include "Types/Elements/KeywordTable.h"

#include <string_view>

namespace Wrenlib {
namespace TML {

template <class S, class C>
keywords_base<S, C>::keywords_base() = default;

template <class S, class C>
keywords_base<S, C>::~keywords_base() = default;

template <class S, class C>
void keywords_base<S, C>::Fill() const {
  std::lock_guard<std::mutex> guard(lock_);
  if (filled_.load(std::memory_order_relaxed)) return;
  if (map_.empty()) {
    try {
      Init();
    } catch (...) {
      // A half-filled map would never be filled again and would answer -1
      // for the keys it lacks; start over on the next call instead.
      map_.clear();
      throw;
    }
  }
  filled_.store(true, std::memory_order_release);
}

template <class S, class C>
int32_t keywords_base<S, C>::GetIndex(const S& key) const {
  return GetIndex(key.data(), key.size());
}

template <class S, class C>
int32_t keywords_base<S, C>::GetIndex(const C* text, std::size_t length) const {
  if (!filled_.load(std::memory_order_acquire)) Fill();
  const auto it = map_.find(std::basic_string_view<C>(text, length));
  return it == map_.end() ? -1 : it->second;
}

template <class S, class C>
void keywords_base<S, C>::Insert(const C* const* keys, std::size_t count) const {
  for (std::size_t i = 0; i < count; ++i) map_.emplace(keys[i], static_cast<int32_t>(i));
}

template class keywords_base<std::string, char>;

KeywordsA::KeywordsA() = default;

char KeywordsA::GetOpenChar() const { return '{'; }

char KeywordsA::GetCloseChar() const { return '}'; }

}  // namespace TML
}  // namespace Wrenlib
