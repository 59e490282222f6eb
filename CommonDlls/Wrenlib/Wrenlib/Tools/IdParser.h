// Resource-id maps: the dialog ("IDD_") and pop-up menu ("PMNU_") ids that
// the host's resource headers define, turned into lookup files of name and
// number pairs, and lookup files loaded into process-wide tables that answer
// which name an id has and which id a name has. Dialogs and menus have
// separate tables; every operation exists once for each kind.
//
// Header lines: tokens are separated by blanks, tabs, "(" and ")". A line
// gives an entry when its first token is exactly "#define", its second
// begins with the prefix (case-sensitive; the prefix alone qualifies) and
// its third is a non-empty run of decimal digits; anything after the third
// token is ignored, every other line is skipped silently.
//
// Lookup files: one line per entry in header order, the name as it stood in
// the header, ";" and the id in decimal, each line ended by CR LF; an empty
// entry list gives an empty file. The file is replaced atomically.
//
// Line reading: lines end at LF, and one CR before the line end is dropped,
// so files with CR LF and LF line ends read alike.
//
// Paths are narrow Windows-form texts (the one UTF-8 rule of narrow paths).
//
// Errors: no operation reports an error of its own. A missing header gives
// an empty lookup file, a missing lookup file empty tables, an output file
// that cannot be written is skipped. The only exception is the conversion
// error of a header number above 2147483647, std::out_of_range with the
// text "stoi argument out of range", raised to the caller before any file
// is written. Running out of memory raises nothing: the lookup file is then
// not written (one already there stays as it was), and a load leaves the
// tables as they were.
//
// Threads: the tables are not locked. A load must not run while another
// thread loads or looks up the same kind; look-ups alone may run at once.
#ifndef WRENLIB_TOOLS_IDPARSER_H_
#define WRENLIB_TOOLS_IDPARSER_H_

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Wrenlib/WrenlibExport.h"

namespace IdParser {

// Parses the header at `headerPath` with the prefix "IDD_" (dialogs) or
// "PMNU_" (menus) and writes the lookup file at `outputPath`.
WRENLIB_API void create_id_lookup_file_idd(const std::string& headerPath,
                                           const std::string& outputPath);
WRENLIB_API void create_id_lookup_file_pmnu(const std::string& headerPath,
                                            const std::string& outputPath);

// Empties the kind's tables and fills them from the lookup file at `path`.
// For each line the name is the text before the first ";" and the id is
// the number the text after it begins with (white space and a sign
// allowed); a line without ";" serves whole as both. A line whose id text
// does not begin with a number, or whose number lies outside the 32-bit
// range, is skipped and the other lines load. An id or a name already
// present keeps its first entry.
WRENLIB_API void load_id_lookup_idd(const std::string& path);
WRENLIB_API void load_id_lookup_pmnu(const std::string& path);

// The name of `id`; the decimal text of `id` when no entry has it.
WRENLIB_API std::string get_name_for_id_idd(int id);
WRENLIB_API std::string get_name_for_id_pmnu(int id);

// The id of `name` (exact, case-sensitive); -1 when no entry has it.
WRENLIB_API int get_id_for_name_idd(const std::string& name);
WRENLIB_API int get_id_for_name_pmnu(const std::string& name);

}  // namespace IdParser

#endif  // WRENLIB_TOOLS_IDPARSER_H_
