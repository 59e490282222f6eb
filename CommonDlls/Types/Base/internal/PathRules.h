// The path rules of File.h that other operations of the library build on,
// in the form that lets running out of memory throw std::bad_alloc. The
// exported forms give their failure result then (an empty text, false, a
// path left as it was), which a caller would take for a real answer: a
// missing file, a name without folder or extension. Otherwise the same
// rules give the same answers.
//
// Thread safety: no shared state; any thread may call.
#ifndef TYPES_BASE_INTERNAL_PATHRULES_H_
#define TYPES_BASE_INTERNAL_PATHRULES_H_

#include <string>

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
bool Exists(const std::string& path);
bool Exists(const std::wstring& path);

}  // namespace path_rules
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_PATHRULES_H_
