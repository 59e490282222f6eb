#include "Types/Platform/Pipe.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Types/Platform/CodePage.h"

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

}  // namespace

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

PipeServer::~PipeServer() { Close(); }

bool PipeServer::Create(const std::wstring& pipe_name) {
  Close();
  const std::string path = PipeSocketPath(pipe_name);
  if (path.empty() || !EnsurePrivateFolder(PrivateFolder())) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  // Only a socket left behind by an earlier server is replaced.
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode) || ::unlink(path.c_str()) != 0) return false;
  }
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener_ < 0) return false;
  if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    CloseFd(&listener_);
    return false;
  }
  path_ = path;
  if (::chmod(path.c_str(), 0600) != 0 || ::listen(listener_, 1) != 0) {
    Close();
    return false;
  }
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

}  // namespace platform
