#include "Types/Platform/internal/DriveType.h"

#include <sys/vfs.h>

#include <mutex>
#include <utility>

#include "Types/Platform/PathMapper.h"

namespace platform {
namespace {

struct ProbeSlot {
  std::mutex mutex;
  FileSystemTypeProbe probe;
};

ProbeSlot& Slot() {
  static ProbeSlot slot;
  return slot;
}

bool StatfsType(const std::string& native_path, std::int64_t* type) {
  struct statfs info {};
  if (statfs(native_path.c_str(), &info) != 0) return false;
  *type = static_cast<std::int64_t>(info.f_type);
  return true;
}

}  // namespace

bool IsNetworkFileSystemType(std::int64_t type) {
  // The magic numbers of <linux/magic.h> and of the file systems that keep
  // theirs to themselves; f_type is a signed long, so compare the low 32 bits.
  switch (static_cast<std::uint32_t>(type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x5346414F:  // AFS
    case 0x6B414653:  // kAFS
    case 0x73757245:  // Coda
    case 0x564C:      // NCP
    case 0x01021997:  // 9P
    case 0x00C36400:  // Ceph
    case 0x0BD00BD0:  // Lustre
    case 0x47504653:  // GPFS
    case 0x013111A8:  // IBRIX
    case 0x61636673:  // ACFS
      return true;
    default:
      return false;
  }
}

bool IsRemoteDrive(const std::wstring& root) {
  if (root.size() != 3) return false;
  wchar_t letter = root[0];
  bool is_letter = (letter >= L'A' && letter <= L'Z') || (letter >= L'a' && letter <= L'z');
  if (!is_letter || root[1] != L':' || (root[2] != L'\\' && root[2] != L'/')) return false;
  std::string native = ToNativePath(root);
  if (native.empty()) return false;
  FileSystemTypeProbe probe;
  {
    std::lock_guard<std::mutex> lock(Slot().mutex);
    probe = Slot().probe;
  }
  std::int64_t type = 0;
  bool known = probe ? probe(native, &type) : StatfsType(native, &type);
  return known && IsNetworkFileSystemType(type);
}

void SetFileSystemTypeProbe(FileSystemTypeProbe probe) {
  std::lock_guard<std::mutex> lock(Slot().mutex);
  Slot().probe = std::move(probe);
}

}  // namespace platform
