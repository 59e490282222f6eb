#include "Wrenlib/Tools/IdParser.h"

#include <cstddef>
#include <stdexcept>

#include "Types/Base/File.h"
#include "Types/Base/StandardErrors.h"
#include "Types/Base/internal/CarriedPastGuard.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/WholeFileReads.h"
#include "Types/Platform/PathMapper.h"
#include "Wrenlib/Tools/internal/IdParser.h"

namespace IdParser {
namespace {

using TypesDll::File;

const char kDialogPrefix[] = "IDD_";
const char kMenuPrefix[] = "PMNU_";

IdTables& DialogTables() {
  static IdTables tables;
  return tables;
}

IdTables& MenuTables() {
  static IdTables tables;
  return tables;
}

// Calls `visit` with each line of `text`: lines end at LF, and one CR
// before the end of a line is dropped, as a text-mode read drops it.
template <typename Visit>
void ForEachLine(const std::string& text, Visit visit) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    if (end > start && text[end - 1] == '\r') --end;
    visit(text.substr(start, end - start));
    start = next;
  }
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '(' || c == ')'; }

// The next token of `line` from `at` on (empty when none is left); `at`
// moves past it.
std::string NextToken(const std::string& line, std::size_t& at) {
  while (at < line.size() && IsSeparator(line[at])) ++at;
  const std::size_t start = at;
  while (at < line.size() && !IsSeparator(line[at])) ++at;
  return line.substr(start, at - start);
}

bool IsDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Both operations run under one guard: running out of memory anywhere below
// ends the whole operation, with nothing written and the tables as they
// were. A header or lookup file that could not be read for want of memory
// is so no missing one, whose empty entries would replace the lookup file
// or empty the tables. The range error of a header number is carried past
// the guard to the caller.

void CreateLookupFile(const std::string& headerPath, const std::string& outputPath,
                      const char* prefix) {
  TypesDll::internal::OrOnExceptionCarrying<std::out_of_range>(false, [&](auto& range) {
    IdEntries entries;
    range.Run([&] { parse_define_ids(headerPath, prefix, entries); });
    write_id_lookup_file(outputPath, entries);
    return true;
  });
}

void Load(const std::string& path, IdTables& tables) {
  TypesDll::internal::OrOnException([&] {
    std::string text;
    if (!File::load_file(path, text)) text.clear();
    tables = ParseLookupText(text);
  });
}

// Load for keeping: the file is read as the file system answers it, and
// the tables are replaced only once it was.
void LoadAnswered(const std::string& path, IdTables& tables) {
  std::string text;
  TypesDll::internal::LoadTextAnswered(platform::ToNativePath(path), text, 0);
  tables = ParseLookupText(text);
}

std::string NameFor(const IdTables& tables, int id) {
  auto found = tables.names.find(id);
  return found != tables.names.end() ? found->second : std::to_string(id);
}

int IdFor(const IdTables& tables, const std::string& name) {
  auto found = tables.ids.find(name);
  return found != tables.ids.end() ? found->second : -1;
}

}  // namespace

void ParseDefines(const std::string& text, const std::string& prefix, IdEntries& entries) {
  entries.clear();
  ForEachLine(text, [&](const std::string& line) {
    std::size_t at = 0;
    if (NextToken(line, at) != "#define") return;
    std::string name = NextToken(line, at);
    if (name.compare(0, prefix.size(), prefix) != 0) return;
    const std::string number = NextToken(line, at);
    if (!IsDigits(number)) return;
    // Digits only, so the conversion can fail only by range; that error
    // reaches the caller before anything is written.
    entries.emplace_back(std::move(name), TypesDll::Convert::Stoi(number));
  });
}

std::string LookupFileText(const IdEntries& entries) {
  std::string text;
  for (const auto& entry : entries) {
    text += entry.first;
    text += ';';
    text += std::to_string(entry.second);
    text += "\r\n";
  }
  return text;
}

IdTables ParseLookupText(const std::string& text) {
  IdTables tables;
  ForEachLine(text, [&](const std::string& line) {
    const std::size_t semicolon = line.find(';');
    const std::string name = semicolon == std::string::npos ? line : line.substr(0, semicolon);
    const std::string number = semicolon == std::string::npos ? line : line.substr(semicolon + 1);
    int id = 0;
    try {
      id = TypesDll::Convert::Stoi(number);
    } catch (const std::invalid_argument&) {
      return;  // not a number: this line only is skipped
    } catch (const std::out_of_range&) {
      return;
    }
    tables.names.emplace(id, name);
    tables.ids.emplace(name, id);
  });
  return tables;
}

void parse_define_ids(const std::string& headerPath, const std::string& prefix,
                      IdEntries& entries) {
  std::string text;
  if (!File::load_file(headerPath, text)) text.clear();
  ParseDefines(text, prefix, entries);
}

bool write_id_lookup_file(const std::string& outputPath, const IdEntries& entries) {
  return File::save_to_file(outputPath, LookupFileText(entries), true);
}

void create_id_lookup_file_idd(const std::string& headerPath, const std::string& outputPath) {
  CreateLookupFile(headerPath, outputPath, kDialogPrefix);
}

void create_id_lookup_file_pmnu(const std::string& headerPath, const std::string& outputPath) {
  CreateLookupFile(headerPath, outputPath, kMenuPrefix);
}

void load_id_lookup_idd(const std::string& path) { Load(path, DialogTables()); }
void load_id_lookup_pmnu(const std::string& path) { Load(path, MenuTables()); }

void LoadDialogTablesAnswered(const std::string& path) { LoadAnswered(path, DialogTables()); }
void LoadMenuTablesAnswered(const std::string& path) { LoadAnswered(path, MenuTables()); }

std::string get_name_for_id_idd(int id) { return NameFor(DialogTables(), id); }
std::string get_name_for_id_pmnu(int id) { return NameFor(MenuTables(), id); }

int get_id_for_name_idd(const std::string& name) { return IdFor(DialogTables(), name); }
int get_id_for_name_pmnu(const std::string& name) { return IdFor(MenuTables(), name); }

}  // namespace IdParser
