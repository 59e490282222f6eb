// Arbitrary bytes from a pipe server as message frames: the client's reads
// never crash, never take more than was sent, give exactly the frames the
// bytes hold, and refuse a frame above the limit before allocating for it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Types/Platform/Pipe.h"

namespace {

using platform::PipeConnection;

// The frames that `bytes` holds by the framing rule, up to the first that
// is cut or too long; `*broken` tells whether bytes were left over.
std::vector<std::string> Frames(const std::string& bytes, bool* broken) {
  std::vector<std::string> frames;
  std::size_t at = 0;
  *broken = false;
  while (at < bytes.size()) {
    if (bytes.size() - at < platform::kPipeFrameHeader) break;
    const std::size_t size =
        platform::PipeFrameLength(reinterpret_cast<const unsigned char*>(bytes.data() + at));
    if (size > platform::kMaxPipeMessage || bytes.size() - at - platform::kPipeFrameHeader < size) {
      break;
    }
    frames.push_back(bytes.substr(at + platform::kPipeFrameHeader, size));
    at += platform::kPipeFrameHeader + size;
  }
  *broken = at < bytes.size();
  return frames;
}

std::wstring PipeName() { return L"\\\\.\\pipe\\pipe_reply_fuzz_" + std::to_wstring(::getpid()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::PipeServer server;
  static const bool ready = server.Create(PipeName());
  if (!ready) std::abort();
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  std::unique_ptr<PipeConnection> client;
  int error = 0;
  if (PipeConnection::Connect(PipeName(), &client, &error) != PipeConnection::Open::kOpened ||
      !client->SetMessageReadMode(&error)) {
    std::abort();
  }
  if (server.WaitForClient(nullptr) != platform::PipeServer::Wait::kConnected) std::abort();
  std::thread writer([&bytes] {
    server.Write(bytes.data(), bytes.size());
    server.Disconnect();
  });

  // The client's loop: chunks of a small buffer make up each message.
  std::vector<std::string> got;
  std::string message;
  std::size_t total = 0;
  char buffer[7];
  for (;;) {
    std::size_t chunk = 0;
    const PipeConnection::Read read = client->ReadMessage(buffer, sizeof buffer, &chunk, &error);
    if (chunk > sizeof buffer) std::abort();
    total += chunk;
    if (read == PipeConnection::Read::kFailed) break;
    message.append(buffer, chunk);
    if (read == PipeConnection::Read::kComplete) {
      got.push_back(message);
      message.clear();
    }
  }
  writer.join();
  if (total > bytes.size()) std::abort();
  bool broken = false;
  if (got != Frames(bytes, &broken)) std::abort();
  return 0;
}
