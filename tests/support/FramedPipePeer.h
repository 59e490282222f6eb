// The server end of a message-mode pipe for tests: a PipeServer that reads
// and writes whole frames (a 4-byte little-endian length, then the bytes).
// Waits give up after 30 seconds, so a broken client fails the test instead
// of hanging it, or at once after Stop.
#ifndef TESTS_SUPPORT_FRAMEDPIPEPEER_H_
#define TESTS_SUPPORT_FRAMEDPIPEPEER_H_

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "Types/Platform/Pipe.h"

namespace tessaron_test {

class FramedPipePeer {
 public:
  // Creates the pipe; `ok()` tells whether that worked.
  explicit FramedPipePeer(const std::wstring& name) : ok_(server_.Create(name)) {}

  bool ok() const { return ok_; }
  platform::PipeServer& server() { return server_; }

  // Waits for a client.
  bool Accept() {
    pending_.clear();
    return server_.WaitForClient(Deadline()) == platform::PipeServer::Wait::kConnected;
  }

  // The next whole message; false when the client went first.
  bool ReadFrame(std::string* message) {
    const auto keep_waiting = Deadline();
    for (;;) {
      if (pending_.size() >= platform::kPipeFrameHeader) {
        const std::size_t size =
            platform::PipeFrameLength(reinterpret_cast<const unsigned char*>(pending_.data()));
        if (pending_.size() >= platform::kPipeFrameHeader + size) {
          *message = pending_.substr(platform::kPipeFrameHeader, size);
          pending_.erase(0, platform::kPipeFrameHeader + size);
          return true;
        }
      }
      std::string chunk;
      if (!server_.Read(&chunk, 65536, keep_waiting)) return false;
      pending_ += chunk;
    }
  }

  bool WriteFrame(const std::string& message) {
    return WriteRaw(platform::PipeFrameHeader(message.size()) + message);
  }
  bool WriteRaw(const std::string& bytes) { return server_.Write(bytes.data(), bytes.size()); }

  // Ends the waits of Accept and ReadFrame (from any thread).
  void Stop() { stopped_ = true; }

 private:
  std::function<bool()> Deadline() const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    return [this, end] { return !stopped_ && std::chrono::steady_clock::now() < end; };
  }

  platform::PipeServer server_;
  bool ok_;
  std::atomic<bool> stopped_{false};
  std::string pending_;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_FRAMEDPIPEPEER_H_
