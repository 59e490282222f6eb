// Two checks over a folder tree of installation data: the checksum text of
// chosen files, which build and installer scripts compare between a
// reference set and an installed set, and the report of folders holding
// more than one default-set file (extension "def").
//
// Paths are Windows form; every file is opened by the real name the walk
// found. The narrow texts carry paths in the ANSI code page
// (Convert::UTF16ToASCII). Nothing is logged and nothing throws but
// allocation failures.
//
// Thread safety: no shared state; any thread may call.
#ifndef WRENLIB_TOOLS_CHECKSUMS_H_
#define WRENLIB_TOOLS_CHECKSUMS_H_

#include <set>
#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Check {

// Replaces `result` with the checksum text of the files below `folder`
// (sub-folders included) whose lower-cased extension is in `extensions`
// (lower-case, without the dot; an empty set selects every file):
//   - first a line "Cannot open file: <path>\n" for each selected file that
//     cannot be read, in walk order;
//   - then, for every other selected file in ascending order of its wide
//     path (UTF-16 code units, the path as found), its CRC-32, the 32-bit
//     sum of its bytes and its size, three unsigned decimal numbers written
//     with nothing between them, nor between one file and the next.
// Always true.
WRENLIB_API bool createChecksum(std::wstring folder, const std::set<std::wstring>& extensions,
                                std::string& result);

// createChecksum with the extensions {"def", "set"}.
WRENLIB_API bool createTemplatesChecksum(std::wstring folder, std::string& result);

// Replaces `report` with two lines for each default-set file below `folder`
// that is not the first one the walk found in its folder: the first one's
// path, then this file's path, each lower-cased and ended by "\n". Always
// true.
WRENLIB_API bool checkDuplicatedDefaultSets(std::wstring folder, std::string& report);

}  // namespace Check
}  // namespace Wrenlib

#endif  // WRENLIB_TOOLS_CHECKSUMS_H_
