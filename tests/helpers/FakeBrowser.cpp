// A stand-in for the external browser program, for the tests of browser
// requests. It is started as the real one is, with "type hwnd request result
// session", and follows the script in the file named by
// TESSARON_FAKE_BROWSER_SCRIPT, one step a line:
//   record           writes its arguments (each followed by a zero byte) to
//                    "<script>.args" and the request file's bytes to
//                    "<script>.request"
//   connect          connects to the session's pipe (exit 11 on failure)
//   send TEXT        sends TEXT and a zero byte
//   sendraw TEXT     sends TEXT alone
//   hangup           closes its end of the pipe
//   expect           reads 10 bytes and appends them to "<script>.received";
//                    exit 12 when the pipe closes first
//   result XML       writes XML (the rest of the line) as the result file
//   sleep MS         sleeps MS milliseconds
//   drain            reads until the pipe closes
//   exit N           ends with exit code N
//   crash            ends killed by SIGKILL
//   side             copies "inputGoogleMaps.txt" of its temporary folder
//                    ($TMPDIR, else /tmp) to "<script>.side"
// The end of the script ends it with 0. Paths on its command line are the
// Windows-form paths the request object wrote (backslashes doubled by the
// quoting); they are mapped to native paths as the libraries map them.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Types/Platform/CodePage.h"
#include "Types/Platform/PathMapper.h"
#include "support/PipeClient.h"

namespace {

bool WriteWhole(const std::string& path, const std::string& bytes, bool append = false) {
  const std::string temporary = path + ".tmp";
  std::string all = bytes;
  if (append) {
    std::ifstream old(path, std::ios::binary);
    std::ostringstream before;
    before << old.rdbuf();
    all = before.str() + bytes;
  }
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(all.data(), 1, all.size(), file) == all.size();
  if (std::fclose(file) != 0 || !written) return false;
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Native(const char* windows_path) {
  return platform::ToNativePath(std::string(windows_path));
}

bool SendAll(int fd, const std::string& bytes) {
  return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  const char* script_path = std::getenv("TESSARON_FAKE_BROWSER_SCRIPT");
  if (script_path == nullptr || argc != 6) return 2;
  const std::string base = script_path;
  std::istringstream script(ReadWhole(base));
  int pipe = -1;
  std::string line;
  while (std::getline(script, line)) {
    const std::size_t blank = line.find(' ');
    const std::string word = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    if (word == "record") {
      std::string args;
      for (int i = 0; i < argc; ++i) args += std::string(argv[i]) + '\0';
      if (!WriteWhole(base + ".request", ReadWhole(Native(argv[3]))) ||
          !WriteWhole(base + ".args", args))
        return 3;
    } else if (word == "connect") {
      const std::string session = argv[5];
      pipe = tessaron_test::ConnectPipe(L"\\\\.\\pipe\\TSBrowserWPF_" +
                                        platform::Utf8ToUtf16(session.data(), session.size()));
      if (pipe < 0) return 11;
    } else if (word == "send") {
      SendAll(pipe, rest + '\0');
    } else if (word == "sendraw") {
      SendAll(pipe, rest);
    } else if (word == "hangup") {
      ::close(pipe);
      pipe = -1;
    } else if (word == "expect") {
      std::string got;
      char buffer[10];
      while (got.size() < sizeof buffer) {
        const ssize_t n = ::recv(pipe, buffer, sizeof buffer - got.size(), 0);
        if (n <= 0) return 12;
        got.append(buffer, static_cast<std::size_t>(n));
      }
      WriteWhole(base + ".received", got, true);
    } else if (word == "result") {
      if (!WriteWhole(Native(argv[4]), rest)) return 4;
    } else if (word == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(rest.c_str())));
    } else if (word == "drain") {
      char buffer[64];
      while (::recv(pipe, buffer, sizeof buffer, 0) > 0) {
      }
    } else if (word == "side") {
      const char* temp = std::getenv("TMPDIR");
      const std::string folder = temp != nullptr && temp[0] == '/' ? temp : "/tmp";
      WriteWhole(base + ".side", ReadWhole(folder + "/inputGoogleMaps.txt"));
    } else if (word == "crash") {
      ::raise(SIGKILL);
    } else if (word == "exit") {
      return std::atoi(rest.c_str());
    }
  }
  return 0;
}
