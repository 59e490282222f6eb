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

// The same over texts in memory.
void ParseDefines(const std::string& text, const std::string& prefix, IdEntries& entries);
std::string LookupFileText(const IdEntries& entries);
IdTables ParseLookupText(const std::string& text);

}  // namespace IdParser

#endif  // WRENLIB_TOOLS_INTERNAL_IDPARSER_H_
