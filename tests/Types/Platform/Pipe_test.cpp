/*
 * Tests how Windows pipe names become Unix sockets: the name maps to a socket path in a per-user
 * private folder, PipeServer listens on it and exchanges raw bytes, and PipeConnection is the
 * client end that sends and receives length-framed messages. Each test builds a fresh pipe name
 * from random bytes so that runs do not collide on socket files. RuntimeDir swaps XDG_RUNTIME_DIR
 * for one test and puts it back afterwards. Server tests talk to the server through a raw socket
 * from ConnectPipe. Client tests talk to a FramedPipePeer, which accepts the connection and reads
 * or writes whole frames.
 */
#include "Types/Platform/Pipe.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "Types/Platform/internal/GuidGenerator.h"
#include "support/FramedPipePeer.h"
#include "support/PipeClient.h"
#include "support/Scratch.h"

namespace {

// Each of the 16 random bytes becomes a lowercase letter through b % 26, so byte 27 gives 'b'. The
// leaf is then "test_" and 16 letters, with no separator, dot or NUL of the kinds the SocketPaths
// test shows being refused.
std::wstring UniqueName() {
  uint8_t bytes[16];
  BOOST_REQUIRE(platform::CreateGuid(bytes));
  std::wstring name = L"\\\\.\\pipe\\test_";
  for (uint8_t b : bytes) name += static_cast<wchar_t>(L'a' + (b % 26));
  return name;
}

using tessaron_test::ConnectPipe;

// Points the private folder's base at `base` for the life of the object.
struct RuntimeDir {
  // had_ records whether the variable existed at all, so the destructor can tell "unset" apart
  // from "set to empty". The 1 passed to setenv overwrites any existing value.
  explicit RuntimeDir(const std::string& base) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
  }
  // The previous state is restored exactly: the old value is put back, or the variable is removed
  // if there was none.
  ~RuntimeDir() {
    if (had_) {
      ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }
  bool had_ = false;
  std::string old_;
};

}  // namespace

// The folder is the base, then "tessaron-pipes-", then the effective uid. A base that already ends
// in '/' gets no second slash. The "pipe" prefix matches in any case, and a non-ASCII leaf is
// stored as UTF-8, so U+00E9 becomes C3 A9.
BOOST_AUTO_TEST_CASE(SocketPaths) {
  RuntimeDir runtime("/run/x/");
  const std::string folder = "/run/x/tessaron-pipes-" + std::to_string(::geteuid()) + "/";
  BOOST_TEST(platform::PipeSocketPath(L"\\\\.\\pipe\\Name_1") == folder + "Name_1");
  BOOST_TEST(platform::PipeSocketPath(L"\\\\.\\PIPE\\n") == folder + "n");
  BOOST_TEST(platform::PipeSocketPath(std::wstring(L"\\\\.\\pipe\\\u00e9")) == folder + "\xc3\xa9");
  // The names refused are: an empty name, an empty leaf, the wrong prefix, a remote host, a nested
  // separator of either kind, "..", and a name without the "\\.\" prefix.
  const wchar_t* const refused[] = {L"",
                                    L"\\\\.\\pipe\\",
                                    L"\\\\.\\pipes\\a",
                                    L"\\\\host\\pipe\\a",
                                    L"\\\\.\\pipe\\a\\b",
                                    L"\\\\.\\pipe\\a/b",
                                    L"\\\\.\\pipe\\..",
                                    L"pipe\\a"};
  for (const wchar_t* const& name : refused) {
    // name refers to an element of the array, so its distance from the start is that row's index.
    BOOST_TEST_CONTEXT("name " << std::distance(refused, &name)) {
      BOOST_TEST(platform::PipeSocketPath(name).empty());
    }
  }
  // The explicit length of 11 keeps the NUL inside the string, and the name is refused rather than
  // cut at the NUL.
  BOOST_TEST(platform::PipeSocketPath(std::wstring(L"\\\\.\\pipe\\a\0b", 11)).empty());
  // A socket address holds 108 bytes with the terminator.
  const std::size_t room = 107 - folder.size();
  BOOST_TEST(!platform::PipeSocketPath(L"\\\\.\\pipe\\" + std::wstring(room, L'n')).empty());
  BOOST_TEST(platform::PipeSocketPath(L"\\\\.\\pipe\\" + std::wstring(room + 1, L'n')).empty());

  // A relative base is not used, and the folder falls back to /tmp.
  RuntimeDir relative("relative");
  BOOST_TEST(platform::PipeSocketPath(L"\\\\.\\pipe\\n") ==
             "/tmp/tessaron-pipes-" + std::to_string(::geteuid()) + "/n");
}

BOOST_AUTO_TEST_CASE(ExchangeAndClose) {
  const std::wstring name = UniqueName();
  platform::PipeServer server;
  BOOST_REQUIRE(server.Create(name));
  // Creating the pipe makes a socket file whose mode gives no permission to group or others.
  struct stat info {};
  BOOST_REQUIRE(::lstat(platform::PipeSocketPath(name).c_str(), &info) == 0);
  BOOST_TEST(S_ISSOCK(info.st_mode));
  BOOST_TEST((info.st_mode & 077) == 0u);

  const int client = ConnectPipe(name);
  BOOST_REQUIRE(client >= 0);
  BOOST_TEST((server.WaitForClient(nullptr) == platform::PipeServer::Wait::kConnected));
  // Waiting again on a server that already has a client reports kConnected again.
  BOOST_TEST((server.WaitForClient(nullptr) == platform::PipeServer::Wait::kConnected));

  // One read takes at most what it is given.
  const std::string big(9000, 'x');
  // 9000 bytes are sent and each Read is capped at 8191. The first read takes 8191 bytes and the
  // second takes the rest, 9000 - 8191 = 809.
  BOOST_REQUIRE(::send(client, big.data(), big.size(), 0) == 9000);
  std::string got;
  BOOST_TEST(server.Read(&got, 8191, nullptr));
  BOOST_TEST(got.size() == 8191u);
  BOOST_TEST(server.Read(&got, 8191, nullptr));
  BOOST_TEST(got.size() == 809u);

  BOOST_TEST(server.Write("hi", 2));
  char buffer[4] = {};
  BOOST_TEST(::recv(client, buffer, sizeof buffer, 0) == 2);

  // The client goes: reads see the end, writes fail without a signal.
  ::close(client);
  // A failed Read leaves the output string empty rather than holding the bytes of the previous
  // read.
  BOOST_TEST(!server.Read(&got, 10, nullptr));
  BOOST_TEST(got.empty());
  BOOST_TEST(!server.Write("x", 1));

  // Close removes the socket file, and after that no client can be waited for.
  server.Close();
  BOOST_TEST(::lstat(platform::PipeSocketPath(name).c_str(), &info) != 0);
  BOOST_TEST((server.WaitForClient(nullptr) == platform::PipeServer::Wait::kFailed));
}

BOOST_AUTO_TEST_CASE(WaitsStopWhenAsked) {
  const std::wstring name = UniqueName();
  platform::PipeServer server;
  BOOST_REQUIRE(server.Create(name));
  int asked = 0;
  // The stop callback is polled while the server waits. ++asked < 3 is true on calls 1 and 2 and
  // false on call 3, so the wait stops after exactly three calls.
  BOOST_TEST((server.WaitForClient([&asked] { return ++asked < 3; }) ==
              platform::PipeServer::Wait::kStopped));
  BOOST_TEST(asked == 3);

  // A client that connected before the wait was stopped still counts.
  const int client = ConnectPipe(name);
  BOOST_REQUIRE(client >= 0);
  // A client already queued is accepted even though the stop callback says stop at once.
  BOOST_TEST(
      (server.WaitForClient([] { return false; }) == platform::PipeServer::Wait::kConnected));
  std::string got;
  // When no data is pending, a stop request ends the read with false.
  BOOST_TEST(!server.Read(&got, 10, [] { return false; }));
  // What a client wrote before it ended is still read after the stop.
  BOOST_REQUIRE(::send(client, "x", 1, 0) == 1);
  ::close(client);
  // Bytes the client sent before closing are still delivered even though the stop callback says
  // stop.
  BOOST_TEST(server.Read(&got, 10, [] { return false; }));
  BOOST_TEST(got == "x");
}

BOOST_AUTO_TEST_CASE(PeersOfAnotherUserAreDropped) {
  const std::wstring name = UniqueName();
  // The server is told to accept only a uid that is not this process's. The peer's credentials
  // therefore fail the check: the server never counts a client as connected, and it closes the
  // socket, so recv sees end of stream (0).
  platform::PipeServer server(::geteuid() + 1);
  BOOST_REQUIRE(server.Create(name));
  const int client = ConnectPipe(name);
  BOOST_REQUIRE(client >= 0);
  int asked = 0;
  BOOST_TEST((server.WaitForClient([&asked] { return ++asked < 5; }) ==
              platform::PipeServer::Wait::kStopped));
  BOOST_TEST(!server.connected());
  char buffer[4];
  BOOST_TEST(::recv(client, buffer, sizeof buffer, 0) == 0);  // closed by the server
  ::close(client);
}

// The folder is made with mode 0700. A folder opened to 0755 is refused, and so is a symlink, even
// one that points to a private 0700 folder. The first scope runs with the folder created by the
// server itself.
BOOST_AUTO_TEST_CASE(FolderMustBePrivate) {
  tessaron_test::ScratchDir dir(tessaron_test::ShortParent());
  RuntimeDir runtime(dir.path());
  const std::string folder = dir.File("tessaron-pipes-" + std::to_string(::geteuid()));
  {
    platform::PipeServer server;
    BOOST_TEST(server.Create(L"\\\\.\\pipe\\p"));
    struct stat info {};
    BOOST_REQUIRE(::lstat(folder.c_str(), &info) == 0);
    BOOST_TEST((info.st_mode & 0777) == 0700u);
  }
  ::chmod(folder.c_str(), 0755);
  // The server in this scope is destroyed at its closing brace, so the chmod below acts on a
  // folder no server holds.
  BOOST_TEST(!platform::PipeServer().Create(L"\\\\.\\pipe\\p"));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(dir.File("elsewhere"));
  ::chmod(dir.File("elsewhere").c_str(), 0700);
  std::filesystem::create_directory_symlink(dir.File("elsewhere"), folder);
  BOOST_TEST(!platform::PipeServer().Create(L"\\\\.\\pipe\\p"));
  std::filesystem::remove(folder);

  // A stale socket is replaced; any other file of the name is not.
  std::filesystem::create_directories(folder);
  ::chmod(folder.c_str(), 0700);
  {
    platform::PipeServer first;
    BOOST_REQUIRE(first.Create(L"\\\\.\\pipe\\p"));
    platform::PipeServer second;
    // A second Create of the same name succeeds while the first server object still exists,
    // because it replaces the socket file.
    BOOST_TEST(second.Create(L"\\\\.\\pipe\\p"));
  }
  tessaron_test::WriteFileBytes(folder + "/p", "data");
  // A regular file in the socket's place makes Create fail, and the file's contents stay
  // untouched.
  BOOST_TEST(!platform::PipeServer().Create(L"\\\\.\\pipe\\p"));
  BOOST_TEST(tessaron_test::ReadFileBytes(folder + "/p") == "data");
}

// ---- The client end in message mode.

namespace {

using platform::PipeConnection;

// Connects, then switches the connection to message read mode. Either failure aborts the calling
// test through BOOST_REQUIRE.
std::unique_ptr<PipeConnection> Open(const std::wstring& name) {
  std::unique_ptr<PipeConnection> connection;
  int error = -1;
  BOOST_REQUIRE(
      (PipeConnection::Connect(name, &connection, &error) == PipeConnection::Open::kOpened));
  BOOST_REQUIRE(connection->SetMessageReadMode(&error));
  return connection;
}

}  // namespace

BOOST_AUTO_TEST_CASE(ClientSendsAndReceivesWholeMessages) {
  const std::wstring name = UniqueName();
  tessaron_test::FramedPipePeer peer(name);
  BOOST_REQUIRE(peer.ok());
  const auto client = Open(name);
  BOOST_REQUIRE(peer.Accept());

  int error = 0;
  BOOST_TEST(client->WriteMessage("hello", 5, &error));
  // An empty message is sent as a frame of its own and is read back as an empty frame.
  BOOST_TEST(client->WriteMessage("", 0, &error));
  std::string message;
  BOOST_TEST((peer.ReadFrame(&message) && message == "hello"));
  BOOST_TEST((peer.ReadFrame(&message) && message.empty()));

  // A message larger than the buffer arrives in pieces; the last completes it.
  BOOST_TEST(peer.WriteFrame("0123456789"));
  BOOST_TEST(peer.WriteFrame(""));
  char buffer[4];
  std::size_t got = 0;
  // With a 4-byte buffer the 10-byte message arrives as 4, 4 and 2 bytes. Only the last piece
  // reports kComplete.
  const PipeConnection::Read expected[] = {PipeConnection::Read::kMoreData,
                                           PipeConnection::Read::kMoreData,
                                           PipeConnection::Read::kComplete};
  std::string joined;
  for (const PipeConnection::Read want : expected) {
    BOOST_TEST((client->ReadMessage(buffer, sizeof buffer, &got, &error) == want));
    joined.append(buffer, got);
  }
  BOOST_TEST(joined == "0123456789");
  // The empty frame written after it completes with zero bytes and does not report kMoreData.
  BOOST_TEST((client->ReadMessage(buffer, sizeof buffer, &got, &error) ==
              PipeConnection::Read::kComplete));
  BOOST_TEST(got == 0u);
}

BOOST_AUTO_TEST_CASE(ClientReadFailures) {
  // got is the number of bytes the failed read still placed in the buffer, and error is the
  // errno-style code it reports.
  struct Case {
    const char* what;
    std::string bytes;  // what the server sends before it goes
    std::size_t got;    // bytes of the failed read
    int error;
  };
  const Case cases[] = {
      {"end before any frame", "", 0, EPIPE},
      {"end inside the length", std::string("\x05\x00", 2), 0, EPIPE},
      {"end inside the message", platform::PipeFrameHeader(10) + "abc", 3, EPIPE},
      {"frame above the limit", platform::PipeFrameHeader(platform::kMaxPipeMessage + 1) + "abc", 0,
       EMSGSIZE},
  };
  for (const Case& c : cases) {
    BOOST_TEST_CONTEXT(c.what) {
      const std::wstring name = UniqueName();
      tessaron_test::FramedPipePeer peer(name);
      BOOST_REQUIRE(peer.ok());
      const auto client = Open(name);
      BOOST_REQUIRE(peer.Accept());
      BOOST_TEST(peer.WriteRaw(c.bytes));
      // Only the truncation cases end the connection. The oversized frame fails on its header
      // alone, with EMSGSIZE and no bytes delivered.
      if (c.error == EPIPE) peer.server().Disconnect();
      char buffer[64];
      // 99 is set first so that the test can see the failed read overwrite got.
      std::size_t got = 99;
      int error = 0;
      BOOST_TEST((client->ReadMessage(buffer, sizeof buffer, &got, &error) ==
                  PipeConnection::Read::kFailed));
      BOOST_TEST(got == c.got);
      BOOST_TEST(error == c.error);
      // Nothing after a broken frame can be read or written any more.
      BOOST_TEST((client->ReadMessage(buffer, sizeof buffer, &got, &error) ==
                  PipeConnection::Read::kFailed));
      // A connection whose read failed stays failed for both directions.
      BOOST_TEST(!client->WriteMessage("x", 1, &error));
    }
  }
}

BOOST_AUTO_TEST_CASE(ClientOpenOutcomes) {
  std::unique_ptr<PipeConnection> connection;
  int error = 0;
  const std::wstring name = UniqueName();
  BOOST_TEST(
      (PipeConnection::Connect(name, &connection, &error) == PipeConnection::Open::kNotFound));
  BOOST_TEST(!connection);
  BOOST_TEST((PipeConnection::Connect(L"\\\\.\\pipe\\a\\b", &connection, &error) ==
              PipeConnection::Open::kFailed));
  // A malformed name is a failure of its own, EINVAL, and is not reported as not found.
  BOOST_TEST(error == EINVAL);

  // A socket left behind by a server that ended counts as no pipe.
  {
    platform::PipeServer server;
    BOOST_REQUIRE(server.Create(name));
    // The socket is created before Close, but it is bound only afterwards. Binding needs the path
    // to be free, so the REQUIRE on bind also checks that Close removed the file. The socket is
    // bound but never listened on, so a connect to it is refused, and Connect reports kNotFound.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    server.Close();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = platform::PipeSocketPath(name);
    // size() + 1 copies the terminating NUL into sun_path.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    BOOST_REQUIRE(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
    ::close(stale);
    BOOST_TEST(
        (PipeConnection::Connect(name, &connection, &error) == PipeConnection::Open::kNotFound));
    ::unlink(path.c_str());
  }

  // A server of another user is not talked to.
  tessaron_test::FramedPipePeer peer(name);
  BOOST_REQUIRE(peer.ok());
  // This overload names the uid the server must run as. A server of another uid gives kNotFound,
  // not kFailed.
  BOOST_TEST((PipeConnection::Connect(name, ::geteuid() + 1, &connection, &error) ==
              PipeConnection::Open::kNotFound));
  BOOST_TEST(!connection);
}

BOOST_AUTO_TEST_CASE(BusyPipeIsWaitedFor) {
  const std::wstring name = UniqueName();
  tessaron_test::FramedPipePeer peer(name);
  BOOST_REQUIRE(peer.ok());
  // The listen queue holds two clients that are not yet accepted.
  const int first = ConnectPipe(name);
  const int second = ConnectPipe(name);
  BOOST_REQUIRE((first >= 0 && second >= 0));
  std::unique_ptr<PipeConnection> connection;
  int error = 0;
  BOOST_TEST((PipeConnection::Connect(name, &connection, &error) == PipeConnection::Open::kBusy));
  // A zero timeout, or a stop callback that says stop, ends WaitAvailable with false while the
  // pipe is still full.
  BOOST_TEST(!PipeConnection::WaitAvailable(name, 0, nullptr));
  BOOST_TEST(!PipeConnection::WaitAvailable(name, 10000, [] { return false; }));

  // Room again: the connection that found it is the one the next open gets.
  BOOST_REQUIRE(peer.Accept());
  peer.server().Disconnect();
  // Accepting and dropping one blocker frees a slot, so the wait succeeds. The server then accepts
  // in queue order: the second blocker first, then the client.
  BOOST_TEST(PipeConnection::WaitAvailable(name, 10000, nullptr));
  const auto client = Open(name);
  BOOST_REQUIRE(peer.Accept());  // the second blocker
  peer.server().Disconnect();
  BOOST_REQUIRE(peer.Accept());  // the client
  BOOST_TEST(client->WriteMessage("me", 2, &error));
  std::string message;
  BOOST_TEST((peer.ReadFrame(&message) && message == "me"));
  // No further client was queued by the wait.
  peer.server().Disconnect();
  // A stop callback that says stop at once returns kStopped only when nothing is queued. This
  // shows that WaitAvailable left no extra connection behind.
  BOOST_TEST(
      (peer.server().WaitForClient([] { return false; }) == platform::PipeServer::Wait::kStopped));
  ::close(first);
  ::close(second);
}

BOOST_AUTO_TEST_CASE(ShutdownEndsABlockedRead) {
  const std::wstring name = UniqueName();
  tessaron_test::FramedPipePeer peer(name);
  BOOST_REQUIRE(peer.ok());
  const auto client = Open(name);
  BOOST_REQUIRE(peer.Accept());
  PipeConnection::Read result = PipeConnection::Read::kComplete;
  // The reader blocks because the peer sends nothing. Shutdown may run before or after the read
  // starts, and the read must report kFailed either way. result is read only after join, which
  // orders the thread's write before the check.
  std::thread reader([&] {
    char buffer[8];
    std::size_t got = 0;
    int error = 0;
    result = client->ReadMessage(buffer, sizeof buffer, &got, &error);
  });
  client->Shutdown();
  reader.join();
  BOOST_TEST((result == PipeConnection::Read::kFailed));
}
