// Named pipes of the platform layer: a Windows pipe name "\\.\pipe\NAME" is
// a Unix domain stream socket NAME in a private folder of the current user,
// so only this user's processes can reach it, and the server also checks
// the uid of every peer that connects. The server side lives here: one
// listening socket, one connection at a time, byte mode. So does the client
// side in message mode (PipeConnection).
//
// Message mode on a byte stream: each message is a frame of a 4-byte
// little-endian length followed by that many bytes. Both ends of a
// message-mode pipe speak it; a frame longer than kMaxPipeMessage is refused
// before anything is allocated for it.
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
#include <memory>
#include <string>

#include "Types/TypesExport.h"

namespace platform {

// The socket path of the pipe named `pipe_name` ("\\.\pipe\" and a name
// without "\" or "/", case kept). Empty when the name has another form,
// holds a zero unit, or the path does not fit the 108 bytes of a socket
// address with its terminator. The folder is not created or checked.
TYPES_API std::string PipeSocketPath(const std::wstring& pipe_name);

// The longest message of a message-mode pipe, in bytes.
constexpr std::size_t kMaxPipeMessage = 16u << 20;
// The size of a frame's length prefix.
constexpr std::size_t kPipeFrameHeader = 4;

// The length prefix of a message of `size` bytes (at most kMaxPipeMessage).
TYPES_API std::string PipeFrameHeader(std::size_t size);

// The message length that the 4 prefix bytes at `header` give.
TYPES_API std::size_t PipeFrameLength(const unsigned char* header);

// The server end of one named pipe.
class TYPES_API PipeServer {
 public:
  // How a wait for a client ended.
  enum class Wait { kConnected, kStopped, kFailed };

  // Peers must run as `allowed_uid`: the effective uid of this process by
  // default (tests pass another one to see a peer dropped).
  PipeServer();
  explicit PipeServer(uid_t allowed_uid);
  // Closes the connection and the listening socket and removes the socket,
  // with the thread's cancellation held off.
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

// The client end of a named pipe in message mode: a connected socket.
//
// Errors are errno values; the end of the stream (the server closed its
// end, also in the middle of a frame) reads as EPIPE and a frame above
// kMaxPipeMessage as EMSGSIZE.
//
// Thread safety: reads belong to one thread at a time and so do writes;
// Shutdown may be called from any thread at any time and makes a blocked
// read or write return at once with an error.
class TYPES_API PipeConnection {
 public:
  // How an attempt to open a pipe ended.
  enum class Open {
    kOpened,
    kNotFound,  // no server listens on the name (or it runs as another user)
    kBusy,      // the server's queue of waiting clients is full
    kFailed,    // any other error (errno in `*error`)
  };
  // How one read ended.
  enum class Read {
    kComplete,  // the rest of the message fit: the message is complete
    kMoreData,  // the buffer is full and the message goes on
    kFailed,    // see `*error`
  };

  // Connects to the pipe `pipe_name` ("\\.\pipe\NAME"). The server's
  // uid is checked before anything is written: a server of another uid
  // than `server_uid` (the effective uid of this process by default) counts
  // as not found. A name without a socket path gives kFailed with EINVAL.
  // A connection reserved for this name by WaitAvailable is taken first.
  // Runs with the thread's cancellation held off: a thread cancelled
  // meanwhile ends as cancelled at its first cancellation point after the
  // call, which has handed its connection over or closed it.
  static Open Connect(const std::wstring& pipe_name, std::unique_ptr<PipeConnection>* connection,
                      int* error);
  static Open Connect(const std::wstring& pipe_name, uid_t server_uid,
                      std::unique_ptr<PipeConnection>* connection, int* error);

  // Waits up to `timeout_ms` for the pipe to take one more client. The
  // connection that shows it is reserved for the next Connect of the same
  // name in this process, so the server sees no extra client. False when
  // the time ran out, the pipe vanished, or `keep_waiting` (may be empty;
  // asked about every 50 ms) said to stop. Each try to connect holds the
  // thread's cancellation off until its connection is reserved; a
  // cancellation acts in the pauses between tries.
  static bool WaitAvailable(const std::wstring& pipe_name, int timeout_ms,
                            const std::function<bool()>& keep_waiting);

  // Closes the connection, with the thread's cancellation held off.
  ~PipeConnection();
  PipeConnection(const PipeConnection&) = delete;
  PipeConnection& operator=(const PipeConnection&) = delete;

  // Switches the connection to message reads: reads then deliver one
  // message at a time and block until data arrives. False, with the errno,
  // when the socket cannot be switched (it has been shut down).
  bool SetMessageReadMode(int* error);

  // Writes `size` bytes as one message. False, with the errno, when the
  // message is too long or the server has gone (no SIGPIPE).
  bool WriteMessage(const void* data, std::size_t size, int* error);

  // Reads the next chunk of the current message into `buffer` (`size`
  // bytes at most, above 0) and stores the byte count in `*got`. Blocks
  // until the chunk has arrived.
  Read ReadMessage(void* buffer, std::size_t size, std::size_t* got, int* error);

  // Shuts both directions down: blocked and later reads and writes fail.
  // The descriptor stays open until the object goes.
  void Shutdown();

 private:
  explicit PipeConnection(int fd) : fd_(fd) {}
  // Reads exactly `size` bytes; false, with the count that came in `*got`,
  // when the stream fails or ends first.
  bool ReadExact(unsigned char* buffer, std::size_t size, std::size_t* got, int* error);

  int fd_;
  std::size_t left_ = 0;     // bytes of the current message still to read
  bool in_message_ = false;  // its length prefix has been read
};

}  // namespace platform

#endif  // TYPES_PLATFORM_PIPE_H_
