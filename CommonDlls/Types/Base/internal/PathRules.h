// The path rules and the folder walk of File.h that other operations of
// the system build on, in the form that lets running out of memory throw
// std::bad_alloc. The exported forms give their failure result then (an
// empty text, false, a path left as it was, the count of a walk so far),
// which a caller would take for a real answer: a missing file, a name
// without folder or extension, a folder without the entries left. Otherwise
// the same rules give the same answers.
//
// Thread safety: no shared state; any thread may call.
#ifndef TYPES_BASE_INTERNAL_PATHRULES_H_
#define TYPES_BASE_INTERNAL_PATHRULES_H_

#include <cstdint>
#include <functional>
#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace path_rules {

// As File::get_file_name, get_file_name_cut_extension, get_file_path,
// get_extension and to_lower.
std::string FileName(const std::string& path);
std::wstring FileName(const std::wstring& path);
std::string FileNameCutExtension(const std::string& path);
std::wstring FileNameCutExtension(const std::wstring& path);
std::string FilePath(const std::string& path);
std::wstring FilePath(const std::wstring& path);
std::string Extension(const std::string& path);
std::wstring Extension(const std::wstring& path);
std::string ToLower(const std::string& text);
std::wstring ToLower(const std::wstring& text);

// As File::add_slash_to_path.
void AddSlash(std::string& path);
void AddSlash(std::wstring& path);

// As File::is_exists.
TYPES_API bool Exists(const std::string& path);
TYPES_API bool Exists(const std::wstring& path);

// As File::enumerate_files: `kinds` is one of File::eFiles. An exception
// `callback` raises ends the walk and reaches the caller, as does one of
// the walk's own.
TYPES_API int32_t EnumerateFiles(const std::wstring& pattern,
                                 const std::function<bool(const std::wstring&)>& callback,
                                 bool recursive, int kinds);

}  // namespace path_rules
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_PATHRULES_H_
