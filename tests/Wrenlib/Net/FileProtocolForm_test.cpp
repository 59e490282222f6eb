// The file-protocol form over the fake host's download callback, and the
// process-wide copy of its answer.
#include "Wrenlib/Net/FileProtocolForm.h"

#include <boost/test/unit_test.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Types/Base/Registry.h"
#include "Wrenlib/Crypt/Base64.h"
#include "Wrenlib/Crypt/TwoKeyWeb.h"
#include "Wrenlib/Net/Url.h"
#include "Wrenlib/Net/internal/SecretSettings.h"
#include "support/FileProtocolService.h"
#include "support/LogCapture.h"
#include "support/ServiceUrls.h"

using namespace tessaron_test;
namespace FileProtocol = Wrenlib::CRM::FileProtocol;
namespace Secrets = Wrenlib::Net::Secrets;
using Log = std::vector<std::pair<std::string, std::string>>;

namespace {

// Each field is a tag plus the length of its value: sftp has 4 characters, files.test/drop 15,
// upload 6 and s3cr3t-pw 9.
const char kAnswer[] = "{PR:4}sftp{SV:15}files.test/drop{ACC:6}upload{PW:9}s3cr3t-pw";

// A fresh registry and log, one service base URL, the form answered by the
// fake service, and no kept answer.
struct FormFixture : LogCapture {
  // getFileProtocol sends this build as build=4711. Launch sends the build given in its QueryData
  // instead.
  FileProtocolSurroundings net{
      "Software\\Velorin\\FileProtocolTest\\", {"http://one.test/sw.php?"}, "SER-7", 4711};
  FileProtocolService& service = net.service;
};

// True when text appears in either half of any log line.
bool Mentions(const Log& log, const std::string& text) {
  for (const auto& line : log) {
    if (line.first.find(text) != std::string::npos || line.second.find(text) != std::string::npos)
      return true;
  }
  return false;
}

}  // namespace

BOOST_FIXTURE_TEST_SUITE(FileProtocolFormTest, FormFixture)

BOOST_AUTO_TEST_CASE(LaunchSendsTheRequestAndReadsTheAnswer) {
  service.Answer(kAnswer);
  FileProtocol::QueryData data;
  data.pwd = "SER-1";
  data.build = 77;
  FileProtocol::QueryResponse response;
  Log log{{"old", "line"}};
  // Starting from 0 shows that Launch sets the type itself.
  Wrenlib::Net::BrowserType type = static_cast<Wrenlib::Net::BrowserType>(0);
  Wrenlib::Net::LinkCollector links;

  BOOST_TEST(FileProtocol::Launch(data, response, log, type, &links));
  BOOST_TEST(service.Requests() == std::vector<std::string>{"pwd=SER-1&build=77"});
  BOOST_TEST(type == Wrenlib::Net::eDownload);
  BOOST_TEST_REQUIRE(links.links.size() == 1u);
  BOOST_TEST(links.links[0].find("id=16&") != std::string::npos);
  BOOST_TEST(response.protocol == "sftp");
  BOOST_TEST(response.server == "files.test/drop");
  BOOST_TEST((response.account == std::optional<std::string>("upload")));
  BOOST_TEST((response.password == std::optional<std::string>("s3cr3t-pw")));
  // The form's lines replace the caller's; the password is masked.
  BOOST_TEST_REQUIRE(log.size() == 3u);
  BOOST_TEST(log[0].first == "WebForm::execute() - start");
  BOOST_TEST(log[2].first == "WebForm::execute() - result");
  // The masked password keeps the tag format with a recomputed length: three stars give {PW:3}.
  BOOST_TEST(log[2].second == "{PR:4}sftp{SV:15}files.test/drop{ACC:6}upload{PW:3}***");
  BOOST_TEST(!Mentions(log, "s3cr3t"));
  // The received line keeps its session but not the enciphered answer, which
  // the session and the form key would turn back into the password.
  BOOST_TEST(log[1].first == "WebForm::execute() - received");
  std::string session;
  std::string cipher;
  BOOST_TEST_REQUIRE(Wrenlib::Net::getVariableFromUrl(log[1].second, "session", session));
  BOOST_TEST_REQUIRE(Wrenlib::Net::getVariableFromUrl(log[1].second, "result_ok", cipher));
  BOOST_TEST(cipher == "***");
  BOOST_TEST(Wrenlib::Crypt::TwoKeyWeb::quick_decode(Wrenlib::Crypt::TwoKeyWeb::getPrivateKey(),
                                                     Wrenlib::Crypt::Base64::decode(session),
                                                     cipher)
                 .find("s3cr3t") == std::string::npos);
}

BOOST_AUTO_TEST_CASE(AFailedFormLeavesTheResponseClearedAndCopiesTheLog) {
  service.Answer(kAnswer, false);
  FileProtocol::QueryResponse response;
  // The response is filled first, so the checks below show that a failed Launch clears it.
  response.fromStream(Wrenlib::TML::Stream(kAnswer));
  Log log;
  Wrenlib::Net::BrowserType type = Wrenlib::Net::eExternalBrowser;
  BOOST_TEST(!FileProtocol::Launch(FileProtocol::QueryData(), response, log, type, nullptr));
  BOOST_TEST(response.protocol.empty());
  BOOST_TEST(!response.password.has_value());
  BOOST_TEST_REQUIRE(log.size() == 1u);
  BOOST_TEST(log[0].first == "WebForm::execute() - start");
}

BOOST_AUTO_TEST_CASE(TheAnswerIsFetchedOncePerProcessOrWhenForced) {
  service.Answer("{PR:3}ftp{SV:4}host");
  std::string server;
  std::string user = "caller's user";
  std::string password = "caller's password";
  BOOST_TEST(Wrenlib::Net::ServiceDiscovery::getFileProtocol("SER-2", server, user, password,
                                                             false) == "ftp");
  BOOST_TEST(server == "host");
  // Absent in the answer: left as the caller had them.
  BOOST_TEST(user == "caller's user");
  BOOST_TEST(password == "caller's password");
  BOOST_TEST(service.Requests() == std::vector<std::string>{"pwd=SER-2&build=4711"});

  service.Answer(kAnswer);
  // The service's answer has changed, yet the kept answer is returned and no request is sent.
  BOOST_TEST(Wrenlib::Net::ServiceDiscovery::getFileProtocol("SER-2", server, user, password,
                                                             false) == "ftp");
  BOOST_TEST(service.Requests().size() == 1u);
  // Forcing fetches again and overwrites all three outputs from the new answer.
  BOOST_TEST(Wrenlib::Net::ServiceDiscovery::getFileProtocol("SER-2", server, user, password,
                                                             true) == "sftp");
  BOOST_TEST(service.Requests().size() == 2u);
  BOOST_TEST(server == "files.test/drop");
  BOOST_TEST(user == "upload");
  BOOST_TEST(password == "s3cr3t-pw");
}

BOOST_AUTO_TEST_CASE(ASecondCallerWaitsForTheFirstFetch) {
  service.Answer("{PR:3}ftp{SV:4}host");
  std::string protocols[4];
  std::vector<std::thread> callers;
  // Four callers race. A single request counted after join shows the others reused the first
  // fetch.
  for (std::string& protocol : protocols) {
    callers.emplace_back([&protocol] {
      std::string server;
      std::string user;
      std::string password;
      protocol =
          Wrenlib::Net::ServiceDiscovery::getFileProtocol("S", server, user, password, false);
    });
  }
  for (std::thread& caller : callers) caller.join();
  BOOST_TEST(service.Requests().size() == 1u);
  for (const std::string& protocol : protocols) BOOST_TEST(protocol == "ftp");
}

BOOST_AUTO_TEST_CASE(AFailedFormKeepsTheFallbackOfTheSettingsForTheProcess) {
  BOOST_TEST_REQUIRE(Secrets::Write(Secrets::kFallbackProtocol, "ftps"));
  BOOST_TEST_REQUIRE(Secrets::Write(Secrets::kFallbackServer, "fallback.test"));
  BOOST_TEST_REQUIRE(Secrets::Write(Secrets::kFallbackAccount, "fb-user"));
  BOOST_TEST_REQUIRE(Secrets::Write(Secrets::kFallbackPassword, "fb-pass"));
  // The form fails, so the answer comes from the four fallback settings written above.
  service.Answer(kAnswer, false);
  std::string server;
  std::string user;
  std::string password;
  BOOST_TEST(Wrenlib::Net::ServiceDiscovery::getFileProtocol("S", server, user, password, false) ==
             "ftps");
  BOOST_TEST(server == "fallback.test");
  BOOST_TEST(user == "fb-user");
  BOOST_TEST(password == "fb-pass");
  // Not retried, even once the service answers, until forced.
  service.Answer(kAnswer);
  BOOST_TEST(Wrenlib::Net::ServiceDiscovery::getFileProtocol("S", server, user, password, false) ==
             "ftps");
  BOOST_TEST(service.Requests().size() == 1u);
  // Forcing retries the form, which now answers, and its answer replaces the fallback.
  BOOST_TEST(Wrenlib::Net::ServiceDiscovery::getFileProtocol("S", server, user, password, true) ==
             "sftp");
  // The fallback values are stored scrambled, never in the clear.
  BOOST_TEST(TypesDll::Registry::ReadString(
                 platform::HKEY_LOCAL_MACHINE, "Software\\Velorin\\Web", Secrets::kFallbackPassword,
                 nullptr, TypesDll::Registry::getRegSamModifier(), false) != "fb-pass");
  // Nothing of the fallback reached the logs.
  BOOST_TEST(MainLog().find("fb-pass") == std::string::npos);
}

BOOST_AUTO_TEST_SUITE_END()
