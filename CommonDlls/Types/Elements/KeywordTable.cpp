#include "Types/Elements/KeywordTable.h"

#include <string>
#include <type_traits>
#include <utility>

#include "Types/Base/internal/FillOnFirstUse.h"

namespace Wrenlib {
namespace TML {

template <class S, class C>
keywords_base<S, C>::keywords_base() = default;

template <class S, class C>
keywords_base<S, C>::~keywords_base() = default;

template <class S, class C>
void keywords_base<S, C>::Fill() const {
  std::lock_guard<std::mutex> guard(lock_);
  // A half-filled map would never be filled again and would answer -1 for
  // the keys it lacks: a failed fill empties it, and the next call starts
  // over.
  TypesDll::internal::FillOnFirstUse(
      filled_.load(std::memory_order_relaxed),
      [this] {
        if (map_.empty()) Init();
        std::size_t capacity = 8;
        while (capacity < 2 * map_.size()) capacity *= 2;
        std::vector<Slot> slots(capacity);
        for (const auto& entry : map_) {
          std::size_t at = Hash(entry.first.data(), entry.first.size()) & (capacity - 1);
          while (slots[at].key != nullptr) at = (at + 1) & (capacity - 1);
          slots[at] = Slot{entry.first.data(), entry.first.size(), entry.second};
        }
        slots_.swap(slots);
        filled_.store(true, std::memory_order_release);
      },
      [this]() noexcept { map_.clear(); });
}

template <class S, class C>
std::size_t keywords_base<S, C>::Hash(const C* text, std::size_t length) {
  // FNV-1a: keywords are a few characters long.
  std::size_t hash = 14695981039346656037ull;
  for (std::size_t i = 0; i < length; ++i) {
    hash = (hash ^ static_cast<std::size_t>(static_cast<std::make_unsigned_t<C>>(text[i]))) *
           1099511628211ull;
  }
  return hash;
}

template <class S, class C>
int32_t keywords_base<S, C>::GetIndex(const S& key) const {
  return GetIndex(key.data(), key.size());
}

template <class S, class C>
int32_t keywords_base<S, C>::GetIndex(const C* text, std::size_t length) const {
  if (!filled_.load(std::memory_order_acquire)) Fill();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = Hash(text, length) & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.key == nullptr) return -1;
    if (slot.length != length) continue;
    // Keywords are a few characters long: a plain loop beats a library call.
    std::size_t i = 0;
    while (i < length && slot.key[i] == text[i]) ++i;
    if (i == length) return slot.index;
  }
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
