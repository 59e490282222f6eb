/*
 * Walks a folder tree and builds two texts: a checksum text and a report of duplicated default
 * sets. createChecksum filters files by lower-cased extension and stores each file's CRC-32, byte
 * sum and size in a map keyed by wide path. The map is joined only after the walk, so that part of
 * the text follows path order. Unreadable files are written to the text at once, so their lines
 * come before every sum. checkDuplicatedDefaultSets keeps the first ".def" file seen in each
 * lower-cased folder and pairs every later one with it.
 */
#include "Wrenlib/Tools/Checksums.h"

#include <cstdint>
#include <map>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Wrenlib/Crypt/Crc.h"
#include "Wrenlib/Tools/internal/FileTree.h"

namespace Wrenlib {
namespace Check {
namespace {

using TypesDll::File;

std::wstring LowerExtension(const std::wstring& path) {
  return File::get_extension(File::to_lower(path));
}

}  // namespace

bool createChecksum(std::wstring folder, const std::set<std::wstring>& extensions,
                    std::string& result) {
  result.clear();
  // Ordered by the wide path, so the text does not depend on the walk order.
  std::map<std::wstring, std::string> sums;
  ForEachFileBelow(folder, [&](const std::wstring& path) {
    // An empty set skips this filter, and the path is lower-cased first, so "A.DEF" matches "def".
    if (!extensions.empty() && extensions.count(LowerExtension(path)) == 0) return;
    std::uint32_t crc = 0;
    std::uint32_t sum = 0;
    std::uint64_t size = 0;
    if (Crypt::CRC::FileCrc32AndCheckSumAssembly(path.c_str(), crc, sum, size) != 0) {
      result += "Cannot open file: " + TypesDll::Convert::UTF16ToASCII(path) + "\n";
      return;
    }
    // The three numbers are joined with no separator: crc 12, sum 7 and size 3 give "1273".
    sums[path] = std::to_string(crc) + std::to_string(sum) + std::to_string(size);
  });
  for (const auto& entry : sums) result += entry.second;
  return true;
}

bool createTemplatesChecksum(std::wstring folder, std::string& result) {
  return createChecksum(std::move(folder), {L"def", L"set"}, result);
}

bool checkDuplicatedDefaultSets(std::wstring folder, std::string& report) {
  report.clear();
  // Folder (lower-case, with its backslash) -> its first default set.
  std::map<std::wstring, std::string> first;
  ForEachFileBelow(folder, [&](const std::wstring& path) {
    const std::wstring lower = File::to_lower(path);
    if (File::get_extension(lower) != L"def") return;
    const std::string converted = TypesDll::Convert::UTF16ToASCII(lower);
    auto inserted = first.emplace(File::get_file_path(lower), converted);
    if (!inserted.second) report += inserted.first->second + "\n" + converted + "\n";
  });
  return true;
}

}  // namespace Check
}  // namespace Wrenlib
