#include "Types/Elements/PropertyInfo.h"

#include <array>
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
  std::wstring out;
  const size_t size = text.size();
  if (position >= size) return out;
  size_t pos = position;
  while (pos < size) {
    // Copy the run of plain units up to the next entity or tag at once.
    const size_t stop = text.find_first_of(L"&{", pos);
    const size_t run_end = stop == std::wstring::npos ? size : stop;
    out.append(text, pos, run_end - pos);
    pos = run_end;
    if (pos == size || text[pos] == L'{') break;

    // An entity: the one unit after '&' selects the character; any other
    // unit gives nothing.
    if (pos + 1 < size) {
      for (const Entity& entity : kEntities) {
        if (entity.text[1] != text[pos + 1]) continue;
        out.push_back(entity.character);
        break;
      }
    }
    // Skip through the next ';' (the unit after '&' may be that ';').
    const size_t semicolon = text.find(L';', pos + 1);
    pos = semicolon == std::wstring::npos ? size : semicolon + 1;
  }
  position = pos;
  return out;
}

}  // namespace Property
}  // namespace TypesDll
