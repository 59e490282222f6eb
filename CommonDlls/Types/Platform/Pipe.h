// Named pipes of the platform layer: a Windows pipe name "\\.\pipe\NAME" is
// a Unix domain stream socket NAME in a private folder of the current user,
// so only this user's processes can reach it, and the server also checks
// the uid of every peer that connects. The server side lives here: one
// listening socket, one connection at a time, byte mode.
//
// The private folder is "tessaron-pipes-<uid>" in $XDG_RUNTIME_DIR when that
// is an absolute path, else in "/tmp". It is created with mode 0700 when
// missing and used only when it is a real folder (no symbolic link) owned by
// the user with no rights for group or others.
//
// Thread safety: one PipeServer belongs to one thread at a time.
#ifndef TYPES_PLATFORM_PIPE_H_
#define TYPES_PLATFORM_PIPE_H_

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

#include "Types/TypesExport.h"

namespace platform {

// The socket path of the pipe named `pipe_name` ("\\.\pipe\" and a name
// without "\" or "/", case kept). Empty when the name has another form,
// holds a zero unit, or the path does not fit the 108 bytes of a socket
// address with its terminator. The folder is not created or checked.
TYPES_API std::string PipeSocketPath(const std::wstring& pipe_name);

// The server end of one named pipe.
class TYPES_API PipeServer {
 public:
  // How a wait for a client ended.
  enum class Wait { kConnected, kStopped, kFailed };

  // Peers must run as `allowed_uid`: the effective uid of this process by
  // default (tests pass another one to see a peer dropped).
  PipeServer();
  explicit PipeServer(uid_t allowed_uid);
  // Closes the connection and the listening socket and removes the socket.
  ~PipeServer();
  PipeServer(const PipeServer&) = delete;
  PipeServer& operator=(const PipeServer&) = delete;

  // Makes the private folder when needed and starts listening on the socket
  // of `pipe_name`; a stale socket file of that name is replaced. False
  // when the name has no socket path, the folder is not private, or the
  // socket cannot be made (then nothing is held).
  bool Create(const std::wstring& pipe_name);

  // Waits until a client of the allowed uid connects; a connection of any
  // other uid is closed at once and the wait goes on. `keep_waiting` (may be
  // empty) is asked before each look, about every 50 ms: when it gives false
  // one last look still takes a client that connected before, else the wait
  // ends with kStopped. A client already connected counts at once.
  Wait WaitForClient(const std::function<bool()>& keep_waiting);

  // One read of at most `max_bytes` from the connected client into `bytes`,
  // blocking until something arrives; `keep_waiting` is asked as above.
  // False (bytes empty) when no client is connected, the read fails, the
  // client closed its end, or the wait was stopped.
  bool Read(std::string* bytes, std::size_t max_bytes, const std::function<bool()>& keep_waiting);

  // Writes all `size` bytes to the connected client. A client that has gone
  // gives false, never a SIGPIPE.
  bool Write(const void* data, std::size_t size);

  // Closes the connection to the client; the socket goes on listening.
  void Disconnect();

  // Disconnects, closes the listening socket and removes the socket file.
  void Close();

  bool listening() const { return listener_ >= 0; }
  bool connected() const { return client_ >= 0; }

 private:
  uid_t allowed_uid_;
  int listener_ = -1;
  int client_ = -1;
  std::string path_;
};

}  // namespace platform

#endif  // TYPES_PLATFORM_PIPE_H_
