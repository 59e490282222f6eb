// TypesDll::Property::Constants: the tags of the property-set text form
// ("{ps}", "{p}", "{n}" ...) and their look-ups.
//
// The table maps each of the 15 tags to its index and holds each tag's
// length in UTF-16 units; indices are fixed (stored texts rely on them). It
// is filled on the first look-up and kept until the library unloads.
//
// Threads: every look-up may be called from any thread. The table has one
// lock of its own; each look-up holds it while it fills the table (first use
// only) and reads it, and takes no other lock while holding it.
//
// Failure: a text that is not a tag gives index -1 (eNotAKeyWord) and length
// 0; nothing throws except for lack of memory.
#ifndef WRENLIB_STREAM_PROPERTYTAGS_H_
#define WRENLIB_STREAM_PROPERTYTAGS_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace TypesDll {
namespace Property {

class WRENLIB_API Constants {
 public:
  enum eKeyWordIndex : int32_t {
    eNotAKeyWord = -1,
    eSetBegin = 0,       // "{ps}"
    eSetEnd = 1,         // "{/ps}"
    ePropertyBegin = 2,  // "{p}"
    ePropertyEnd = 3,    // "{/p}"
    eKind = 4,           // "{k}" property kind letter
    eName = 5,           // "{n}" name of a set or a property
    eSetKind = 6,        // "{sk}" set kind letter
    eDescription = 7,    // "{d}"
    eValue = 8,          // "{v}" value in its stored form
    eID = 9,             // "{i}" set identifier
    eAccess = 10,        // "{r}" "R" or "RW"
    eValueSource = 11,   // "{vs}" one letter
    eAllowedValue = 12,  // "{a}"
    eUnit = 13,          // "{u}"
    eFormula = 14,       // "{f}"
  };

  // The index of exactly `tag` (case and all), or eNotAKeyWord.
  static eKeyWordIndex GetKeyWordIndex(const std::wstring& tag);
  // The length of the tag at `index`; 0 for an index outside 0 to 14.
  static size_t GetKeyWordSize(int index);
  // The length of `tag`; 0 when it is not a tag.
  static size_t GetKeyWordSize(const std::wstring& tag);

  // Finds the first brace group "{...}" at or after `position` (the first
  // "{" and the first "}" after it) and returns its index, eNotAKeyWord when
  // it is not a tag. In both cases `position` moves just past the group's
  // "}". With no "{" or no "}" after it, or `position` at or past the end,
  // the result is eNotAKeyWord and `position` is left as it was, so a caller
  // can tell the end from a skipped group by whether `position` moved.
  static eKeyWordIndex FindKeyWord(const std::wstring& text, size_t& position);
};

}  // namespace Property
}  // namespace TypesDll

#endif  // WRENLIB_STREAM_PROPERTYTAGS_H_
