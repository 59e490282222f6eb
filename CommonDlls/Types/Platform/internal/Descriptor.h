// Open files owned by one scope: a file descriptor, closed when it goes
// away, or earlier through Close, which reports whether the close
// succeeded, unless Release hands it over; and a folder listing, closed
// when it goes away. Whatever acquires one hands it to its owner at once,
// so that every way out (an exception's too) closes it.
#ifndef TYPES_PLATFORM_INTERNAL_DESCRIPTOR_H_
#define TYPES_PLATFORM_INTERNAL_DESCRIPTOR_H_

#include <dirent.h>
#include <unistd.h>

#include <memory>

namespace platform {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = other.Release();
    }
    return *this;
  }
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

// An open folder listing (opendir, fdopendir); null when none was opened.
struct ListingCloser {
  void operator()(DIR* listing) const { ::closedir(listing); }
};
using Listing = std::unique_ptr<DIR, ListingCloser>;

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_DESCRIPTOR_H_
