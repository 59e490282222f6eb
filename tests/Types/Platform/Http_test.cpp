// The platform's web client against a local server: bodies, statuses,
// redirects, refused schemes, TLS verification, and the file it creates.
#include "Types/Platform/internal/Http.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "Types/Base/internal/OrOnException.h"
#include "support/CancelledThread.h"
#include "support/ForkedProcesses.h"
#include "support/LocalHttpServer.h"
#include "support/Scratch.h"

using tessaron_test::LocalHttpServer;
using tessaron_test::ReadFileBytes;
using tessaron_test::ScratchDir;
using tessaron_test::WriteFileBytes;

namespace {

struct Fetched {
  platform::HttpResult result;
  std::string body;
};

Fetched Fetch(const std::string& url, bool fail_on_error_status = true) {
  Fetched fetched;
  fetched.result = platform::HttpGet(
      url,
      [&fetched](const char* data, std::size_t size) {
        fetched.body.append(data, size);
        return true;
      },
      fail_on_error_status);
  return fetched;
}

}  // namespace

BOOST_AUTO_TEST_CASE(FetchesOverHttp) {
  LocalHttpServer server;
  const std::string big(300000, 'x');
  WriteFileBytes(server.root() + "/big.bin", big);
  const std::string closed = "http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort());
  const struct {
    std::string url;
    bool fail_on_error_status;
    bool ok;
    long status;
    std::string body;
  } rows[] = {
      {server.url() + "/big.bin", true, true, 200, big},
      {server.url() + "/status/404", true, false, 404, ""},
      {server.url() + "/status/500", true, false, 500, ""},
      // A caller that reads error replies gets the status and the body.
      {server.url() + "/status/404", false, true, 404, "status 404"},
      {server.url() + "/redirect?to=/big.bin", true, true, 200, big},
      {server.url() + "/redirect?to=" + server.url() + "/status/204", true, true, 204, ""},
      // A redirect to another scheme is refused, not followed.
      {server.url() + "/redirect?to=file:///etc/passwd", true, false, 302, ""},
      {closed + "/big.bin", true, false, 0, ""},
      {"file:///etc/passwd", true, false, 0, ""},
      {"ftp://127.0.0.1/x", true, false, 0, ""},
      {"127.0.0.1/big.bin", true, false, 0, ""},  // no scheme: not guessed
      {server.url() + std::string("/big.bin\0x", 10), true, false, 0, ""},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("url " << row.url << " fail_on_error " << row.fail_on_error_status) {
      Fetched fetched = Fetch(row.url, row.fail_on_error_status);
      BOOST_TEST(fetched.result.ok == row.ok);
      BOOST_TEST(fetched.result.status == row.status);
      BOOST_TEST(fetched.body == row.body);
      BOOST_TEST(fetched.result.error.empty() == row.ok);
    }
  }
}

// A sink that refuses a piece fails the transfer; what a sink raises is no
// failure of the transfer but the caller's own, and reaches it once the
// transfer has stopped: running out of memory while keeping the body too.
BOOST_AUTO_TEST_CASE(SinkThatStopsFailsTheTransferAndWhatItRaisesReachesTheCaller) {
  LocalHttpServer server;
  WriteFileBytes(server.root() + "/a.txt", std::string(300000, 'a'));
  const std::string url = server.url() + "/a.txt";
  int pieces = 0;
  platform::HttpResult stopped = platform::HttpGet(
      url,
      [&](const char*, std::size_t) {
        ++pieces;
        return false;
      },
      true);
  BOOST_TEST(!stopped.ok);
  BOOST_TEST(pieces == 1);
  pieces = 0;
  BOOST_CHECK_THROW(platform::HttpGet(
                        url,
                        [&](const char*, std::size_t) -> bool {
                          ++pieces;
                          throw std::runtime_error("full");
                        },
                        true),
                    std::runtime_error);
  BOOST_TEST(pieces == 1);
  BOOST_CHECK_THROW(
      platform::HttpGet(
          url, [](const char*, std::size_t) -> bool { throw std::bad_alloc(); }, true),
      std::bad_alloc);
  // Nothing of the stopped transfers is left to spoil the next.
  BOOST_TEST(Fetch(url).body.size() == 300000u);
}

// A thread cancelled while a sink runs, inside the guard of an operation
// that reports failure through its result (as a download is), finishes the
// transfer and ends as cancelled at its first cancellation point after the
// operation: the cancellation never acts inside libcurl's frames, which it
// would leave holding the transfer's socket. The sink cancels its own
// thread and then reaches a cancellation point. Run in a child, which a
// cancellation acting in a destructor would end.
BOOST_AUTO_TEST_CASE(AThreadCancelledInsideASinkEndsAsCancelledAfterTheTransfer) {
  LocalHttpServer server;
  WriteFileBytes(server.root() + "/a.txt", "body");
  const std::string url = server.url() + "/a.txt";
  const pid_t child = tessaron_test::SpawnChild([&url] {
    ::alarm(20);
    bool cancelled_in_sink = false;
    bool ok = false;
    const tessaron_test::ThreadRun run = tessaron_test::RunOnAThread(
        [&] {
          ok = TypesDll::internal::OrOnException(false, [&] {
            return platform::HttpGet(
                       url,
                       [&](const char*, std::size_t) {
                         if (!cancelled_in_sink) {
                           cancelled_in_sink = true;
                           ::pthread_cancel(::pthread_self());
                         }
                         ::usleep(1000);  // a cancellation point
                         return true;
                       },
                       true)
                .ok;
          });
        },
        false);
    return cancelled_in_sink && run.returned && ok && run.cancelled ? 0 : 1;
  });
  BOOST_TEST(tessaron_test::WaitExit(child) == 0);
}

BOOST_AUTO_TEST_CASE(VerifiesTheServersCertificate) {
  LocalHttpServer server(true);
  WriteFileBytes(server.root() + "/a.txt", "secret");
  // The system's store does not know the test authority: refused.
  Fetched untrusted = Fetch(server.url() + "/a.txt");
  BOOST_TEST(!untrusted.result.ok);
  BOOST_TEST(untrusted.body.empty());
  platform::SetHttpCaFileForTesting(server.ca_file());
  Fetched trusted = Fetch(server.url() + "/a.txt");
  // The certificate names 127.0.0.1, not localhost: the name is checked.
  Fetched wrong_name =
      Fetch("https://localhost:" + server.url().substr(server.url().rfind(':') + 1) + "/a.txt");
  platform::SetHttpCaFileForTesting("");
  BOOST_TEST(trusted.result.ok);
  BOOST_TEST(trusted.body == "secret");
  BOOST_TEST(!wrong_name.result.ok);
  BOOST_TEST(server.requests().size() == 1u);
}

BOOST_AUTO_TEST_CASE(HttpsIsNeverRedirectedToHttp) {
  LocalHttpServer secure(true);
  LocalHttpServer plain;
  WriteFileBytes(secure.root() + "/a.txt", "secure");
  WriteFileBytes(plain.root() + "/a.txt", "plain");
  // The https address in capitals: the scheme counts in any case.
  const std::string upper = "HTTPS" + secure.url().substr(5);
  const struct {
    std::string url;
    bool ok;
    long status;
    std::string body;
  } rows[] = {
      {secure.url() + "/redirect?to=" + plain.url() + "/a.txt", false, 302, ""},
      {upper + "/redirect?to=" + plain.url() + "/a.txt", false, 302, ""},
      {secure.url() + "/redirect?to=HTTP" + plain.url().substr(4) + "/a.txt", false, 302, ""},
      // Within https, and from http to https or to http, redirects are followed.
      {secure.url() + "/redirect?to=" + secure.url() + "/a.txt", true, 200, "secure"},
      {plain.url() + "/redirect?to=" + secure.url() + "/a.txt", true, 200, "secure"},
      {plain.url() + "/redirect?to=" + plain.url() + "/a.txt", true, 200, "plain"},
  };
  platform::SetHttpCaFileForTesting(secure.ca_file());
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("url " << row.url) {
      const Fetched fetched = Fetch(row.url);
      BOOST_TEST(fetched.result.ok == row.ok);
      BOOST_TEST(fetched.result.status == row.status);
      BOOST_TEST(fetched.body == row.body);
    }
  }
  platform::SetHttpCaFileForTesting("");
  // The refused redirects never reached the plain server.
  const std::vector<std::string> reached = {"/redirect?to=" + secure.url() + "/a.txt",
                                            "/redirect?to=" + plain.url() + "/a.txt", "/a.txt"};
  BOOST_TEST(plain.requests() == reached, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(DownloadToNewFile) {
  LocalHttpServer server;
  ScratchDir dir;
  WriteFileBytes(server.root() + "/a.txt", "content");

  const std::string target = dir.File("new");
  BOOST_TEST(platform::HttpDownloadToNewFile(server.url() + "/a.txt", target).ok);
  BOOST_TEST(ReadFileBytes(target) == "content");
  struct stat info {};
  BOOST_TEST_REQUIRE(::stat(target.c_str(), &info) == 0);
  BOOST_TEST((info.st_mode & 07777) == 0600u);

  // An existing name is never written over, nor removed.
  WriteFileBytes(dir.File("old"), "old");
  BOOST_TEST(!platform::HttpDownloadToNewFile(server.url() + "/a.txt", dir.File("old")).ok);
  BOOST_TEST(ReadFileBytes(dir.File("old")) == "old");

  // A symbolic link is not followed, whether its target exists or not.
  WriteFileBytes(dir.File("victim"), "victim");
  BOOST_TEST_REQUIRE(::symlink(dir.File("victim").c_str(), dir.File("link").c_str()) == 0);
  BOOST_TEST_REQUIRE(::symlink(dir.File("nowhere").c_str(), dir.File("dangling").c_str()) == 0);
  BOOST_TEST(!platform::HttpDownloadToNewFile(server.url() + "/a.txt", dir.File("link")).ok);
  BOOST_TEST(!platform::HttpDownloadToNewFile(server.url() + "/a.txt", dir.File("dangling")).ok);
  BOOST_TEST(ReadFileBytes(dir.File("victim")) == "victim");
  BOOST_TEST(::access(dir.File("nowhere").c_str(), F_OK) != 0);
  BOOST_TEST(::access(dir.File("link").c_str(), F_OK) == 0);

  // A failed download removes the file it created.
  BOOST_TEST(!platform::HttpDownloadToNewFile(server.url() + "/status/404", dir.File("gone")).ok);
  BOOST_TEST(::access(dir.File("gone").c_str(), F_OK) != 0);
  BOOST_TEST(!platform::HttpDownloadToNewFile(server.url() + "/a.txt", "").ok);
}

BOOST_AUTO_TEST_CASE(TotalTimeLimitEndsASlowTransfer) {
  tessaron_test::LocalHttpServer server;
  std::string body;
  const auto sink = [&body](const char* data, std::size_t size) {
    body.append(data, size);
    return true;
  };
  platform::HttpTimeouts timeouts;
  timeouts.total_seconds = 1;
  // The body comes 5 seconds after the headers: past the limit.
  const platform::HttpResult result =
      platform::HttpGet(server.url() + "/slow", sink, false, timeouts);
  BOOST_TEST(!result.ok);
  BOOST_TEST(result.status == 200);
  BOOST_TEST(body.empty());
}
