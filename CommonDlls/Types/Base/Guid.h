// TypesDll::VELGUID: the 16-byte identifier of every persistent object.
//
// The bytes lie in the Windows GUID memory layout: a 32-bit field and two
// 16-bit fields, each stored little-endian, then 8 single bytes. The type is
// a boost::uuids::uuid with the same 16 bytes in the same order, so a VELGUID
// passes to the TypesDll::Convert::GUID functions as it is, and their results
// convert back without touching a byte.
//
// A default-constructed value is all zero, the empty identifier; every
// operation treats an all-zero value as empty. Identifiers order by their 16
// bytes in memory order as unsigned bytes, first byte most significant (the
// order of memcmp); that is the key order of every map keyed by identifiers.
//
// Text forms (see Types/Base/GuidConvert.h): the 22-character compact form,
// the upper-case hexadecimal form with or without braces, and the two-number
// form "%llx;%llx". Reading a text never throws: unrecognised text gives
// the empty identifier, and so does running out of memory while the text is
// read (FromCompactString then gives false and leaves the value as it was).
//
// Values only: any thread may use any operation on its own values.
#ifndef TYPES_BASE_GUID_H_
#define TYPES_BASE_GUID_H_

#include <boost/uuid/uuid.hpp>
#include <cstring>
#include <string>
#include <type_traits>

#include "Types/TypesExport.h"

namespace TypesDll {

class TYPES_API VELGUID : public boost::uuids::uuid {
 public:
  // The empty identifier.
  VELGUID() noexcept { std::memset(data, 0, sizeof data); }
  // The same 16 bytes, unchanged. Implicit: the two types are one value.
  VELGUID(const boost::uuids::uuid& other) noexcept : boost::uuids::uuid(other) {}  // NOLINT

  // A new identifier from the platform GUID generator. The value is zeroed
  // before the generator runs, so a failing generator gives the empty
  // identifier (its failure is not reported).
  static VELGUID generate();
  // The identifier read from `text` (as operator= does). Never throws.
  static VELGUID generate(const std::string& text);
  // The empty identifier (a shared constant).
  static const VELGUID& getEmpty();

  // True when all 16 bytes are zero.
  bool empty() const;

  // A copy whose bytes 0 to 3 (memory order) are each increased by the
  // matching byte of `n` (bits 8k to 8k+7 for byte k), modulo 256 and without
  // carry; bytes 4 to 15 are copied unchanged.
  VELGUID clone(int n) const;

  // Sets the value to what TypesDll::Convert::GUID::StringToGUID reads from
  // `text`: the empty identifier when the text is not recognised or memory
  // runs out. Never throws.
  VELGUID& operator=(const std::string& text);
  VELGUID& operator=(const std::wstring& text);

  // The 22-character compact form; an empty text for the empty identifier.
  std::string ToCompactString() const;
  // The 22-character compact form, also for the empty identifier (22 "0").
  std::wstring ToCompactWString() const;
  // Bytes 0-7 and bytes 8-15, each read as an unsigned little-endian 64-bit
  // number, written as "%llx;%llx" (lower case, no leading zeros).
  std::string ToIntBasedString() const;

  // A text whose length is not 22 returns false and leaves the value as it
  // is. Otherwise the value becomes what StringToGUID reads (the empty
  // identifier for a malformed text), and the result is true when that value
  // is not empty. Running out of memory gives false and leaves the value.
  bool FromCompactString(const std::string& text);
  // A text whose length is not 22 returns false and leaves the value as it
  // is. Otherwise the value becomes what StringToGUID reads, and the result
  // is true when the text is a well-formed compact form (22 characters of the
  // compact alphabet), the all-zero one included; a malformed text gives the
  // empty identifier and false. Running out of memory gives false and leaves
  // the value.
  bool FromCompactString(const std::wstring& text);
  // Reads "%llx;%llx" (scanf rules) into bytes 0-7 and 8-15, little-endian.
  // True when both numbers were read. When only the first was read it is
  // stored into bytes 0-7, bytes 8-15 keep their value and the result is
  // false; when none was read the value is unchanged.
  bool FromIntBasedString(const std::string& text);
};

static_assert(sizeof(VELGUID) == 16, "VELGUID must be exactly the 16 GUID bytes");
static_assert(std::is_standard_layout<VELGUID>::value, "VELGUID must keep the GUID layout");

inline bool operator==(const VELGUID& a, const VELGUID& b) {
  return std::memcmp(a.data, b.data, sizeof a.data) == 0;
}
inline bool operator!=(const VELGUID& a, const VELGUID& b) { return !(a == b); }
inline bool operator<(const VELGUID& a, const VELGUID& b) {
  return std::memcmp(a.data, b.data, sizeof a.data) < 0;
}
inline bool operator>(const VELGUID& a, const VELGUID& b) { return b < a; }
inline bool operator<=(const VELGUID& a, const VELGUID& b) { return !(b < a); }
inline bool operator>=(const VELGUID& a, const VELGUID& b) { return !(a < b); }

}  // namespace TypesDll

#endif  // TYPES_BASE_GUID_H_
