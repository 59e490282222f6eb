// Internal to Types: the binary file handle's opening and reading for the
// library's own operations that build on it and give their own failure
// result (the message store's load of its file). They open and read as
// VELFileID::Open and Read do, but running out of memory throws
// std::bad_alloc, where Open gives false, which such a caller would take for
// a file that does not open; and they give the errno of an open or read of
// the file that failed, so that such a caller can tell a file that answers
// (missing, unreadable, cut short) from a failure that passes (NoAnswer.h).
// ClosedAtEnd closes a handle however a scope is left.
#ifndef TYPES_BASE_INTERNAL_FILEID_H_
#define TYPES_BASE_INTERNAL_FILEID_H_

#include "Types/Base/FileID.h"
#include "Types/Base/internal/OrOnException.h"

namespace TypesDll {
namespace internal {

// `error` gets the errno of the open or read of the file that failed, and
// is left as it was where the call failed otherwise (a path that names no
// file, the end of the file, a sticky error).
struct FileIDAccess {
  static bool Open(VELFileID& file, const char* path, VELFileID::eMode mode, int& error) {
    return file.OpenUnguarded(path, mode, 0, nullptr, error);
  }
  static bool Read(VELFileID& file, void* dst, std::int32_t count, int& error) {
    return file.ReadBytes(dst, count, error);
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
