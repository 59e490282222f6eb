// The one mapper between the Windows-form paths the system's rules work on
// and native Linux paths. Every file-system access goes through it.
//
// Windows form to native:
//   - a drive "X:" maps through the drive table (default: only C: -> "/");
//     a drive not in the table gives an empty path (it does not exist);
//   - "\\server\share\..." maps below the UNC root, or gives an empty path
//     while no UNC root is set;
//   - the device forms "\\?\" and "\\.\" are followed by a drive path
//     ("\\?\C:\...") or a UNC path ("\\?\UNC\server\share\...") and map like
//     it; a device form with any other rest gives an empty path;
//   - "\" and "/" are both separators in these forms: any two leading
//     separators start a UNC or device path ("//server/share", "//?/C:/");
//   - in a rooted path "." and ".." are resolved as Windows resolves them,
//     never above the drive root or the UNC share, so a path stays inside
//     the folder its drive or share maps to;
//   - a path that starts with a single "/" is native and passes unchanged;
//   - a path rooted with a single "\" ("\dir") is on drive C:;
//   - a relative path stays relative, "\" becoming "/";
//   - names keep their trailing dots, which the Windows file functions
//     drop: a native folder may end in a dot (a home or temporary folder
//     made outside the system), and every path below it must map back to
//     it;
//   - a path holding a zero unit (or byte) gives an empty path: a C-string
//     caller would otherwise see it cut short.
// An empty result means "no such path": callers treat it as not found.
//
// Native to Windows form: the longest root that holds the path names it: a
// drive root gives its drive ("/home/u" -> "C:\home\u"), the UNC root gives
// "\\server\share\..."; "/" becomes "\". Mapping the result back gives the
// same native path for every path this mapper produced.
//
// Narrow Windows-form text is decoded by the UTF-8 rule: as UTF-8 when it is
// well-formed UTF-8 holding at least one multi-byte sequence, else with the
// ANSI code page. The rule looks at the bytes alone, so one narrow name maps
// to one native name in every call. Native names are UTF-8.
//
// Thread safety: any thread may map; the tables are guarded by one lock.
#ifndef TYPES_PLATFORM_PATHMAPPER_H_
#define TYPES_PLATFORM_PATHMAPPER_H_

#include <cstddef>
#include <string>

#include "Types/TypesExport.h"

namespace platform {

TYPES_API std::string ToNativePath(const std::wstring& windows_path);
TYPES_API std::string ToNativePath(const std::string& windows_path);

// Windows form of a native path, wide and as UTF-8.
TYPES_API std::wstring FromNativePathW(const std::string& native_path);
TYPES_API std::string FromNativePath(const std::string& native_path);

// The UTF-8 rule of narrow path names: true when `text` is well-formed UTF-8
// (no overlong form, surrogate or value beyond U+10FFFF) holding at least
// one multi-byte sequence.
TYPES_API bool IsUtf8PathName(const char* text, std::size_t size);

// A narrow path name decoded to UTF-16 by the UTF-8 rule.
TYPES_API std::wstring DecodePathName(const std::string& narrow);

// Maps drive letter `drive` (case-free) to the native folder `native_root`;
// an empty root removes the drive. Returns false for a non-letter.
TYPES_API bool SetDriveRoot(wchar_t drive, const std::string& native_root);

// Native folder under which "\\server\share\..." paths live as
// "<root>/server/share/..."; empty switches UNC paths off.
TYPES_API void SetUncRoot(const std::string& native_root);

// Puts the tables back to their defaults (C: -> "/", no UNC root).
TYPES_API void ResetPathMapper();

}  // namespace platform

#endif  // TYPES_PLATFORM_PATHMAPPER_H_
