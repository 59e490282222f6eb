// Whether a drive lies on a network file system, in place of the Windows
// drive-type query. A drive root ("X:\", Windows form) is mapped to its native
// folder and the file system holding that folder is asked for its type
// (statfs); NFS, SMB/CIFS, AFS, Coda, NCP, 9P, Ceph, Lustre and the like count
// as remote.
//
// Tests replace the type query through SetFileSystemTypeProbe.
//
// Thread safety: any thread may ask; the probe is guarded by a lock and is
// called outside it.
#ifndef TYPES_PLATFORM_INTERNAL_DRIVETYPE_H_
#define TYPES_PLATFORM_INTERNAL_DRIVETYPE_H_

#include <cstdint>
#include <functional>
#include <string>

#include "Types/TypesExport.h"

namespace platform {

// True when `root` is a drive root, a letter, ":" and a separator, whose
// native folder lies on a network file system. Anything else, a drive not in
// the mapper's table and a folder whose type cannot be read give false.
bool IsRemoteDrive(const std::wstring& root);

// True when `type` (statfs's f_type) is the magic number of a network file
// system.
bool IsNetworkFileSystemType(std::int64_t type);

// Reads the file-system type of the native folder into `type`; false when
// it cannot be read.
using FileSystemTypeProbe = std::function<bool(const std::string& native_path, std::int64_t* type)>;

// Replaces the statfs query; an empty probe restores it.
void SetFileSystemTypeProbe(FileSystemTypeProbe probe);

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_DRIVETYPE_H_
