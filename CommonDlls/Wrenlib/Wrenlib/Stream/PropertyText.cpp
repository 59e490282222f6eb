// The property-set text form: writers and readers of Info, Set and Sets, and
// the reading of a value's stored form. The readers never report an error:
// a text that cannot be read for want of memory leaves the object as it was
// (and gives false, or the number of sets it still holds).
#include "Wrenlib/Stream/internal/PropertyText.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Types/Base/internal/OrOnException.h"
#include "Types/Elements/PropertyInfo.h"
#include "Types/Elements/PropertySet.h"
#include "Types/Elements/PropertySets.h"
#include "Types/Elements/PropertyValue.h"
#include "Wrenlib/IFC/IfcNames.h"
#include "Wrenlib/Stream/PropertyTags.h"
#include "Wrenlib/Stream/internal/PropertyTagList.h"

namespace TypesDll {
namespace Property {

namespace {

using Tag = Constants::eKeyWordIndex;

// One letter per number from 1 on; anything else is written `other` and any
// letter not in the list reads as 0.
struct Letters {
  const wchar_t* letters;  // letters[n - 1] stands for n
  wchar_t other;

  wchar_t Write(int32_t number) const {
    const std::wstring_view list(letters);
    return number >= 1 && static_cast<size_t>(number) <= list.size() ? list[number - 1] : other;
  }
  // Only a text of exactly one listed letter reads as its number.
  int32_t Read(const std::wstring& text) const {
    if (text.size() != 1) return 0;
    const size_t found = std::wstring_view(letters).find(text[0]);
    return found == std::wstring_view::npos ? 0 : static_cast<int32_t>(found) + 1;
  }
};

constexpr Letters kSetKinds{L"CQASIKq", L'U'};
constexpr Letters kPropertyKinds{L"TIQq", L'U'};
constexpr Letters kValueSources{L"CDI", L'U'};

constexpr wchar_t kSeparator[] = L"#-#";
constexpr size_t kSeparatorSize = 3;

void AppendTag(std::wstring& out, Tag tag) { out.append(internal::kTags[tag]); }

void AppendField(std::wstring& out, Tag tag, const std::wstring& text) {
  AppendTag(out, tag);
  out.append(Info::ConvertToStore(text));
}

// The next tag from `position`, skipping text and brace groups that are no
// tag. eNotAKeyWord only at the end of what can be read (`position` then
// stays where it was).
Tag NextTag(const std::wstring& text, size_t& position) {
  for (;;) {
    const size_t before = position;
    const Tag tag = Constants::FindKeyWord(text, position);
    if (tag != Constants::eNotAKeyWord || position == before) return tag;
  }
}

// The writers append straight to `out`, without a temporary for every
// property.
void AppendProperty(std::wstring& out, const Info& info) {
  if (info.name.empty()) return;
  AppendTag(out, Constants::ePropertyBegin);
  AppendField(out, Constants::eName, info.name);
  if (!info.description.empty()) {
    AppendField(out, Constants::eDescription, info.description);
  }
  if (!info.value.valueText.empty() || !info.value.formula.empty() || !info.value.type.empty() ||
      !info.value.allowedValues.empty()) {
    AppendField(out, Constants::eValue, info.value.GetDataToStore());
    if (info.value.valueSource != 0) {
      AppendTag(out, Constants::eValueSource);
      out.push_back(kValueSources.Write(info.value.valueSource));
    }
    for (const std::wstring& allowed : info.value.allowedValues) {
      AppendField(out, Constants::eAllowedValue, allowed);
    }
    if (!info.value.unit.empty()) AppendField(out, Constants::eUnit, info.value.unit);
    if (!info.value.formula.empty()) AppendField(out, Constants::eFormula, info.value.formula);
  }
  AppendTag(out, Constants::eKind);
  out.push_back(kPropertyKinds.Write(info.kind));
  AppendTag(out, Constants::eAccess);
  out.append(info.readOnly ? L"R" : L"RW");
  AppendTag(out, Constants::ePropertyEnd);
}

void AppendSet(std::wstring& out, const Set& set) {
  AppendTag(out, Constants::eSetBegin);
  AppendField(out, Constants::eID, set.ID);
  AppendField(out, Constants::eName, set.name);
  AppendTag(out, Constants::eSetKind);
  out.push_back(kSetKinds.Write(set.kind));
  for (const Info& info : set.properties) AppendProperty(out, info);
  AppendTag(out, Constants::eSetEnd);
}

}  // namespace

namespace {

// Value::SetDataFromStore without its guard, for the readers below.
void ReadStoredForm(Value& value, const std::wstring& stored) {
  // Build every field before assigning any: `stored` may be one of them.
  const size_t xml = stored.find(L"#-#XML");
  std::wstring text;
  std::wstring typeName;
  std::wstring formulaText;
  if (xml != std::wstring::npos) {
    text = stored.substr(0, xml);
    typeName = IFC_Type::XML;
  } else {
    const size_t first = stored.find(kSeparator);
    if (first == std::wstring::npos) {
      text = stored;
    } else {
      const size_t rest = first + kSeparatorSize;
      const size_t second = stored.find(kSeparator, rest);
      text = stored.substr(0, first);
      if (second == std::wstring::npos) {
        typeName = stored.substr(rest);
      } else {
        typeName = stored.substr(rest, second - rest);
        formulaText = stored.substr(second + kSeparatorSize);
      }
    }
  }
  value.valueText = std::move(text);
  value.type = std::move(typeName);
  value.formula = std::move(formulaText);
}

}  // namespace

void Value::SetDataFromStore(const std::wstring& stored) {
  TypesDll::internal::OrOnExceptionInMemory([&] { ReadStoredForm(*this, stored); });
}

std::wstring Info::ToString() const {
  std::wstring out;
  AppendProperty(out, *this);
  return out;
}

namespace {

// Reads one property into `info`, which is new, as Info::FromString
// describes.
bool ReadProperty(Info& info, const std::wstring& text, size_t& position) {
  std::wstring kindText;
  std::wstring accessText;
  for (;;) {
    switch (NextTag(text, position)) {
      case Constants::eNotAKeyWord:
        return false;  // the text ended inside the property
      case Constants::eName:
        info.name = Info::ConvertFromStore(text, position);
        break;
      case Constants::eDescription:
        info.description = Info::ConvertFromStore(text, position);
        break;
      case Constants::eUnit:
        info.value.unit = Info::ConvertFromStore(text, position);
        break;
      case Constants::eFormula:
        info.value.formula = Info::ConvertFromStore(text, position);
        break;
      case Constants::eValue:
        ReadStoredForm(info.value, Info::ConvertFromStore(text, position));
        break;
      case Constants::eAllowedValue:
        info.value.allowedValues.push_back(Info::ConvertFromStore(text, position));
        break;
      case Constants::eValueSource:
        // One letter right after the tag. At the very end of the text there
        // is none: the kind is 0 and the position stays inside the text.
        if (position < text.size()) {
          info.value.valueSource = kValueSources.Read(std::wstring(1, text[position]));
          ++position;
        } else {
          info.value.valueSource = 0;
        }
        break;
      case Constants::eKind:
        kindText = Info::ConvertFromStore(text, position);
        break;
      case Constants::eAccess:
        accessText = Info::ConvertFromStore(text, position);
        break;
      case Constants::ePropertyEnd:
        info.kind = kPropertyKinds.Read(kindText);
        info.readOnly = accessText == L"R";
        return true;
      default:
        break;  // a tag of sets, or one this reader does not know
    }
  }
}

}  // namespace

bool Info::FromString(const std::wstring& text, size_t& position) {
  return TypesDll::internal::OrOnExceptionInMemory(false, [&] {
    // Read into a new property, which then replaces this one: `text` may be
    // one of this property's own texts, which resetting it first would lose.
    Info read;
    const bool complete = ReadProperty(read, text, position);
    *this = std::move(read);
    return complete;
  });
}

std::wstring Set::ToString() const {
  std::wstring out;
  AppendSet(out, *this);
  return out;
}

namespace {

// Reads one set into `set`, which is new but for its kind, as
// Set::FromString describes.
bool ReadSet(Set& set, const std::wstring& text, size_t& position) {
  for (;;) {
    switch (NextTag(text, position)) {
      case Constants::eNotAKeyWord:
        return false;  // the text ended inside the set
      case Constants::ePropertyBegin: {
        Info info;
        if (ReadProperty(info, text, position)) set.properties.push_back(std::move(info));
        break;
      }
      case Constants::eID:
        set.ID = Info::ConvertFromStore(text, position);
        break;
      case Constants::eName:
        set.name = Info::ConvertFromStore(text, position);
        break;
      case Constants::eSetKind:
        set.kind = kSetKinds.Read(Info::ConvertFromStore(text, position));
        break;
      case Constants::eSetEnd:
        return true;
      default:
        break;
    }
  }
}

}  // namespace

bool Set::FromString(const std::wstring& text, size_t& position) {
  return TypesDll::internal::OrOnExceptionInMemory(false, [&] {
    // Read into a new set (the kind keeps its value until "{sk}"), which
    // then replaces this one: `text` may be one of this set's own texts.
    Set read;
    read.kind = kind;
    const bool complete = ReadSet(read, text, position);
    *this = std::move(read);
    return complete;
  });
}

std::wstring Sets::ToString() const {
  std::wstring out;
  if (Empty()) return out;
  // Each set is written on its own and the whole is joined in one string of
  // the final size: growing one large string set by set costs far more in
  // reallocation than the small per-set strings do.
  std::vector<std::wstring> texts;
  texts.reserve(sets.size());
  size_t size = 0;
  for (const auto& entry : sets) {
    if (entry.second.ID.empty()) continue;
    texts.push_back(entry.second.ToString());
    size += texts.back().size();
  }
  out.reserve(size);
  for (const std::wstring& text : texts) out.append(text);
  return out;
}

size_t ReadSets(Sets& sets, const std::wstring& text) {
  // Read into new sets, which then replace these: `text` may be a text held
  // by one of these sets, which emptying them first would free.
  Sets read;
  size_t position = 0;
  while (Constants::FindKeyWord(text, position) == Constants::eSetBegin) {
    Set set;
    if (!ReadSet(set, text, position)) break;  // cut short: keep only complete sets
    read.Add(std::move(set));
  }
  read.initialised = true;
  sets = std::move(read);
  return sets.sets.size();
}

size_t Sets::FromString(const std::wstring& text) {
  return TypesDll::internal::OrOnExceptionInMemory(sets.size(),
                                                   [&] { return ReadSets(*this, text); });
}

}  // namespace Property
}  // namespace TypesDll
