// The path rules and the folder walk of File.h that other operations of
// the system build on, in the form that lets running out of memory throw
// std::bad_alloc. The exported forms give their failure result then (an
// empty text, false, a path left as it was, the count of a walk so far),
// which a caller would take for a real answer: a missing file, a name
// without folder or extension, a folder without the entries left. Otherwise
// the same rules give the same answers. Exported for the tools library,
// which builds on them in the same way.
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
// get_root, get_extension and to_lower.
TYPES_API std::string FileName(const std::string& path);
TYPES_API std::wstring FileName(const std::wstring& path);
TYPES_API std::string FileNameCutExtension(const std::string& path);
TYPES_API std::wstring FileNameCutExtension(const std::wstring& path);
TYPES_API std::string FilePath(const std::string& path);
TYPES_API std::wstring FilePath(const std::wstring& path);
TYPES_API std::string Root(const std::string& path);
TYPES_API std::wstring Root(const std::wstring& path);
TYPES_API std::string Extension(const std::string& path);
TYPES_API std::wstring Extension(const std::wstring& path);
TYPES_API std::string ToLower(const std::string& text);
TYPES_API std::wstring ToLower(const std::wstring& text);

// As File::add_slash_to_path.
TYPES_API void AddSlash(std::string& path);
TYPES_API void AddSlash(std::wstring& path);

// As File::is_file_points_to.
TYPES_API bool PointsTo(const std::string& a, const std::string& b);
TYPES_API bool PointsTo(const std::wstring& a, const std::wstring& b);

// As File::is_exists, is_directory and create_directories.
TYPES_API bool Exists(const std::string& path);
TYPES_API bool Exists(const std::wstring& path);
TYPES_API bool IsDirectory(const std::string& path);
TYPES_API bool IsDirectory(const std::wstring& path);
TYPES_API bool CreateDirectories(const std::string& path);
TYPES_API bool CreateDirectories(const std::wstring& path);

// As File::delete_file and create_backup_file.
TYPES_API bool DeleteFile(const std::string& path);
TYPES_API bool DeleteFile(const std::wstring& path);
TYPES_API std::string CreateBackup(const std::string& path);
TYPES_API std::wstring CreateBackup(const std::wstring& path);

// As File::enumerate_files: `kinds` is one of File::eFiles. An exception
// `callback` raises ends the walk and reaches the caller, as does one of
// the walk's own.
TYPES_API int32_t EnumerateFiles(const std::string& pattern,
                                 const std::function<bool(const std::string&)>& callback,
                                 bool recursive, int kinds);
TYPES_API int32_t EnumerateFiles(const std::wstring& pattern,
                                 const std::function<bool(const std::wstring&)>& callback,
                                 bool recursive, int kinds);
// As EnumerateFiles, for a caller that keeps what it finds for the process
// (NoAnswer.h): a folder that cannot be listed for a reason that says
// nothing about it (no descriptor free, an I/O error) raises NoAnswer,
// where EnumerateFiles ends the walk as for a folder that is not there.
TYPES_API int32_t EnumerateFilesAnswered(const std::string& pattern,
                                         const std::function<bool(const std::string&)>& callback,
                                         bool recursive, int kinds);

}  // namespace path_rules
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_PATHRULES_H_
