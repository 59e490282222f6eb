/*
 * Builds lists of checks, each a pass flag with a label that quotes its input, for the path
 * helpers of File and for a cached loader. The extension rows run the narrow form and its UTF-16
 * conversion through the same calls. The other rows test prefix matching, absolute and relative
 * forms, roots and making a path relative. The cached loader is compared against a direct load of
 * the same file, several times. Every function returns its checks rather than stopping at the
 * first failure, so one run reports all mismatches.
 */
#include "Types/Base/internal/FileSelfTest.h"

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"

namespace TypesDll {
namespace FileSelfTest {
namespace {

// Each round adds two checks, so a present data file gives 1 + 4 × 2 = 9 checks in all.
constexpr int kCachedLoadRounds = 4;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::vector<Check> HasExtension() {
  const struct {
    const char* path;
    bool has;
    const char* extension;
    const char* cut;
  } rows[] = {
      {"test.txt", true, "txt", "test"},
      {"test", false, "", "test"},
      {"test.ddd.", false, "", "test.ddd"},
      {"test.rrr.444", true, "444", "test.rrr"},
      {"c:\\1.1\\test.txt", true, "txt", "c:\\1.1\\test"},
      {"c:\\1.1\\test", false, "", "c:\\1.1\\test"},
      {"c:\\1.1\\test.ddd.", false, "", "c:\\1.1\\test.ddd"},
      {"c:\\1.1\\test.rrr.444", true, "444", "c:\\1.1\\test.rrr"},
  };
  std::vector<Check> checks;
  // Each row adds six checks: has, get and cut, each in narrow and wide form. A trailing dot
  // counts as no extension, yet cut still removes it: "test.ddd." cuts to "test.ddd". The dot in
  // the folder "1.1" is never taken for an extension.
  for (const auto& row : rows) {
    std::string path = row.path;
    std::wstring wide = Convert::UTF8ToUTF16(path);
    std::string cut = path;
    File::cut_extension(cut);
    std::wstring cut_wide = wide;
    File::cut_extension(cut_wide);
    checks.push_back({File::has_extension(path) == row.has, "has_extension " + Quoted(path)});
    checks.push_back(
        {File::has_extension(wide) == row.has, "has_extension (wide) " + Quoted(path)});
    checks.push_back({File::get_extension(path) == row.extension, "get_extension " + Quoted(path)});
    checks.push_back({File::get_extension(wide) == Convert::UTF8ToUTF16(row.extension),
                      "get_extension (wide) " + Quoted(path)});
    checks.push_back({cut == row.cut, "cut_extension " + Quoted(path)});
    checks.push_back(
        {cut_wide == Convert::UTF8ToUTF16(row.cut), "cut_extension (wide) " + Quoted(path)});
  }
  return checks;
}

std::vector<Check> IsFilePointsTo() {
  const struct {
    const char* a;
    const char* b;
    bool points;
  } rows[] = {
      {"c:\\valami\\semmi", "c:\\valami\\semmi\\kecskebeka", true},
      {"C:\\Valami\\SEMMI", "c:\\valami\\semmi\\kecskebeka", true},
      {"c:\\valami\\semmi", "C:\\VALAMI\\Semmi\\KecskeBeka", true},
      {"akrmi", "semmi", false},
      {"akarmi", "semmi", false},
      {"akaarmi", "semmi", false},
      {"akaarmi", "akaarmi", true},
  };
  std::vector<Check> checks;
  for (const auto& row : rows) {
    checks.push_back({File::is_file_points_to(std::string(row.a), std::string(row.b)) == row.points,
                      "is_file_points_to " + Quoted(row.a) + " " + Quoted(row.b)});
  }
  return checks;
}

std::vector<Check> IsAbsolutePath() {
  std::vector<Check> checks;
  // A single leading backslash still counts as relative; only a drive letter or a double backslash
  // makes a path absolute.
  for (const char* path : {"path", "path.txt", "alda\\path.txt", "\\alda\\path.txt"}) {
    checks.push_back(
        {File::is_relative_path(std::string(path)) && !File::is_absolute_path(std::string(path)),
         "is_relative_path " + Quoted(path)});
  }
  for (const char* path : {"x:\\alda\\path.txt", "\\\\server\\alda\\path.txt"}) {
    checks.push_back(
        {File::is_absolute_path(std::string(path)) && !File::is_relative_path(std::string(path)),
         "is_absolute_path " + Quoted(path)});
  }
  const struct {
    const char* path;
    const char* root;
  } roots[] = {
      {"\\\\server\\alda\\path.txt", "\\\\server\\alda"},
      {"x:\\alda\\path.txt", "x:"},
      {"path.txt", ""},
  };
  for (const auto& row : roots) {
    checks.push_back(
        {File::get_root(std::string(row.path)) == row.root, "get_root " + Quoted(row.path)});
  }
  return checks;
}

std::vector<Check> MakeRelativePath() {
  const struct {
    const char* path;
    const char* base;
    bool made;
    const char* result;
  } rows[] = {
      {"c:\\1\\vector_hibas.txt", "c:\\1", true, "vector_hibas.txt"},
      {"c:\\1\\vector_hibas.txt", "c:\\1\\", true, "vector_hibas.txt"},
      {"c:\\1\\vector_hibas.txt", "c:\\2\\", false, "c:\\1\\vector_hibas.txt"},
      {"c:\\1\\vector_hibas.txt", "1\\", false, "c:\\1\\vector_hibas.txt"},
      {"vector_hibas.txt", "\\1\\", false, "vector_hibas.txt"},
      {"vector_hibas.txt", "", false, "vector_hibas.txt"},
      {"", "c:\\2\\", false, ""},
  };
  std::vector<Check> checks;
  for (const auto& row : rows) {
    std::string path = row.path;
    bool made = File::make_relative_path(path, row.base);
    checks.push_back({made == row.made && path == row.result,
                      "make_relative_path " + Quoted(row.path) + " " + Quoted(row.base)});
  }
  return checks;
}

std::vector<Check> CachedLoad(const std::wstring& data_file,
                              const std::function<std::string(const std::wstring&)>& cached_load) {
  std::vector<Check> checks;
  // Without a loader, this single failing check is the whole result.
  if (!cached_load) return {{false, "cached_load is not available"}};
  // A missing file must load as empty text.
  checks.push_back({cached_load(L"c:\\1\\ilyennincs").empty(), "cached_load of a missing file"});
  std::string expected;
  // The expected content comes from a direct load; without it, no round runs.
  if (!File::is_exists(data_file) || !File::load_file(data_file, expected)) {
    checks.push_back({false, "Missing data file: vector_hibas.txt"});
    return checks;
  }
  for (int round = 1; round <= kCachedLoadRounds; ++round) {
    std::string cached = cached_load(data_file);
    // Length and content are separate checks, so a report tells a shortened load from a changed
    // one.
    checks.push_back({cached.size() == expected.size(),
                      "cached_load length differs in round " + std::to_string(round)});
    checks.push_back(
        {cached == expected, "cached_load content differs in round " + std::to_string(round)});
  }
  return checks;
}

}  // namespace FileSelfTest
}  // namespace TypesDll
