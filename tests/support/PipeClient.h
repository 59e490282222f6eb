// The client end of a named pipe as tests (and the fake browser program)
// open it: a connection to the pipe's socket. Header-only, so programs that
// do not link the test support can use it too.
#ifndef TESTS_SUPPORT_PIPECLIENT_H_
#define TESTS_SUPPORT_PIPECLIENT_H_

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "Types/Platform/Pipe.h"

namespace tessaron_test {

// A connected socket descriptor for pipe `name` ("\\.\pipe\..."), or -1.
inline int ConnectPipe(const std::wstring& name) {
  const std::string path = platform::PipeSocketPath(name);
  if (path.empty()) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_PIPECLIENT_H_
