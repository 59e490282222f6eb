// The one mapper between the Windows-form paths the system's rules work on
// and native Linux paths. Every file-system access goes through it.
//
// Windows form to native:
//   - a drive "X:" maps through the drive table (default: only C: -> "/");
//     a drive not in the table gives an empty path (it does not exist);
//   - "\\server\share\..." maps below the UNC root, or gives an empty path
//     while no UNC root is set;
//   - "\\?\" long-path prefixes are dropped; "\" becomes "/";
//   - in a rooted path "." and ".." are resolved as Windows resolves them,
//     never above the drive root or the UNC share, so a path stays inside
//     the folder its drive or share maps to;
//   - a path that already starts with "/" passes unchanged;
//   - a path rooted without a drive ("\dir") is on drive C:;
//   - a relative path stays relative.
// Native to Windows form: the longest drive root that holds the path gives
// its drive ("/home/u" -> "C:\home\u"), "/" becomes "\".
//
// Narrow Windows-form text is decoded by the UTF-8 rule of the conversion
// functions; native names are UTF-8.
//
// Thread safety: any thread may map; the tables are guarded by one lock.
#ifndef TYPES_PLATFORM_PATHMAPPER_H_
#define TYPES_PLATFORM_PATHMAPPER_H_

#include <string>

#include "Types/TypesExport.h"

namespace platform {

TYPES_API std::string ToNativePath(const std::wstring& windows_path);
TYPES_API std::string ToNativePath(const std::string& windows_path);

// Windows form of a native path, wide and as UTF-8.
TYPES_API std::wstring FromNativePathW(const std::string& native_path);
TYPES_API std::string FromNativePath(const std::string& native_path);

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
