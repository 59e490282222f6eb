// Name pairs: a name in English and the same name in the user's (native)
// language, each held as wide (UTF-16) and narrow (ANSI code page) text,
// with a case-insensitive hash of each wide name and a flag byte carried
// for the host; and the binary list files that hold arrays of them.
//
// List file, little-endian, no padding: an unsigned 64-bit pair count, then
// the pair records in array order. A record: the wide English and native
// names (each a 32-bit count of UTF-16 units, then the units), the narrow
// English and native names (each a 32-bit byte count, then the bytes), the
// English and native hashes (signed 32-bit) and the flag (1 byte). A null
// text is stored with count 0 and read back as an empty text. An empty
// list is 8 zero bytes; a pair whose names were never set takes 25 bytes.
//
// Paths are narrow Windows-form texts (the one UTF-8 rule of narrow paths).
// Failures are reported by the bool results only; nothing is logged.
//
// Threads: a pair or an array belongs to one thread at a time; the list
// functions keep no shared state.
#ifndef WRENLIB_TOOLS_NAMEPAIRS_H_
#define WRENLIB_TOOLS_NAMEPAIRS_H_

#include <cstdint>
#include <memory>
#include <string>

#include "Types/Base/FileID.h"
#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Translat {

class WRENLIB_API NamePairW {
 public:
  // Sets both English texts and the English hash from `text` (null counts
  // as empty), without its leading and trailing blanks and tabs. The other
  // width is converted: wide to the ANSI code page, narrow by the UTF-8
  // rule (UTF-8 when the text is well-formed UTF-8 with a multi-byte
  // sequence, else the ANSI code page). The hash is Hash::calc_lower of the
  // wide name, over its UTF-16 units. The name is set wholly or, when
  // memory runs out on the way, stays as it was; nothing is thrown.
  void SetEng(const wchar_t* text);
  void SetEng(const char* text);
  // The same for the native name, which keeps its blanks and tabs.
  void SetNat(const wchar_t* text);
  void SetNat(const char* text);

  // Releases the four texts and sets both hashes to 0; the flag stays.
  void clear();

  // Write or read the record through a handle opened for writing or
  // reading; each attempts all seven fields and gives true only when every
  // one was transferred (false, never an exception, when memory runs out).
  // A read replaces every text with a new copy.
  bool WriteBin(TypesDll::VELFileID& file) const;
  bool ReadBin(TypesDll::VELFileID& file);

  std::shared_ptr<wchar_t[]> m_engW;  // English name; null when unset
  std::shared_ptr<wchar_t[]> m_natW;  // native name
  std::shared_ptr<char[]> m_eng;      // English name, ANSI code page
  std::shared_ptr<char[]> m_nat;      // native name, ANSI code page
  std::int32_t m_engHash = 0;
  std::int32_t m_natHash = 0;
  std::uint8_t m_flag = 0;
};

// Reads the list file at `path`. `list` is null on entry. True: `count` is
// the number of pairs and, when it is not 0, `list` a new array of them
// that the caller destroys with delete[]. False when the file cannot be
// opened (nothing changed), or when it is short or damaged: a count above
// what the file can hold or above 2147483647, a text count beyond the bytes
// left, a record cut off (then `list` is null and `count` unchanged); the
// same when the list does not fit in the memory left. Nothing is allocated
// for a count before it is checked.
WRENLIB_API bool readList(const std::string& path, NamePairW*& list, int& count);

// Writes the `count` pairs from `list` as the list file at `path`,
// replacing it atomically: a failed save leaves the old file whole (a file
// with more than one name is written in place, as File::save_to_file
// says). False, and nothing written, for a negative count or a null list
// with pairs, and when the list does not fit in the memory left.
WRENLIB_API bool saveList(const std::string& path, const NamePairW* list, int count);

}  // namespace Translat
}  // namespace Wrenlib

#endif  // WRENLIB_TOOLS_NAMEPAIRS_H_
