#include "Types/Platform/internal/System.h"

#include <pwd.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Types/Base/internal/NoAnswer.h"

namespace platform {
namespace {

// The first buffer for the account's entry, and the largest one tried.
constexpr std::size_t kEntryBuffer = 16384;
constexpr std::size_t kMaxEntryBuffer = std::size_t{1} << 20;

}  // namespace

uint32_t CurrentProcessId() { return static_cast<uint32_t>(::getpid()); }

uint32_t CurrentThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

bool FillRandom(void* buffer, std::size_t size) {
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    ssize_t got = ::getrandom(out + done, size - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::memset(buffer, 0, size);
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

std::string UserProfileFolderAnswered() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/') return home;
  // An entry larger than the buffer gives ERANGE: it is read again into a
  // larger one, up to a bound no real entry comes near.
  for (std::size_t size = kEntryBuffer;; size *= 2) {
    std::vector<char> buffer(size);
    struct passwd entry {};
    struct passwd* found = nullptr;
    const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (error == 0) {
      // No entry for this account is an answer too.
      return found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/'
                 ? std::string(found->pw_dir)
                 : std::string();
    }
    if (error == ENOMEM) throw std::bad_alloc();
    if (error != ERANGE || size >= kMaxEntryBuffer) throw TypesDll::internal::NoAnswer();
  }
}

std::string UserProfileFolder() {
  return TypesDll::internal::OrWithoutAnswer(std::string(), UserProfileFolderAnswered);
}

}  // namespace platform
