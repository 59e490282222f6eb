// Item-classification records: the records that tie a building element to
// an entry of a classification system. A Classification names the system
// and its edition (with the edition Date); a ClassificationReference is one
// entry of it; a RelClassificationReference adds the name of the
// association that carries the reference; a ClassificationReferenceList is
// an element's ordered list of references (duplicates allowed).
//
// Texts are byte strings (UTF-8 in practice), compared byte for byte. The
// keyword-stream forms and their round-trip checks are defined with the
// stream code in Wrenlib; each fromStream clears the record first.
//
// Plain values without locks: one thread at a time per object.
#ifndef TYPES_ELEMENTS_ITEMCLASSIFICATION_H_
#define TYPES_ELEMENTS_ITEMCLASSIFICATION_H_

#include <cstdint>
#include <string>
#include <vector>

#include "Types/Elements/StreamForward.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace ItemClassification {

// A calendar date without range limits; all three numbers 0 is empty.
class TYPES_API Date {
 public:
  void clear();
  bool empty() const;
  bool operator==(const Date& other) const;
  bool operator!=(const Date& other) const { return !(*this == other); }

  // "year;month;day" in decimal ("2024;3;7").
  std::string toString() const;
  // Reads "%d;%d;%d" (year, month, day; blanks before each number skipped).
  // Reading stops at the first number that cannot be read; it and the
  // numbers after it keep their values. Nothing is reported.
  void fromString(const std::string& text);
  // Reads "%d-%d-%d" from the start of an ISO 8601 date or date-time; what
  // follows the day (a time of day, a zone) is ignored. Unreadable numbers
  // keep their values.
  void fromString_ISO8601(const std::string& text);
  void fromString_ISO8601(const std::wstring& text);

  int32_t year = 0;   // "y"
  int32_t month = 0;  // "m"
  int32_t day = 0;    // "d"
};

// A classification system and its edition.
class TYPES_API Classification {
 public:
  void clear();
  bool operator==(const Classification& other) const;
  bool operator!=(const Classification& other) const { return !(*this == other); }
  // source + edition + date.toString() + name, without separators.
  std::string toString() const;
  // Byte-wise (unsigned) order of the toString texts.
  bool operator<(const Classification& other) const;

  std::string source;   // "S"
  std::string edition;  // "E"
  Date date;            // "y", "m", "d": the edition date
  std::string name;     // "CN"
};

// One entry of a classification system.
class TYPES_API ClassificationReference {
 public:
  void clear();
  bool operator==(const ClassificationReference& other) const;
  bool operator!=(const ClassificationReference& other) const { return !(*this == other); }
  // location + identification + name + classification.toString(), without
  // separators; "0;0;0" for a cleared reference.
  std::string toString() const;
  // Byte-wise (unsigned) order of the toString texts.
  bool operator<(const ClassificationReference& other) const;

  // Sample data for the stream round-trip checks: clears the record, gives
  // each text, in field order (location, identification, name, then the
  // classification's source, edition and name), the compact text of a new
  // identifier (empty when the generator fails), and the date year = r %
  // 1000, month = r % 12 + 1, day = r % 31 + 1 with a fresh rand() for
  // each, drawn after the classification's edition.
  void test_fill_datas();

  // The stream form and its round-trip check (defined with the stream
  // code).
  Wrenlib::TML::Stream toStream() const;
  bool fromStream(const Wrenlib::TML::Stream& stream);
  static bool test();

  std::string location;           // "L"
  std::string identification;     // "R": the entry's code
  std::string name;               // "N": the entry's name
  Classification classification;  // "S", "E", "y", "m", "d", "CN"
};

// A reference together with the name of the association that carries it.
class TYPES_API RelClassificationReference {
 public:
  void clear();

  std::string name;
  ClassificationReference reference;
};

// An element's references, in order.
class TYPES_API ClassificationReferenceList {
 public:
  bool empty() const { return references.empty(); }
  uint64_t size() const { return references.size(); }
  void clear() { references.clear(); }
  bool operator==(const ClassificationReferenceList& other) const;
  bool operator!=(const ClassificationReferenceList& other) const { return !(*this == other); }

  // Removes the first entry whose identification is `identification`; the
  // later entries keep their order. Nothing happens when none matches.
  void erase(const std::string& identification);
  // For each entry in order: the first entry of `target` with the same
  // identification becomes a copy of it, or a copy is appended when there
  // is none. Other entries of `target` stay where they are.
  void merge_to(ClassificationReferenceList& target) const;

  // The stream form and its round-trip check (defined with the stream
  // code).
  Wrenlib::TML::Stream toStream() const;
  bool fromStream(const Wrenlib::TML::Stream& stream);
  static bool test();

  std::vector<ClassificationReference> references;
};

}  // namespace ItemClassification
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_ITEMCLASSIFICATION_H_
