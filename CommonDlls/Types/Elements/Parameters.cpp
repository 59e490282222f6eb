/*
 * Implements the parameter record: its value as text, equality, merging values into a counterpart,
 * reset, the binary MEMBuffer form of one Entity and of a whole list, and the tool-tip text. List
 * save empties the buffer and turns a memory failure into false. List load checks the announced
 * count against the bytes left before it sizes the list.
 */
#include "Types/Elements/Parameters.h"

#include <charconv>

#include "Types/Base/HostTexts.h"
#include "Types/Base/internal/OrOnException.h"

namespace TypesDll {
namespace Parameters {

namespace {

// The smallest record: four text counts, the kind and the three flags.
constexpr uint64_t kMinimumRecordBytes = 4 * 4 + 4 + 3;

}  // namespace

std::string Entity::getValueAsString() const {
  char buffer[400];  // the fixed form of the largest double needs 316 characters
  std::to_chars_result result{};
  switch (valueType) {
    case eInteger:
      result = std::to_chars(buffer, buffer + sizeof buffer, intValue);
      break;
    case eDouble:
      // The digits of "%f" whatever decimal point the process locale has.
      result =
          std::to_chars(buffer, buffer + sizeof buffer, doubleValue, std::chars_format::fixed, 6);
      break;
    case eString:
      return stringValue;
    default:
      return std::string();
  }
  // result.ptr points one past the last character written, so the string holds exactly the digits.
  return std::string(buffer, result.ptr);
}

bool Entity::operator==(const Entity& other) const {
  if (name != other.name || description != other.description || group != other.group ||
      valueType != other.valueType || parameterType != other.parameterType) {
    return false;
  }
  switch (valueType) {
    case eInteger:
      return intValue == other.intValue;
    case eDouble:
      return doubleValue == other.doubleValue;
    case eString:
      return stringValue == other.stringValue;
    default:
      return true;
  }
}

void Entity::merge(Entity& target) const {
  // Merging into itself would change nothing, so it returns at once.
  if (&target == this) return;
  target.intValue = intValue;
  target.doubleValue = doubleValue;
  target.stringValue = stringValue;
}

void Entity::clear() {
  name.clear();
  description.clear();
  // The single 0xFF byte is the no-group marker, the same as the field's initialiser.
  group.assign(1, '\xFF');
  valueType = eDouble;
  parameterType.clear();
  intValue = 0;
  doubleValue = 0.0;
  stringValue.clear();
  readOnly = 0;
  visible = 1;
  flagAV = 0;
}

// Room that cannot be had makes a save give false.
bool Entity::save(MEMBuffer& buffer) const {
  return ::TypesDll::internal::OrOnExceptionInMemory(false, [&] {
    if (!buffer.add(name) || !buffer.add(description) || !buffer.add(group) ||
        !buffer.add(valueType) || !buffer.add(parameterType) || !buffer.add(readOnly) ||
        !buffer.add(visible) || !buffer.add(flagAV)) {
      return false;
    }
    // The value follows the flags and depends on the kind just written; a kind outside 0 to 2
    // writes nothing, and load reads the kind first to match this.
    switch (valueType) {
      case eInteger:
        return buffer.add(intValue);
      case eDouble:
        return buffer.add(doubleValue);
      case eString:
        return buffer.add(stringValue);
      default:
        return true;
    }
  });
}

bool Entity::load(const MEMBuffer& buffer) {
  // Each get leaves its destination alone when its bytes are not all there.
  if (!buffer.get(name) || !buffer.get(description) || !buffer.get(group) ||
      !buffer.get(valueType) || !buffer.get(parameterType) || !buffer.get(readOnly) ||
      !buffer.get(visible) || !buffer.get(flagAV)) {
    return false;
  }
  // Only the slot of the kind just read is filled: kind 2 reads a text into stringValue and leaves
  // intValue and doubleValue as they were.
  switch (valueType) {
    case eInteger:
      return buffer.get(intValue);
    case eDouble:
      return buffer.get(doubleValue);
    case eString:
      return buffer.get(stringValue);
    default:
      return true;
  }
}

std::string Entity::getToolTipText() const {
  // For name "W", integer value 3, parameterType "mm" and visible 1 the text is "<81>: W <141>: 3
  // (mm, visible)".
  std::string text = String::fromDlgUTF8(81);
  text += ": ";
  text += name;
  text += " ";
  text += String::fromDlgUTF8(141);
  text += ": ";
  text += getValueAsString();
  text += " (";
  text += parameterType;
  text += ", ";
  text += visible != 0 ? "visible" : "not visible";
  text += ")";
  return text;
}

Entity* Entities::find(const Entity& key) { return find(key.name, key.parameterType); }

const Entity* Entities::find(const Entity& key) const { return find(key.name, key.parameterType); }

Entity* Entities::find(const std::string& name, const std::string& parameterType) {
  const Entities& self = *this;
  // Reuses the const search; the cast only gives back the write access this non-const list already
  // has.
  return const_cast<Entity*>(self.find(name, parameterType));
}

const Entity* Entities::find(const std::string& name, const std::string& parameterType) const {
  for (const Entity& entry : *this) {
    if (entry.name == name && entry.parameterType == parameterType) return &entry;
  }
  return nullptr;
}

void Entities::merge(Entities& target) const {
  for (const Entity& entry : *this) {
    // Each entry merges into the first matching entry of target, so when this list repeats a key,
    // the last duplicate's values are the ones left there.
    if (Entity* counterpart = target.find(entry)) entry.merge(*counterpart);
  }
}

bool Entities::operator==(const Entities& other) const {
  if (size() != other.size()) return false;
  for (size_type i = 0; i < size(); ++i) {
    // Entries are compared with Entity's !=, so their flags take no part.
    if ((*this)[i] != other[i]) return false;
  }
  return true;
}

bool Entities::save(MEMBuffer& buffer) const {
  buffer.clear();
  return ::TypesDll::internal::OrOnExceptionInMemory(false, [&] {
    if (!buffer.add(static_cast<uint64_t>(size()))) return false;
    for (const Entity& entry : *this) {
      if (!entry.save(buffer)) return false;
    }
    return true;
  });
}

bool Entities::load(const MEMBuffer& buffer) {
  clear();
  uint64_t count = 0;
  if (!buffer.get(count)) return false;
  // A count the bytes left cannot hold is refused before anything is
  // allocated for it.
  if (count > buffer.remaining() / kMinimumRecordBytes) return false;
  resize(static_cast<size_type>(count));
  for (Entity& entry : *this) {
    // A failing entry stops the loop, and the entries after it keep their new-parameter values
    // from resize.
    if (!entry.load(buffer)) return false;
  }
  return true;
}

void MacroParameter::clear() {
  // The parameter part is reset first, then the macro fields.
  Entity::clear();
  macroType = 0;
  macroFlags = 0;
  minimum = 0.0;
  maximum = 0.0;
  macroName.clear();
}

void AliasParameters::clear() {
  description.clear();
  name.clear();
  aliasType = 0;
  valueText.clear();
  parameters.clear();
}

}  // namespace Parameters
}  // namespace TypesDll
