// Internal to Types: the binary file handle's opening for the library's own
// operations that build on it and give their own failure result (the
// message store's first load). It opens as VELFileID::Open does, but running
// out of memory throws std::bad_alloc, where Open gives false, which such a
// caller would take for a file that does not open. ClosedAtEnd closes a
// handle however a scope is left.
#ifndef TYPES_BASE_INTERNAL_FILEID_H_
#define TYPES_BASE_INTERNAL_FILEID_H_

#include "Types/Base/FileID.h"
#include "Types/Base/internal/OrOnException.h"

namespace TypesDll {
namespace internal {

struct FileIDAccess {
  static bool Open(VELFileID& file, const char* path, VELFileID::eMode mode) {
    return file.OpenUnguarded(path, mode, 0, nullptr);
  }
};

// Closes a handle however the scope is left: a handle keeps its descriptor
// until Close, also when a load that runs out of memory ends early.
class ClosedAtEnd {
 public:
  explicit ClosedAtEnd(VELFileID& file) : file_(file) {}
  ~ClosedAtEnd() {
    NothingLeaves([this] { file_.Close(); });
  }
  ClosedAtEnd(const ClosedAtEnd&) = delete;
  ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;

 private:
  VELFileID& file_;
};

}  // namespace internal
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_FILEID_H_
