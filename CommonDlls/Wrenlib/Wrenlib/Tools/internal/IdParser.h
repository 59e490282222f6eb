// Internal to Wrenlib: the steps of the resource-id maps, shared by both
// kinds, over files and over texts in memory.
#ifndef WRENLIB_TOOLS_INTERNAL_IDPARSER_H_
#define WRENLIB_TOOLS_INTERNAL_IDPARSER_H_

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Wrenlib/Tools/IdParser.h"

namespace IdParser {

// Header entries in line order; names and ids may repeat.
using IdEntries = std::vector<std::pair<std::string, int>>;

// One kind's tables.
struct IdTables {
  std::unordered_map<int, std::string> names;  // id -> name
  std::unordered_map<std::string, int> ids;    // name -> id
};

// Replaces `entries` by the entries of the header at `headerPath`; empty
// when it cannot be read. Throws as described above.
void parse_define_ids(const std::string& headerPath, const std::string& prefix, IdEntries& entries);
// Writes the lookup file of `entries` to `outputPath`; false when it could
// not be written.
bool write_id_lookup_file(const std::string& outputPath, const IdEntries& entries);

// load_id_lookup_idd and load_id_lookup_pmnu for a caller that keeps the
// tables for the process (Types/Base/internal/NoAnswer.h): a lookup file
// that cannot be read for a reason that passes (no descriptor free, an I/O
// error) raises TypesDll::internal::NoAnswer with the kind's tables as they
// were, and running out of memory raises std::bad_alloc; a file that is not
// there empties them, as there.
void LoadDialogTablesAnswered(const std::string& path);
void LoadMenuTablesAnswered(const std::string& path);

// The same over texts in memory.
void ParseDefines(const std::string& text, const std::string& prefix, IdEntries& entries);
std::string LookupFileText(const IdEntries& entries);
IdTables ParseLookupText(const std::string& text);

}  // namespace IdParser

#endif  // WRENLIB_TOOLS_INTERNAL_IDPARSER_H_
