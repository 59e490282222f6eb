// Text forms of 16-byte identifiers (boost::uuids::uuid, and so
// TypesDll::VELGUID, which has the same bytes).
//
// Forms:
//  - eGuidBraced (0): "{" + the hexadecimal form + "}" (38 characters);
//  - eGuidHex (1): upper-case hexadecimal in groups of 8, 4, 4, 4 and 12
//    digits joined by "-" (36 characters). The 32-bit field and both 16-bit
//    fields are written most significant byte first (the usual GUID notation),
//    although they lie little-endian in memory;
//  - eGuidCompact (2): 22 characters over the alphabet
//    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$",
//    6 bits each, computed from the bytes in memory order: byte 0 as 2
//    characters, then bytes 1-3, 4-6, 7-9, 10-12 and 13-15 as 24-bit numbers
//    of 4 characters each, most significant first.
//
// Never throws; any thread may call.
#ifndef TYPES_BASE_GUIDCONVERT_H_
#define TYPES_BASE_GUIDCONVERT_H_

#include <boost/uuid/uuid.hpp>
#include <cstdint>
#include <string>

#include "Types/Base/Convert.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace Convert {
namespace GUID {

enum eGuidFormat : int32_t {
  eGuidBraced = 0,
  eGuidHex = 1,
  eGuidCompact = 2,
};

// The identifier in `format`; an empty text for a value outside the three.
// The compact form of the empty identifier is 22 "0".
TYPES_API std::string GUIDToString(const boost::uuids::uuid& guid, eGuidFormat format);
TYPES_API std::wstring GUIDToWString(const boost::uuids::uuid& guid, eGuidFormat format);
TYPES_API std::awstring GUIDToaWString(const boost::uuids::uuid& guid, eGuidFormat format);

// Reads an identifier, choosing the form by the text's length in characters:
//  - 22: the compact form; a character outside the alphabet fails. The first
//    2-character piece keeps only the low 8 bits of its number;
//  - 32, 36, 37, or 38 and more when the text starts with "{": the hexadecimal
//    form, accepted as 32 digits of either case, optionally with all four "-"
//    in their places, optionally in braces, with nothing after it (so the
//    forms that succeed are 32 bare digits, the 36-character hyphenated form
//    and the 38-character braced form);
//  - any other length fails.
// Failure, memory lacking included, gives the empty identifier; never throws.
TYPES_API boost::uuids::uuid StringToGUID(const std::string& text);
TYPES_API boost::uuids::uuid StringToGUID(const std::wstring& text);

}  // namespace GUID
}  // namespace Convert
}  // namespace TypesDll

#endif  // TYPES_BASE_GUIDCONVERT_H_
