// The GPT pipe client against the pipe-server script (started through the
// Python handler, as in use) and against an in-process server for the
// failure paths. Waits for callbacks are bounded by 60 seconds, never
// measured.
#include "Wrenlib/Tools/GptClient.h"

#include <pthread.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <boost/test/unit_test.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/Base/GuidConvert.h"
#include "Types/Base/internal/GuidConvert.h"
#include "Types/Platform/PathMapper.h"
#include "Wrenlib/Tools/PythonHandler.h"
#include "support/ForkedProcesses.h"
#include "support/FramedPipePeer.h"
#include "support/LogCapture.h"

using Wrenlib::AI::Gpt::GPT;

namespace {

const char kScript[] = TESSARON_SOURCE_DIR "/tests/support/gpt_pipe_server.py";

// Results of callbacks, in the order they came.
class Results {
 public:
  GPT::ConnectCallback Connected() {
    return [this](bool ok) { Put(ok, L"<connect>"); };
  }
  GPT::ReplyCallback Reply() {
    return [this](bool ok, const std::wstring& reply) { Put(ok, reply); };
  }
  // The next result; fails the test after 60 seconds without one.
  std::pair<bool, std::wstring> Next() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!ready_.wait_for(lock, std::chrono::seconds(60), [this] { return !results_.empty(); })) {
      BOOST_FAIL("no callback came");
    }
    auto result = results_.front();
    results_.pop_front();
    return result;
  }
  std::size_t Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return results_.size();
  }
  void Put(bool ok, const std::wstring& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    results_.emplace_back(ok, reply);
    ready_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::pair<bool, std::wstring>> results_;
};

// The handler's settings for the length of a test.
struct GptFixture : tessaron_test::LogCapture {
  Wrenlib::Python::Handler& handler = Wrenlib::Python::Handler::GetInstance();
  Wrenlib::Python::Handler saved = handler;

  GptFixture() {
    handler.pyEXE = L"/usr/bin/python3";
    handler.pipeBufferSize = 16;  // replies are larger than one buffer
  }
  ~GptFixture() { handler = saved; }

  // Starts no server: InitServer only names the pipe, which a test serves.
  void NoServerProgram() { handler.pyEXE = L"/bin/true"; }

  // Whether the main log comes to hold `text` within 60 seconds. A worker
  // logs what its callback threw after the callback returned, so possibly
  // after later replies arrived.
  bool LogGets(const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (MainLog().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  std::wstring Script() const { return platform::FromNativePathW(kScript); }
  std::wstring RecordPath() const { return TypesDll::Convert::UTF8ToUTF16(dir.File("record.txt")); }
  std::vector<std::string> Recorded() const {
    return Lines(tessaron_test::ReadFileBytes(dir.File("record.txt")));
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1) {
      lines.push_back(text.substr(start, at - start));
    }
    return lines;
  }
};

// A server in this process: answers each request with "re:" + the request,
// `closeAfter` bytes of a cut reply when given.
struct InProcessServer {
  tessaron_test::FramedPipePeer peer;
  std::vector<std::string> requests;
  std::thread thread;

  explicit InProcessServer(const std::wstring& name) : peer(name) { BOOST_REQUIRE(peer.ok()); }
  ~InProcessServer() {
    peer.Stop();
    if (thread.joinable()) thread.join();
  }
  void Serve(int clients = 1) {
    thread = std::thread([this, clients] {
      for (int i = 0; i < clients && peer.Accept(); ++i) {
        std::string request;
        while (peer.ReadFrame(&request)) {
          requests.push_back(request);
          if (request == "$askGPT cut") {
            peer.WriteRaw(platform::PipeFrameHeader(10) + "abc");
            break;
          }
          peer.WriteFrame("re:" + request);
        }
        peer.server().Disconnect();
      }
    });
  }
};

// The text as Python's repr shows it inside quotes (ASCII without quotes).
std::string Repr(const std::wstring& text) {
  std::string out;
  for (const char c : TypesDll::Convert::UTF16ToUTF8(text)) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

BOOST_FIXTURE_TEST_SUITE(GptClient, GptFixture)

BOOST_AUTO_TEST_CASE(SessionWithTheScript) {
  GPT client;
  Results results;
  BOOST_TEST(!client.IsPipeClientInitialized());
  BOOST_REQUIRE(client.InitServer(Script(), L"record=" + RecordPath()));
  const std::wstring name = client.pipeName();
  const std::wstring prefix = L"\\\\.\\pipe\\Tessaron_Pipe_AI_GPT_";
  BOOST_TEST(name.compare(0, prefix.size(), prefix) == 0);
  BOOST_TEST(TypesDll::Convert::GUID::IsCompactGuidText(name.substr(prefix.size())));

  client.InitClient(results.Connected());
  BOOST_TEST((results.Next() == std::make_pair(true, std::wstring(L"<connect>"))));
  BOOST_TEST(client.IsPipeClientInitialized());

  client.SetLanguage(L"", results.Reply());
  BOOST_TEST((results.Next() == std::make_pair(true, std::wstring(L"lang:"))));
  client.InitGPT(L"model x", results.Reply());
  BOOST_TEST((results.Next() == std::make_pair(true, std::wstring(L"init:model x"))));
  // UTF-8 both ways; a reply of many buffers arrives whole; a zero byte ends it.
  client.Complete(L"caf\u00e9 \u20ac", results.Reply());
  BOOST_TEST((results.Next() == std::make_pair(true, std::wstring(L"echo:caf\u00e9 \u20ac"))));
  client.Complete(L"big 100003", results.Reply());
  const auto big = results.Next();
  BOOST_TEST(big.first);
  BOOST_TEST(big.second.size() == 100003u);
  BOOST_TEST((big.second.substr(99990) == L"0123456789012"));
  client.Complete(L"zero", results.Reply());
  BOOST_TEST((results.Next() == std::make_pair(true, std::wstring(L"before"))));

  // The server saw its arguments and each request as sent: no terminator,
  // one blank after each command word.
  const std::vector<std::string> expected = {
      "['PipeServer', '" + Repr(name) + "', '16', 'record=" + dir.File("record.txt") + "']",
      "b'$setGPTLang '",
      "b'$initGPT model x'",
      "b'$askGPT caf\\xc3\\xa9 \\xe2\\x82\\xac'",
      "b'$askGPT big 100003'",
      "b'$askGPT zero'",
  };
  BOOST_TEST(Recorded() == expected, boost::test_tools::per_element());
  BOOST_TEST(MainLog().empty());
}

BOOST_AUTO_TEST_CASE(WaitsForADelayedOrBusyServer) {
  for (const wchar_t* options : {L"delay=1500", L"busy=1500"}) {
    BOOST_TEST_CONTEXT(TypesDll::Convert::UTF16ToUTF8(options)) {
      GPT client;
      Results results;
      BOOST_REQUIRE(client.InitServer(Script(), options));
      client.InitClient(results.Connected());
      BOOST_TEST(results.Next().first);
      client.Complete(L"hi", results.Reply());
      BOOST_TEST((results.Next() == std::make_pair(true, std::wstring(L"echo:hi"))));
    }
  }
  BOOST_TEST(MainLog().empty());
}

BOOST_AUTO_TEST_CASE(UnloadEndsAnExchangeWithASilentServer) {
  Results results;
  {
    GPT client;
    BOOST_REQUIRE(client.InitServer(Script(), L""));
    client.InitClient(results.Connected());
    BOOST_REQUIRE(results.Next().first);
    client.Complete(L"silent", results.Reply());
  }  // the client goes while its exchange waits for a reply
  BOOST_TEST((results.Next() == std::make_pair(false, std::wstring())));
}

BOOST_AUTO_TEST_CASE(FailuresWithoutAConnection) {
  GPT client;
  Results results;
  client.InitClient(results.Connected());  // no InitServer yet
  BOOST_TEST((results.Next() == std::make_pair(false, std::wstring(L"<connect>"))));
  BOOST_TEST(MainLog().empty());

  client.Complete(L"x", results.Reply());
  BOOST_TEST((results.Next() == std::make_pair(false, std::wstring())));
  BOOST_TEST((MainLines().back().find("WriteFile to pipe failed.") != std::string::npos));

  BOOST_TEST((GPT::CensorAPIKey(L"") == L"****"));
  BOOST_TEST((GPT::CensorAPIKey(L"sk-123") == L"****"));
  BOOST_TEST(GPT::APIKeySeemsValid(L""));

  // An interpreter that cannot be started.
  handler.pyEXE = L"D:\\nowhere\\python.exe";
  BOOST_TEST(!client.InitServer(Script(), L""));
  BOOST_TEST((MainLines().back().find("InitServer - failed.") != std::string::npos));
}

// A worker ended inside its callback (pthread_exit, as a cancellation ends
// it) ends there: the worker's entry, which keeps every failure in, lets
// that unwinding pass (stopped, it would end the process), and the client
// joins the thread as any other. Run in a child, which is what a stopped
// unwinding ends.
BOOST_AUTO_TEST_CASE(AWorkerEndedInsideItsCallbackEndsAlone) {
  const pid_t child = tessaron_test::SpawnChild([] {
    {
      GPT client;
      client.Complete(L"x", [](bool, const std::wstring&) { ::pthread_exit(nullptr); });
    }
    return 0;
  });
  BOOST_TEST(tessaron_test::WaitExit(child) == 0);
}

BOOST_AUTO_TEST_CASE(ServerStartsAgainOnlyUntilConnected) {
  NoServerProgram();
  GPT client;
  Results results;
  BOOST_REQUIRE(client.InitServer(Script(), L""));
  const std::wstring first = client.pipeName();
  BOOST_REQUIRE(client.InitServer(Script(), L""));
  BOOST_TEST((client.pipeName() != first));

  InProcessServer server(client.pipeName());
  server.Serve();
  client.InitClient(results.Connected());
  BOOST_REQUIRE(results.Next().first);
  BOOST_TEST(!client.InitServer(Script(), L""));
  BOOST_TEST((MainLines().back().find("InitServer - already initialized.") != std::string::npos));
}

BOOST_AUTO_TEST_CASE(CommandsInLockOrderAndCallbacksOutsideTheLock) {
  NoServerProgram();
  GPT client;
  Results results;
  BOOST_REQUIRE(client.InitServer(Script(), L""));
  InProcessServer server(client.pipeName());
  server.Serve();
  client.InitClient(results.Connected());
  BOOST_REQUIRE(results.Next().first);

  client.Complete(L"one", results.Reply());
  client.Complete(L"two", results.Reply());
  std::vector<std::wstring> replies = {results.Next().second, results.Next().second};
  std::sort(replies.begin(), replies.end());
  BOOST_TEST(replies == (std::vector<std::wstring>{L"re:$askGPT one", L"re:$askGPT two"}),
             boost::test_tools::per_element());

  // A callback may send the next command; one that throws is logged, as a
  // fixed line, and the client goes on.
  client.SetLanguage(L"de", [&](bool, const std::wstring&) {
    client.InitGPT(L"next", results.Reply());
    throw std::runtime_error("host failure");
  });
  BOOST_TEST((results.Next() == std::make_pair(true, std::wstring(L"re:$initGPT next"))));
  client.Complete(L"after", results.Reply());
  BOOST_TEST((results.Next() == std::make_pair(true, std::wstring(L"re:$askGPT after"))));
  BOOST_TEST(LogGets("GPT - an exception was raised on a worker thread."));

  // The server received the requests in the order they took the lock, and
  // each reply went to its own request.
  BOOST_REQUIRE(server.requests.size() == 5u);
  BOOST_TEST(server.requests[2] == "$setGPTLang de");
}

BOOST_AUTO_TEST_CASE(CutReplyAndReplacedConnection) {
  NoServerProgram();
  GPT client;
  Results results;
  BOOST_REQUIRE(client.InitServer(Script(), L""));
  InProcessServer server(client.pipeName());
  server.Serve(2);
  client.InitClient(results.Connected());
  BOOST_REQUIRE(results.Next().first);
  client.Complete(L"cut", results.Reply());
  BOOST_TEST((results.Next() == std::make_pair(false, std::wstring())));
  BOOST_TEST((MainLines().back().find("ReadFile from pipe failed. 3 32") != std::string::npos));

  // Connecting again replaces the connection; the old one is closed, so
  // the server is free for the new one.
  client.InitClient(results.Connected());
  BOOST_REQUIRE(results.Next().first);
  client.Complete(L"again", results.Reply());
  BOOST_TEST((results.Next() == std::make_pair(true, std::wstring(L"re:$askGPT again"))));
}

BOOST_AUTO_TEST_CASE(OtherOpenErrorsAreLoggedWithTheirNumber) {
  // A private folder whose socket paths do not fit a socket address.
  tessaron_test::ScratchDir runtime;
  const std::string base = runtime.File(std::string(100, 'r'));
  BOOST_REQUIRE(boost::filesystem::create_directories(base));
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved_runtime = old != nullptr ? old : "";
  ::setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
  NoServerProgram();
  {
    GPT client;
    Results results;
    BOOST_REQUIRE(client.InitServer(Script(), L""));
    client.InitClient(results.Connected());
    BOOST_TEST(!results.Next().first);
  }
  if (old != nullptr) {
    ::setenv("XDG_RUNTIME_DIR", saved_runtime.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  BOOST_TEST((MainLines().back().find("Could not open pipe: 22") != std::string::npos));
}

BOOST_AUTO_TEST_CASE(UnloadStopsTheRetries) {
  NoServerProgram();
  Results results;
  {
    GPT client;
    BOOST_REQUIRE(client.InitServer(Script(), L""));
    client.InitClient(results.Connected());  // the pipe never comes
  }
  BOOST_TEST((results.Next() == std::make_pair(false, std::wstring(L"<connect>"))));
}

BOOST_AUTO_TEST_SUITE_END()
