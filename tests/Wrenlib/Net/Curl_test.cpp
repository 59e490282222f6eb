/*
 * Drives downloadToStream against a local HTTP server. A body comes back for any status, and a
 * redirect is followed only to another web URL. File and ftp URLs and a closed port fail.
 */
#include "Wrenlib/Net/Curl.h"

#include <boost/test/unit_test.hpp>
#include <string>

#include "support/LocalHttpServer.h"
#include "support/Scratch.h"

BOOST_AUTO_TEST_SUITE(CurlTest)

BOOST_AUTO_TEST_CASE(DownloadsBodiesOfEveryStatus) {
  tessaron_test::LocalHttpServer server;
  tessaron_test::WriteFileBytes(server.root() + "/page.txt", "page body");
  struct Row {
    std::string url;
    bool ok;
    const char* body;
  };
  const Row rows[] = {
      {server.url() + "/page.txt", true, "page body"},
      {server.url() + "/status/404", true, "status 404"},
      {server.url() + "/redirect?to=" + server.url() + "/status/200", true, "status 200"},
      // Redirects stay on the web.
      {server.url() + "/redirect?to=file:///etc/hostname", false, ""},
      {"file:///etc/hostname", false, ""},
      {"ftp://127.0.0.1/", false, ""},
      {"http://127.0.0.1:" + std::to_string(tessaron_test::LocalHttpServer::ClosedPort()) + "/",
       false, ""},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("url " << row.url) {
      // Because the text starts non-empty, the empty bodies show each call clears it, even when
      // the download fails.
      std::string text = "left over";
      BOOST_TEST(Wrenlib::Net::Curl::downloadToStream(row.url, text) == row.ok);
      BOOST_TEST(text == row.body);
    }
  }
}

// One text for the URL and the body: the text is emptied first, so the URL
// must be read before.
BOOST_AUTO_TEST_CASE(OneTextForTheUrlAndTheBody) {
  tessaron_test::LocalHttpServer server;
  tessaron_test::WriteFileBytes(server.root() + "/page.txt", "page body");
  std::string text = server.url() + "/page.txt";
  BOOST_TEST(Wrenlib::Net::Curl::downloadToStream(text, text));
  BOOST_TEST(text == "page body");
}

BOOST_AUTO_TEST_SUITE_END()
