// The test-log upload against a fake uploader, which copies the files it is
// given into a folder standing for the server, and a local web server that
// receives the notice.
#include "Wrenlib/Net/TestLogUpload.h"

#include <boost/test/unit_test.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "Types/Base/Initialize.h"
#include "Types/Base/Registry.h"
#include "Types/Base/Test.h"
#include "Types/Platform/PathMapper.h"
#include "Wrenlib/Crypt/Base64.h"
#include "Wrenlib/Net/FileProtocolForm.h"
#include "Wrenlib/Net/Url.h"
#include "support/EnvVar.h"
#include "support/FakeBridges.h"
#include "support/FakeUploader.h"
#include "support/FileProtocolService.h"
#include "support/LocalHttpServer.h"
#include "support/Scratch.h"
#include "support/ServiceUrls.h"

using namespace tessaron_test;
using namespace platform;

namespace {

// COM and a fresh log, a temporary folder of the test's own, the harness's
// log, the service bases on the local web server, the form answered with
// an endpoint, and the uploader registered.
struct UploadFixture : BridgeCallFixture {
  UploadFixture()
      : temp("TMPDIR", temp_dir.path().c_str()),
        net("Software\\Velorin\\UploadTest\\", {http.url() + "/sw.php?"}, "SER-5", 3) {
    net.service.Answer("{PR:3}ftp{SV:8}ftp.test{ACC:4}user{PW:4}pass");
    log_path = ToNativePath(
        TypesDll::Test::settings::get_result_filepath(TypesDll::Test::settings::log_filename()));
    WriteFileBytes(log_path, "<log>harness</log>");
  }
  // The entries of the temporary folder.
  std::vector<std::string> TempEntries() const {
    return tessaron_test::FolderNames(temp_dir.path());
  }
  // The requests the web server got for function 36.
  std::vector<std::string> Notices() const {
    std::vector<std::string> found;
    for (const std::string& request : http.requests()) {
      if (request.find("id=36&") != std::string::npos) found.push_back(request);
    }
    return found;
  }

  ScratchDir temp_dir;
  EnvVar temp;
  LocalHttpServer http;
  FileProtocolSurroundings net;
  FakeUploader uploader;
  std::string log_path;
};

}  // namespace

BOOST_FIXTURE_TEST_SUITE(TestLogUploadTest, UploadFixture)

BOOST_AUTO_TEST_CASE(TheLogIsUploadedUnderANewNameAndTheServiceIsTold) {
  BOOST_TEST(TypesDll::Test::upload_log_file());

  BOOST_TEST_REQUIRE(uploader.files.size() == 1u);
  const std::string copy = uploader.files[0];
  const std::string name = std::filesystem::path(ToNativePath(copy)).filename().string();
  BOOST_TEST_REQUIRE(name.size() == 26u);  // 22 characters of the GUID and ".xml"
  BOOST_TEST(name.substr(22) == ".xml");
  BOOST_TEST(copy == FromNativePath(temp_dir.path()) + "\\" + name);
  BOOST_TEST_REQUIRE(uploader.uploads.size() == 1u);
  BOOST_TEST(uploader.uploads[0] == "ftp.test/test_logs|user|pass|ftp|0|1");
  BOOST_TEST(ReadFileBytes(uploader.Received(name)) == "<log>harness</log>");
  BOOST_TEST(TempEntries().empty());

  const std::vector<std::string> notices = Notices();
  BOOST_TEST_REQUIRE(notices.size() == 1u);
  std::string param;
  BOOST_TEST_REQUIRE(Wrenlib::Net::getVariableFromUrl(notices[0].substr(notices[0].find('?') + 1),
                                                      "param", param));
  BOOST_TEST(Wrenlib::Crypt::Base64::decode(param) ==
             "id=" + name.substr(0, 22) + "&result=" + TypesDll::Test::GetLastTestResultString());
}

BOOST_AUTO_TEST_CASE(TheUploadersAnswerDecides) {
  const struct {
    LONG answer;
    bool result;
    std::size_t notices;
  } rows[] = {{0, false, 0}, {2, false, 1}, {1, true, 1}, {-1, false, 1}};
  std::size_t sent = 0;
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("uploader answers " << row.answer) {
      uploader.result = row.answer;
      uploader.files.clear();
      BOOST_TEST(TypesDll::Test::upload_log_file() == row.result);
      sent += row.notices;
      BOOST_TEST(Notices().size() == sent);
      BOOST_TEST(TempEntries().empty());
    }
  }
  // The endpoint was fetched once for all of them.
  BOOST_TEST(net.service.Requests().size() == 1u);
}

BOOST_AUTO_TEST_CASE(WithoutALogNothingIsUploaded) {
  std::filesystem::remove(log_path);
  BOOST_TEST(!TypesDll::Test::upload_log_file());
  BOOST_TEST(uploader.objects == 0);
  BOOST_TEST(TempEntries().empty());
  BOOST_TEST(Notices().empty());
}

BOOST_AUTO_TEST_CASE(WithoutTheDownloadCallbackNothingHappens) {
  TypesDll::initialize(TypesDll::Functions(TypesDll::ePrdNone, 0, 0, 0, "eng", nullptr, nullptr,
                                           nullptr, nullptr, "SER-5"));
  BOOST_TEST(!TypesDll::Test::upload_log_file());
  BOOST_TEST(uploader.objects == 0);
  BOOST_TEST(net.service.Requests().empty());
}

BOOST_AUTO_TEST_SUITE_END()
