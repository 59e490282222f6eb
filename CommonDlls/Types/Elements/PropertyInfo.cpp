#include "Types/Elements/PropertyInfo.h"

#include "Types/Elements/PropertyNoCase.h"

namespace TypesDll {
namespace Property {

namespace {

// The entity that stands for `unit` in the stored form, or null when the
// unit is copied as it is.
const wchar_t* EntityFor(wchar_t unit) {
  switch (unit) {
    case L'"':
      return L"&quot;";
    case L'&':
      return L"&amp;";
    case L'<':
      return L"&lt;";
    case L'>':
      return L"&gt;";
    case L'{':
      return L"&beg;";
    case L'}':
      return L"&end;";
    default:
      return nullptr;
  }
}

// True when the stored forms text_a[#-#type_a] and text_b[#-#type_b] are
// equal, without building them.
bool SameStoredForm(const Value& a, const Value& b) {
  if (a.text == b.text && a.type == b.type) return true;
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
  for (const wchar_t* candidate : kNames) {
    if (internal::EqualNoCase(name, candidate)) return true;
  }
  return false;
}

std::wstring Info::ConvertToStore(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size() + text.size() / 8);
  size_t copied = 0;  // text[0, copied) has been written out
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t* entity = EntityFor(text[i]);
    if (entity == nullptr) continue;
    out.append(text, copied, i - copied);
    out.append(entity);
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

    // An entity: the one unit after '&' selects the character.
    if (pos + 1 < size) {
      switch (text[pos + 1]) {
        case L'a':
          out.push_back(L'&');
          break;
        case L'b':
          out.push_back(L'{');
          break;
        case L'e':
          out.push_back(L'}');
          break;
        case L'g':
          out.push_back(L'>');
          break;
        case L'l':
          out.push_back(L'<');
          break;
        case L'q':
          out.push_back(L'"');
          break;
        default:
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
