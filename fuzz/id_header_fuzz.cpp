// Resource headers and id lookup files: any bytes as a header, for both
// prefixes, and as a lookup file.
//
// Invariants: parsing never crashes and throws nothing but the range error
// with its fixed text; every entry's name begins with the prefix and holds
// no separator or line feed; the lookup text has one CR LF line per entry;
// when no name holds ";", loading that text maps every name to its first
// id and every id to its first name. Loading the raw bytes never crashes
// and gives no more entries than lines.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "FuzzCheck.h"
#include "Wrenlib/Tools/IdParser.h"
#include "Wrenlib/Tools/internal/IdParser.h"

namespace {

std::size_t Count(const std::string& text, const char* piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos;
       at = text.find(piece, at + std::strlen(piece))) {
    ++count;
  }
  return count;
}

void CheckHeader(const std::string& text, const std::string& prefix) {
  IdParser::IdEntries entries;
  try {
    IdParser::ParseDefines(text, prefix, entries);
  } catch (const std::out_of_range& error) {
    Check(std::string(error.what()) == "stoi argument out of range", "the range error's text");
    return;
  }
  bool semicolon = false;
  std::unordered_map<std::string, int> firstId;
  std::unordered_map<int, std::string> firstName;
  for (const auto& entry : entries) {
    const std::string& name = entry.first;
    Check(name.compare(0, prefix.size(), prefix) == 0, "a name begins with the prefix");
    Check(name.find_first_of(" \t()\n", 0, 5) == std::string::npos, "a name is one token");
    Check(entry.second >= 0, "an id is a digit string's value");
    semicolon = semicolon || name.find(';') != std::string::npos;
    firstId.emplace(name, entry.second);
    firstName.emplace(entry.second, name);
  }
  const std::string lookup = IdParser::LookupFileText(entries);
  Check(Count(lookup, "\r\n") == entries.size(), "one line per entry");
  if (semicolon) return;
  const IdParser::IdTables tables = IdParser::ParseLookupText(lookup);
  Check(tables.ids == firstId, "every name maps to its first id");
  Check(tables.names == firstName, "every id maps to its first name");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckHeader(text, "IDD_");
  CheckHeader(text, "PMNU_");
  const IdParser::IdTables tables = IdParser::ParseLookupText(text);
  Check(tables.names.size() <= Count(text, "\n") + 1, "no more ids than lines");
  Check(tables.ids.size() <= Count(text, "\n") + 1, "no more names than lines");
  return 0;
}
