#include "Types/Elements/PropertyInfo.h"

#include <array>
#include <string>
#include <type_traits>

#include "Types/Base/StringHelpers.h"

namespace TypesDll {
namespace Property {

namespace {

// The six characters the stored form writes as entities. The letter after
// '&' alone selects the character when reading back.
struct Entity {
  wchar_t character;
  const wchar_t* text;
};
constexpr Entity kEntities[] = {{L'"', L"&quot;"}, {L'&', L"&amp;"}, {L'<', L"&lt;"},
                                {L'>', L"&gt;"},   {L'{', L"&beg;"}, {L'}', L"&end;"}};

// The entity of each unit below 128, or null: one look-up per unit while
// escaping. Every unit from 128 on is copied as it is.
constexpr std::array<const wchar_t*, 128> kEntityOf = [] {
  std::array<const wchar_t*, 128> entityOf{};
  for (const Entity& entity : kEntities) {
    entityOf[static_cast<size_t>(entity.character)] = entity.text;
  }
  return entityOf;
}();

// The character each entity letter stands for when reading back, or 0.
constexpr std::array<wchar_t, 128> kCharacterOf = [] {
  std::array<wchar_t, 128> characterOf{};
  for (const Entity& entity : kEntities) {
    characterOf[static_cast<size_t>(entity.text[1])] = entity.character;
  }
  return characterOf;
}();

// True when the stored forms text_a[#-#type_a] and text_b[#-#type_b] are
// equal, without building them.
bool SameStoredForm(const Value& a, const Value& b) {
  if (a.valueText == b.valueText && a.type == b.type) return true;
  // The fields differ but their joined forms may still agree (a text holding
  // "#-#" against a typed value); compare what would be stored.
  return a.GetDataToStore() == b.GetDataToStore();
}

}  // namespace

bool Info::IsLogicallyEqual(const Info& other) const {
  return name == other.name && kind == other.kind && description == other.description &&
         readOnly == other.readOnly && SameStoredForm(value, other.value);
}

bool Info::IsVorezuzedParameter(const std::wstring& name) {
  static const wchar_t* const kNames[] = {L"articlenumber", L"description", L"manufacturer",
                                          L"name", L"price"};
  const std::wstring lowered = String::to_lower(name);
  for (const wchar_t* candidate : kNames) {
    if (lowered == candidate) return true;
  }
  return false;
}

std::wstring Info::ConvertToStore(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size() + text.size() / 8);
  size_t copied = 0;  // text[0, copied) has been written out
  for (size_t i = 0; i < text.size(); ++i) {
    const auto unit = static_cast<std::make_unsigned_t<wchar_t>>(text[i]);
    if (unit >= kEntityOf.size() || kEntityOf[unit] == nullptr) continue;
    out.append(text, copied, i - copied);
    out.append(kEntityOf[unit]);
    copied = i + 1;
  }
  out.append(text, copied, std::wstring::npos);
  return out;
}

std::wstring Info::ConvertFromStore(const std::wstring& text, size_t& position) {
  using Traits = std::char_traits<wchar_t>;
  std::wstring out;
  if (position >= text.size()) return out;
  const wchar_t* p = text.data() + position;
  const wchar_t* const end = text.data() + text.size();
  size_t written = 0;
  // Each pass decodes up to the next '{'. Every unit read gives at most one
  // unit out, so the output is sized once per pass and written in place; an
  // entity may run through its ';' past that '{', and the next pass goes on
  // from there.
  while (p < end && *p != L'{') {
    const wchar_t* stop = Traits::find(p, static_cast<size_t>(end - p), L'{');
    if (stop == nullptr) stop = end;
    out.resize(written + static_cast<size_t>(stop - p));
    wchar_t* const first = &out[0];
    wchar_t* w = first + written;
    while (p < stop) {
      if (*p != L'&') {
        *w++ = *p++;
        continue;
      }
      // The one unit after '&' selects the character; any other gives
      // nothing. Then everything through the next ';' is skipped.
      if (p + 1 < end) {
        const auto letter = static_cast<std::make_unsigned_t<wchar_t>>(p[1]);
        if (letter < kCharacterOf.size() && kCharacterOf[letter] != 0) *w++ = kCharacterOf[letter];
      }
      const wchar_t* const semicolon =
          p + 1 < end ? Traits::find(p + 1, end - p - 1, L';') : nullptr;
      p = semicolon == nullptr ? end : semicolon + 1;
    }
    written = static_cast<size_t>(w - first);
  }
  out.resize(written);
  position = static_cast<size_t>(p - text.data());
  return out;
}

}  // namespace Property
}  // namespace TypesDll
