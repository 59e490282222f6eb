#include "Types/Elements/ItemClassification.h"

#include <algorithm>
#include <cstdlib>

#include "Types/Base/Convert.h"
#include "Types/Base/Guid.h"
#include "Types/Base/GuidConvert.h"
#include "Types/Base/internal/NumberScan.h"

namespace TypesDll {
namespace ItemClassification {

namespace {

// Reads up to three numbers as "%d<separator>%d<separator>%d" scans them,
// from a zero-terminated text. A number that cannot be read, or a missing
// separator before it, ends the scan; the fields not reached keep their
// values. Like the C library, an out-of-range number keeps its low 32 bits.
void ScanDate(const char* text, char separator, Date& date) {
  int32_t* fields[] = {&date.year, &date.month, &date.day};
  const char* cursor = text;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (*cursor != separator) return;
      ++cursor;
    }
    uint64_t value = 0;
    if (!Convert::internal::ScanUInt64(cursor, value)) return;
    *fields[i] = static_cast<int32_t>(static_cast<uint32_t>(value));
  }
}

bool TextLess(const std::string& a, const std::string& b) {
  // std::string compares through char_traits<char>, which orders bytes as
  // unsigned.
  return a.compare(b) < 0;
}

std::string NewIdentifierText() {
  const VELGUID guid = VELGUID::generate();
  if (guid.empty()) return std::string();
  return Convert::GUID::GUIDToString(guid, Convert::GUID::eGuidCompact);
}

}  // namespace

void Date::clear() { year = month = day = 0; }

bool Date::empty() const { return year == 0 && month == 0 && day == 0; }

bool Date::operator==(const Date& other) const {
  return year == other.year && month == other.month && day == other.day;
}

std::string Date::toString() const {
  return std::to_string(year) + ";" + std::to_string(month) + ";" + std::to_string(day);
}

void Date::fromString(const std::string& text) { ScanDate(text.c_str(), ';', *this); }

void Date::fromString_ISO8601(const std::string& text) { ScanDate(text.c_str(), '-', *this); }

void Date::fromString_ISO8601(const std::wstring& text) {
  // Only ASCII digits, signs, blanks and "-" matter to the scan; every other
  // unit stops it, as any byte that is none of those does. wchar_t is signed
  // here: a unit beyond Unicode reads as negative and is compared unsigned,
  // so it is never taken for the ASCII character of its low byte.
  std::string narrow(text.size(), '\x7f');
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == 0) {
      narrow.resize(i);
      break;
    }
    const auto unit = static_cast<std::uint32_t>(text[i]);
    if (unit < 0x80) narrow[i] = static_cast<char>(unit);
  }
  ScanDate(narrow.c_str(), '-', *this);
}

void Classification::clear() {
  source.clear();
  edition.clear();
  date.clear();
  name.clear();
}

bool Classification::operator==(const Classification& other) const {
  return source == other.source && edition == other.edition && date == other.date &&
         name == other.name;
}

std::string Classification::toString() const { return source + edition + date.toString() + name; }

bool Classification::operator<(const Classification& other) const {
  return TextLess(toString(), other.toString());
}

void ClassificationReference::clear() {
  location.clear();
  identification.clear();
  name.clear();
  classification.clear();
}

bool ClassificationReference::operator==(const ClassificationReference& other) const {
  return location == other.location && identification == other.identification &&
         name == other.name && classification == other.classification;
}

std::string ClassificationReference::toString() const {
  return location + identification + name + classification.toString();
}

bool ClassificationReference::operator<(const ClassificationReference& other) const {
  return TextLess(toString(), other.toString());
}

void ClassificationReference::test_fill_datas() {
  clear();
  location = NewIdentifierText();
  identification = NewIdentifierText();
  name = NewIdentifierText();
  classification.source = NewIdentifierText();
  classification.edition = NewIdentifierText();
  classification.date.year = std::rand() % 1000;
  classification.date.month = std::rand() % 12 + 1;
  classification.date.day = std::rand() % 31 + 1;
  classification.name = NewIdentifierText();
}

void RelClassificationReference::clear() {
  name.clear();
  reference.clear();
}

bool ClassificationReferenceList::operator==(const ClassificationReferenceList& other) const {
  return references == other.references;
}

void ClassificationReferenceList::erase(const std::string& identification) {
  auto found = std::find_if(references.begin(), references.end(),
                            [&](const ClassificationReference& reference) {
                              return reference.identification == identification;
                            });
  if (found != references.end()) references.erase(found);
}

void ClassificationReferenceList::merge_to(ClassificationReferenceList& target) const {
  // Indexed, not iterated: `target` may be this list, and appending moves
  // its entries.
  const std::size_t count = references.size();
  for (std::size_t i = 0; i < count; ++i) {
    const ClassificationReference entry = references[i];
    auto found = std::find_if(target.references.begin(), target.references.end(),
                              [&](const ClassificationReference& reference) {
                                return reference.identification == entry.identification;
                              });
    if (found != target.references.end()) {
      *found = entry;
    } else {
      target.references.push_back(entry);
    }
  }
}

}  // namespace ItemClassification
}  // namespace TypesDll
