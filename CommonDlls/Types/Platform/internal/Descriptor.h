// An open file descriptor owned by one scope: closed when it goes away, or
// earlier through Close, which reports whether the close succeeded, unless
// Release hands it over.
#ifndef TYPES_PLATFORM_INTERNAL_DESCRIPTOR_H_
#define TYPES_PLATFORM_INTERNAL_DESCRIPTOR_H_

#include <unistd.h>

namespace platform {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now; false when the close reports an error (data not written).
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }
  // Hands the descriptor over to the caller, who closes it.
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_DESCRIPTOR_H_
