// Self-test checks of the path rules and of the file cache, for the
// self-test suite "TypesDll_File" (cases "has_extension",
// "is_file_points_to", "is_absolute_path", "cached_load" and
// "make_relative_path"). Each function runs its checks and returns every
// condition with the message the harness reports when it is false; the
// harness registers and reports them.
#ifndef TYPES_BASE_INTERNAL_FILESELFTEST_H_
#define TYPES_BASE_INTERNAL_FILESELFTEST_H_

#include <functional>
#include <string>
#include <vector>

#include "Types/Base/internal/StringSelfTest.h"

namespace TypesDll {
namespace FileSelfTest {

using Check = String::SelfTest::Check;

// has_extension, get_extension and cut_extension over eight names, narrow
// and wide.
std::vector<Check> HasExtension();

// is_file_points_to: containment ignoring case and a trailing backslash.
std::vector<Check> IsFilePointsTo();

// is_absolute_path, is_relative_path and get_root.
std::vector<Check> IsAbsolutePath();

// make_relative_path against absolute, relative and empty bases.
std::vector<Check> MakeRelativePath();

// The file cache's whole-file load: a missing file ("c:\1\ilyennincs")
// gives an empty text, and `data_file` ("vector_hibas.txt" of the case's
// data, as a Windows-form path) gives, four times in a row, exactly the
// bytes load_file reads. A missing data file gives the one failed check
// "Missing data file: vector_hibas.txt". `cached_load` is the cache's text
// form (TypesDll::File::cached_load), passed in by the harness.
std::vector<Check> CachedLoad(const std::wstring& data_file,
                              const std::function<std::string(const std::wstring&)>& cached_load);

}  // namespace FileSelfTest
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_FILESELFTEST_H_
