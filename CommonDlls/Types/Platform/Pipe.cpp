#include "Types/Platform/Pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "Types/Platform/CodePage.h"
#include "Types/Platform/internal/CancellationHeldOff.h"
#include "Types/Platform/internal/Descriptor.h"

namespace platform {
namespace {

constexpr wchar_t kPipePrefix[] = L"\\\\.\\pipe\\";
constexpr std::size_t kPipePrefixLength = sizeof kPipePrefix / sizeof kPipePrefix[0] - 1;
constexpr int kPollMs = 50;

bool SamePrefix(const std::wstring& name) {
  if (name.size() <= kPipePrefixLength) return false;
  for (std::size_t i = 0; i < kPipePrefixLength; ++i) {
    wchar_t c = name[i];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (c != kPipePrefix[i]) return false;
  }
  return true;
}

std::string PrivateFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string base = runtime != nullptr && runtime[0] == '/' ? runtime : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base != "/") base += '/';
  return base + "tessaron-pipes-" + std::to_string(::geteuid());
}

// Creates the private folder when missing; true when it is a folder (not a
// link) of this user that nobody else may enter.
bool EnsurePrivateFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

void CloseFd(int* fd) {
  if (*fd >= 0) ::close(*fd);
  *fd = -1;
}

// Waits until `fd` is readable: 1 readable, 0 stopped, -1 poll failed.
// `keep_waiting` is asked before each look, so the last look after it said
// stop still sees what arrived before (a client that wrote, or connected,
// and then ended).
int WaitReadable(int fd, const std::function<bool()>& keep_waiting) {
  for (;;) {
    const bool last = keep_waiting && !keep_waiting();
    pollfd entry{fd, POLLIN, 0};
    const int ready = ::poll(&entry, 1, last ? 0 : kPollMs);
    if (ready > 0) return 1;
    if (ready < 0 && errno != EINTR) return -1;
    if (last) return 0;
  }
}

// Waits until `fd` is ready for `events`: false, with the errno, when poll
// fails; a hang-up or error counts as ready, so the next call reports it.
bool WaitReady(int fd, short events, int* error) {
  for (;;) {
    pollfd entry{fd, events, 0};
    if (::poll(&entry, 1, -1) >= 0) return true;
    if (errno != EINTR) {
      *error = errno;
      return false;
    }
  }
}

// One non-blocking connect to the socket at `path`; the connected socket
// goes to `*connected`.
PipeConnection::Open ConnectSocket(const std::string& path, Descriptor* connected, int* error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket.valid()) {
    *error = errno;
    return PipeConnection::Open::kFailed;
  }
  int status;
  while ((status = ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address),
                             sizeof address)) != 0 &&
         errno == EINTR) {
  }
  if (status == 0) {
    *connected = std::move(socket);
    return PipeConnection::Open::kOpened;
  }
  *error = errno;
  switch (*error) {
    case ENOENT:
    case ECONNREFUSED:  // a socket file that no server listens on any more
      return PipeConnection::Open::kNotFound;
    case EAGAIN:  // the listen queue is full
      return PipeConnection::Open::kBusy;
    default:
      return PipeConnection::Open::kFailed;
  }
}

// Connections that WaitAvailable made, by socket path, each kept for the
// next Connect of its name. One that cannot be kept (memory runs out for
// its entry) is closed.
class Reserved {
 public:
  void Put(const std::string& path, Descriptor fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = fds_.find(path);
    if (found != fds_.end()) {
      found->second = std::move(fd);
    } else {
      fds_.emplace(path, std::move(fd));
    }
  }
  // The connection kept for `path`; none (not valid) when there is none.
  Descriptor Take(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = fds_.find(path);
    if (found == fds_.end()) return Descriptor(-1);
    Descriptor fd = std::move(found->second);
    fds_.erase(found);
    return fd;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Descriptor> fds_;
};

Reserved& ReservedConnections() {
  static Reserved reserved;
  return reserved;
}

}  // namespace

std::string PipeFrameHeader(std::size_t size) {
  std::string header(kPipeFrameHeader, '\0');
  for (std::size_t i = 0; i < kPipeFrameHeader; ++i) {
    header[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  }
  return header;
}

std::size_t PipeFrameLength(const unsigned char* header) {
  std::size_t size = 0;
  for (std::size_t i = kPipeFrameHeader; i > 0; --i) size = (size << 8) | header[i - 1];
  return size;
}

std::string PipeSocketPath(const std::wstring& pipe_name) {
  if (!SamePrefix(pipe_name) || pipe_name.find(L'\0') != std::wstring::npos) return std::string();
  const std::wstring name = pipe_name.substr(kPipePrefixLength);
  if (name.find_first_of(L"\\/") != std::wstring::npos || name == L"." || name == L"..")
    return std::string();
  const std::string path = PrivateFolder() + "/" + Utf16ToUtf8(name.data(), name.size());
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) return std::string();
  return path;
}

PipeServer::PipeServer() : allowed_uid_(::geteuid()) {}

PipeServer::PipeServer(uid_t allowed_uid) : allowed_uid_(allowed_uid) {}

// A destructor that closes a descriptor runs with the thread's
// cancellation held off: acting in the close, it would end the process.
PipeServer::~PipeServer() {
  const CancellationHeldOff cancellation;
  Close();
}

bool PipeServer::Create(const std::wstring& pipe_name) {
  Close();
  std::string path = PipeSocketPath(pipe_name);
  if (path.empty() || !EnsurePrivateFolder(PrivateFolder())) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  // Only a socket left behind by an earlier server is replaced.
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode) || ::unlink(path.c_str()) != 0) return false;
  }
  // The server takes the socket and its path only once it listens: what
  // fails before leaves it holding nothing.
  Descriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listener.valid() ||
      ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return false;
  }
  if (::chmod(path.c_str(), 0600) != 0 || ::listen(listener.get(), 1) != 0) {
    ::unlink(path.c_str());
    return false;
  }
  listener_ = listener.Release();
  path_ = std::move(path);
  return true;
}

PipeServer::Wait PipeServer::WaitForClient(const std::function<bool()>& keep_waiting) {
  if (client_ >= 0) return Wait::kConnected;
  if (listener_ < 0) return Wait::kFailed;
  for (;;) {
    const int ready = WaitReadable(listener_, keep_waiting);
    if (ready < 0) return Wait::kFailed;
    if (ready == 0) return Wait::kStopped;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client >= 0) {
      ucred peer{};
      socklen_t size = sizeof peer;
      if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
          peer.uid == allowed_uid_) {
        client_ = client;
        return Wait::kConnected;
      }
      ::close(client);  // another user's process: dropped, the wait goes on
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
      return Wait::kFailed;
    }
  }
}

bool PipeServer::Read(std::string* bytes, std::size_t max_bytes,
                      const std::function<bool()>& keep_waiting) {
  bytes->clear();
  if (client_ < 0 || max_bytes == 0) return false;
  if (WaitReadable(client_, keep_waiting) <= 0) return false;
  bytes->resize(max_bytes);
  ssize_t got;
  while ((got = ::recv(client_, bytes->data(), max_bytes, 0)) < 0 && errno == EINTR) {
  }
  bytes->resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return got > 0;
}

bool PipeServer::Write(const void* data, std::size_t size) {
  if (client_ < 0) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = ::send(client_, p, size, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

void PipeServer::Disconnect() { CloseFd(&client_); }

void PipeServer::Close() {
  Disconnect();
  CloseFd(&listener_);
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

PipeConnection::Open PipeConnection::Connect(const std::wstring& pipe_name,
                                             std::unique_ptr<PipeConnection>* connection,
                                             int* error) {
  return Connect(pipe_name, ::geteuid(), connection, error);
}

// The socket is the connection's from its making (or its taking from the
// reserved ones) to its handing over; the thread's cancellation is held off
// throughout, so that none acts in the connect or in a close on the way.
PipeConnection::Open PipeConnection::Connect(const std::wstring& pipe_name, uid_t server_uid,
                                             std::unique_ptr<PipeConnection>* connection,
                                             int* error) {
  const CancellationHeldOff cancellation;
  connection->reset();
  *error = 0;
  const std::string path = PipeSocketPath(pipe_name);
  if (path.empty()) {
    *error = EINVAL;
    return Open::kFailed;
  }
  Descriptor fd = ReservedConnections().Take(path);
  if (!fd.valid()) {
    const Open opened = ConnectSocket(path, &fd, error);
    if (opened != Open::kOpened) return opened;
  }
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) {
    *error = errno != 0 ? errno : EPROTO;
    return Open::kFailed;
  }
  if (peer.uid != server_uid) {
    *error = ENOENT;
    return Open::kNotFound;
  }
  // The object is made before it takes the socket: running out of memory
  // for it leaves the socket to `fd`, which closes it.
  std::unique_ptr<PipeConnection> made(new PipeConnection(-1));
  made->fd_ = fd.Release();
  *connection = std::move(made);
  return Open::kOpened;
}

bool PipeConnection::WaitAvailable(const std::wstring& pipe_name, int timeout_ms,
                                   const std::function<bool()>& keep_waiting) {
  const std::string path = PipeSocketPath(pipe_name);
  if (path.empty()) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (keep_waiting && !keep_waiting()) return false;
    Open opened;
    {
      // Each try holds the thread's cancellation off from the socket's
      // making to its keeping, as Connect does; the pause between tries
      // holds nothing.
      const CancellationHeldOff cancellation;
      Descriptor fd(-1);
      int error = 0;
      opened = ConnectSocket(path, &fd, &error);
      if (opened == Open::kOpened) {
        ReservedConnections().Put(path, std::move(fd));
        return true;
      }
    }
    if (opened != Open::kBusy) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        deadline - now, std::chrono::milliseconds(kPollMs)));
  }
}

PipeConnection::~PipeConnection() {
  const CancellationHeldOff cancellation;
  ::close(fd_);
}

bool PipeConnection::SetMessageReadMode(int* error) {
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    *error = errno;
    return false;
  }
  return true;
}

bool PipeConnection::WriteMessage(const void* data, std::size_t size, int* error) {
  if (size > kMaxPipeMessage) {
    *error = EMSGSIZE;
    return false;
  }
  std::string frame = PipeFrameHeader(size);
  frame.append(static_cast<const char*>(data), size);
  const char* p = frame.data();
  std::size_t left = frame.size();
  while (left > 0) {
    const ssize_t put = ::send(fd_, p, left, MSG_NOSIGNAL);
    if (put > 0) {
      p += put;
      left -= static_cast<std::size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (WaitReady(fd_, POLLOUT, error)) continue;
    } else {
      *error = put < 0 ? errno : EPIPE;
    }
    // Half a frame on the wire: nothing after it could be understood.
    Shutdown();
    return false;
  }
  return true;
}

bool PipeConnection::ReadExact(unsigned char* buffer, std::size_t size, std::size_t* got,
                               int* error) {
  *got = 0;
  while (*got < size) {
    const ssize_t n = ::recv(fd_, buffer + *got, size - *got, 0);
    if (n > 0) {
      *got += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (WaitReady(fd_, POLLIN, error)) continue;
      return false;
    }
    *error = n == 0 ? EPIPE : errno;
    return false;
  }
  return true;
}

PipeConnection::Read PipeConnection::ReadMessage(void* buffer, std::size_t size, std::size_t* got,
                                                 int* error) {
  *got = 0;
  if (size == 0) {
    *error = EINVAL;
    return Read::kFailed;
  }
  if (!in_message_) {
    unsigned char header[kPipeFrameHeader];
    std::size_t header_got = 0;
    if (!ReadExact(header, sizeof header, &header_got, error)) {
      Shutdown();
      return Read::kFailed;
    }
    left_ = PipeFrameLength(header);
    if (left_ > kMaxPipeMessage) {
      *error = EMSGSIZE;
      Shutdown();  // the rest of the stream cannot be framed any more
      return Read::kFailed;
    }
    in_message_ = true;
  }
  const std::size_t want = std::min(size, left_);
  if (!ReadExact(static_cast<unsigned char*>(buffer), want, got, error)) {
    Shutdown();
    return Read::kFailed;
  }
  left_ -= want;
  if (left_ > 0) return Read::kMoreData;
  in_message_ = false;
  return Read::kComplete;
}

void PipeConnection::Shutdown() { ::shutdown(fd_, SHUT_RDWR); }

}  // namespace platform
