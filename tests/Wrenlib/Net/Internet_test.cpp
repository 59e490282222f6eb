/*
 * Tests the internet helpers: reading host and port from a URL, the kept reachability check that
 * probes a test URL file or the public-site settings, cutting a registered browser command at its
 * placeholder, and opening a URL through a configured opener or the registered browser. The
 * Internet fixture installs TestClock so a test can step time by adding to g_now. It also points
 * both public sites at a closed port, so only what a test sets up can answer. Browser tests use
 * ArgvRecord to capture the argv a started program receives and compare it with the expected
 * arguments.
 */
#include "Wrenlib/Net/Internet.h"

#include <atomic>
#include <boost/test/unit_test.hpp>
#include <memory>
#include <string>
#include <vector>

#include "Types/Base/Registry.h"
#include "Wrenlib/Net/internal/Internet.h"
#include "support/ArgvRecord.h"
#include "support/LocalHttpServer.h"
#include "support/NetworkFixture.h"
#include "support/TcpListener.h"

namespace {

namespace Net = Wrenlib::Net;
namespace Settings = Wrenlib::Net::Settings;

// Time read by the reachability check; tests only ever add to it and never reset it, so each test
// relies on differences from whatever value it already holds.
std::atomic<std::int64_t> g_now{1000000};
std::int64_t TestClock() { return g_now.load(); }

// A URL on a port where nothing listens, so any probe that reaches it fails.
std::string ClosedUrl() {
  return "http://127.0.0.1:" + std::to_string(tessaron_test::LocalHttpServer::ClosedPort()) + "/";
}

struct Internet : tessaron_test::NetworkFixture {
  Internet() {
    // Each test starts with the test clock and both public sites closed, so a reachability result
    // can only come from what the test itself writes or sets.
    Net::detail::SetReachabilityClockForTesting(&TestClock);
    SetSetting(Settings::kPublicSite, ClosedUrl());
    SetSetting(Settings::kPublicFallbackSite, ClosedUrl());
  }
  // Registers `command` as the browser command of web pages, in the
  // user's classes branch that HKEY_CLASSES_ROOT shows.
  static void RegisterBrowser(const std::wstring& command) {
    using TypesDll::Registry::WriteString;
    const platform::HKEY user = platform::HKEY_CURRENT_USER;
    // Maps the .htm extension to the webpage class; the open command written next under that class
    // holds the browser command.
    WriteString(user, std::wstring(L"Software\\Classes\\.htm"), std::wstring(), L"webpage", 0);
    WriteString(user, std::wstring(L"Software\\Classes\\webpage\\shell\\open\\command"),
                std::wstring(), command, 0);
  }
};

}  // namespace

BOOST_FIXTURE_TEST_SUITE(InternetTest, Internet)

BOOST_AUTO_TEST_CASE(HostAndPortOfATestUrl) {
  struct Row {
    const char* url;
    bool ok;
    const char* host;
    int port;
  };
  // A row with ok false expects both outputs untouched. Without a port, only http and https get a
  // default: ftp fails unless its port is given. A user-info part before @ is skipped, and the
  // brackets around an IPv6 host are dropped. An empty host, port 0 or above 65535, a non-digit or
  // empty port, an unclosed bracket or text after it, and a trailing newline all fail.
  const Row rows[] = {
      {"http://example.test/", true, "example.test", 80},
      {"HTTPS://example.test", true, "example.test", 443},
      {"https://example.test:8443/x?y#z", true, "example.test", 8443},
      {"http://user:pw@example.test:81/", true, "example.test", 81},
      {"http://[::1]:82/", true, "::1", 82},
      {"http://[::1]/", true, "::1", 80},
      {"ftp://example.test/", false, "", 0},
      {"ftp://example.test:21/", true, "example.test", 21},
      {"example.test:80", false, "", 0},
      {"http://:80/", false, "", 0},
      {"http://example.test:0/", false, "", 0},
      {"http://example.test:65536/", false, "", 0},
      {"http://example.test:8x/", false, "", 0},
      {"http://example.test:/", false, "", 0},
      {"http://[::1/", false, "", 0},
      {"http://[::1]x/", false, "", 0},
      {"http://example.test:80\n", false, "", 0},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("url " << row.url) {
      // Sentinel values show that a failed parse writes neither output.
      std::string host = "untouched";
      std::uint16_t port = 7;
      BOOST_TEST(Net::detail::HostAndPort(row.url, &host, &port) == row.ok);
      BOOST_TEST(host == (row.ok ? row.host : "untouched"));
      BOOST_TEST(port == (row.ok ? row.port : 7));
    }
  }
}

BOOST_AUTO_TEST_CASE(ReachabilityIsKeptForTenSeconds) {
  auto listener = std::make_unique<tessaron_test::TcpListener>();
  // Writing the test URL file makes the check probe this listener instead of the public sites.
  WriteUrlTest("http://127.0.0.1:" + std::to_string(listener->port()) + "/path");
  BOOST_TEST(Net::isAvalailable());
  BOOST_TEST(listener->Accepted(1) == 1);
  // Nothing listens any more: only a kept result can still be true.
  listener.reset();
  // Exactly 10000 after the probe the kept result still answers; one step more makes it stale, and
  // the new probe finds nothing listening.
  g_now += 10000;
  BOOST_TEST(Net::isAvalailable());
  g_now += 1;
  BOOST_TEST(!Net::isAvalailable());
  // A false result is kept too.
  tessaron_test::TcpListener again;
  WriteUrlTest("http://127.0.0.1:" + std::to_string(again.port()) + "/");
  // The new listener is up, yet the false result keeps answering for the same 10000.
  g_now += 10000;
  BOOST_TEST(!Net::isAvalailable());
  g_now += 1;
  BOOST_TEST(Net::isAvalailable());
}

BOOST_AUTO_TEST_CASE(PublicSitesStandInForTheTestFile) {
  tessaron_test::TcpListener site;
  const std::string url = "http://127.0.0.1:" + std::to_string(site.port()) + "/";
  // The test file names a closed port; then no file at all.
  WriteUrlTest(ClosedUrl());
  // The test file names a closed port, so the fallback public site is what answers.
  SetSetting(Settings::kPublicFallbackSite, url);
  BOOST_TEST(Net::isAvalailable());
  BOOST_TEST(site.Accepted(1) == 1);
  // Time has not moved, so the next call would return the kept result without connecting; setting
  // the clock again makes it probe anew, as the second accepted connection shows.
  Net::detail::SetReachabilityClockForTesting(&TestClock);
  ::unlink(common.File("Velorin/URLTest.txt").c_str());
  // With the file gone and the fallback closed, only the primary public site can make the second
  // connection.
  SetSetting(Settings::kPublicFallbackSite, ClosedUrl());
  SetSetting(Settings::kPublicSite, url);
  BOOST_TEST(Net::isAvalailable());
  BOOST_TEST(site.Accepted(2) == 2);
}

BOOST_AUTO_TEST_CASE(BrowserCommandIsCutBeforeItsPlaceholder) {
  struct Row {
    const wchar_t* command;
    const wchar_t* cut;
  };
  // A quoted "%1" is cut before its opening quote and a bare %1 before itself. Inside a quoted
  // argument such as "-u=%1", the text up to the placeholder stays, quote included. A command
  // without %1 stays whole.
  const Row rows[] = {
      {L"\"C:\\b.exe\" -new \"%1\" --tail", L"\"C:\\b.exe\" -new "},
      {L"C:\\b.exe -url %1 --tail", L"C:\\b.exe -url "},
      {L"C:\\b.exe --x", L"C:\\b.exe --x"},
      // A quoted "%1" wins over an earlier bare one.
      {L"b.exe %1 \"%1\"", L"b.exe %1 "},
      {L"b.exe \"-u=%1\"", L"b.exe \"-u="},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("row " << (&row - rows)) {
      BOOST_TEST((Net::detail::CutBrowserCommand(row.command) == row.cut));
    }
  }
}

BOOST_AUTO_TEST_CASE(OnlyWebAddressesAreOpened) {
  tessaron_test::ArgvRecord record;
  SetSetting(Settings::kBrowserOpener, record.InstallRecorder("bin/opener"));
  // Each text is refused before the opener runs: an empty text, other schemes, an upper-case HTTP,
  // a single slash after the scheme, a plain path and a script URL.
  for (const char* text : {"", "ftp://example.test/", "HTTP://example.test/", "http:/x",
                           "file:///etc/passwd", "/bin/sh", "javascript:alert(1)"}) {
    BOOST_TEST_CONTEXT("text " << text) { BOOST_TEST(!Net::callExternalBrowser(text)); }
  }
  // The explicit length of 10 keeps the embedded NUL in the string, and such a URL is refused too.
  BOOST_TEST(!Net::callExternalBrowser(std::string("http://a\0b", 10)));
  // No refusal started the recorder.
  BOOST_TEST(!record.Recorded());
}

BOOST_AUTO_TEST_CASE(TheOpenerGetsTheUrlAsOneArgument) {
  tessaron_test::ArgvRecord record;
  SetSetting(Settings::kBrowserOpener, record.InstallRecorder("bin/opener"));
  // Space, quotes, $( ) and backticks must arrive unchanged as the single argument after the
  // program name.
  const std::string url = "https://example.test/a b?q=\"x\"&r=$(id);`y`";
  BOOST_TEST(Net::callExternalBrowser(url));
  std::vector<std::string> args;
  std::string fds;
  BOOST_REQUIRE(record.Wait(&args, &fds));
  BOOST_TEST(args.size() == 2u);
  BOOST_TEST(args.back() == url);
}

BOOST_AUTO_TEST_CASE(WithoutAnOpenerTheRegisteredBrowserRuns) {
  struct Row {
    const wchar_t* arguments;           // after the program
    std::vector<std::string> expected;  // before the URL
  };
  // Each row is the registered command after its quoted program. The part before the placeholder,
  // split with its quotes removed, becomes the arguments ahead of the URL; anything after %1, such
  // as --tail, is dropped.
  const Row rows[] = {
      {L" -new \"%1\" --tail", {"-new"}},
      {L" -osint -url %1", {"-osint", "-url"}},
      {L" \"--profile=a b\"", {"--profile=a b"}},
  };
  const std::string url = "https://example.test/\"q\" x";
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("row " << (&row - rows)) {
      tessaron_test::ArgvRecord record;
      const std::string browser = record.InstallRecorder("bin/browser");
      // The opener setting names a file that does not exist, so the registered browser is the path
      // taken.
      SetSetting(Settings::kBrowserOpener, record.dir().File("bin/no-opener"));
      RegisterBrowser(L"\"" + std::wstring(browser.begin(), browser.end()) + L"\"" + row.arguments);
      BOOST_TEST(Net::callExternalBrowser(url));
      std::vector<std::string> args;
      std::string fds;
      BOOST_REQUIRE(record.Wait(&args, &fds));
      std::vector<std::string> expected = row.expected;
      // The program name is copied from the record, so only the arguments are really compared.
      expected.insert(expected.begin(), args.front());
      expected.push_back(url);
      BOOST_TEST(args == expected, boost::test_tools::per_element());
    }
  }
}

BOOST_AUTO_TEST_CASE(NoWayToOpenGivesFalse) {
  tessaron_test::ArgvRecord record;
  // Neither a missing opener nor a registered browser whose program does not exist counts as
  // opened.
  SetSetting(Settings::kBrowserOpener, record.dir().File("bin/no-opener"));
  BOOST_TEST(!Net::callExternalBrowser("https://example.test/"));
  RegisterBrowser(L"\"" + std::wstring(L"/nonexistent/browser") + L"\" \"%1\"");
  BOOST_TEST(!Net::callExternalBrowser("https://example.test/"));
}

BOOST_AUTO_TEST_SUITE_END()
