// The set-up record Vorezuz hands the base library, its two download
// routines against a local server, and the installer request URLs.
#include "Vorezuz/HostSetup.h"

#include <boost/test/unit_test.hpp>
#include <cstdlib>
#include <string>
#include <vector>

#include "Types/Base/Initialize.h"
#include "Types/Base/Registry.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/internal/Http.h"
#include "Vorezuz/InstallerRequests.h"
#include "support/LocalHttpServer.h"
#include "support/Scratch.h"
#include "support/TempRegistry.h"

using tessaron_test::LocalHttpServer;
using tessaron_test::ReadFileBytes;
using tessaron_test::ScratchDir;
using tessaron_test::TempRegistry;
using tessaron_test::WriteFileBytes;

namespace {

// Points the temporary folder at a scratch folder for one test.
class TempFolder {
 public:
  // Saves any existing TMPDIR before overwriting it, so the destructor can put back exactly what
  // was there, including the case where it was unset.
  explicit TempFolder(const std::string& path) {
    const char* previous = std::getenv("TMPDIR");
    had_previous_ = previous != nullptr;
    if (had_previous_) previous_ = previous;
    ::setenv("TMPDIR", path.c_str(), 1);
  }
  ~TempFolder() {
    if (had_previous_) {
      ::setenv("TMPDIR", previous_.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

 private:
  // Tells "unset" apart from "set to an empty string", which previous_ alone could not.
  bool had_previous_ = false;
  std::string previous_;
};

// Stores the installer server setting in the local-machine store that InstallerServer() reads; a
// failed write stops the calling test at once.
void SetServer(const std::string& address) {
  BOOST_REQUIRE(TypesDll::Registry::WriteString(platform::HKEY_LOCAL_MACHINE,
                                                vorezuz::InstallerServerKey(),
                                                vorezuz::kInstallerServerValue, address, 0));
}

}  // namespace

BOOST_AUTO_TEST_CASE(InitalizeDllsHandsOverItsRecord) {
  TypesDll::initialize(TypesDll::Functions(
      TypesDll::ePrdNova, 1, 2, 3, "deu",
      [](const std::string&, std::string&, bool) { return true; }, {},
      [](const std::string&, const std::string&) { return true; },
      [](const std::string&, std::string&, int, int, bool, int, const std::string&) {
        return true;
      },
      "serial"));
  // InitalizeDlls must overwrite the whole record set above. The language changes from "deu" to
  // "eng", the serial becomes empty, and the zip and browser callbacks are cleared.
  vorezuz::InitalizeDlls();
  BOOST_TEST(TypesDll::getProduct() == 1);
  BOOST_TEST(TypesDll::getVersion() == 40);
  BOOST_TEST(TypesDll::getCountry() == 37);
  BOOST_TEST(TypesDll::getBuild() == 999);
  BOOST_TEST(TypesDll::getLanguage() == "eng");
  BOOST_TEST(static_cast<bool>(TypesDll::getDownloadStreamFunction()));
  BOOST_TEST(static_cast<bool>(TypesDll::getDownloadFileFunction()));
  BOOST_TEST(!TypesDll::getExtractZipFileFunction());
  BOOST_TEST(!TypesDll::getCallInternalBrowserFunction());
  BOOST_TEST(TypesDll::getSerialNumber().empty());
  // The callbacks handed over are the download routines: an unsupported
  // URL fails through them without a network.
  std::string text = "stale";
  // The stream routine empties its output on failure, so "stale" becomes empty rather than being
  // kept.
  BOOST_TEST(!TypesDll::getDownloadStreamFunction()("file:///etc/hostname", text, true));
  BOOST_TEST(text.empty());
  BOOST_TEST(!TypesDll::getDownloadFileFunction()("file:///etc/hostname", ""));
}

BOOST_AUTO_TEST_CASE(DownloadToStringLeavesNoTemporaryFile) {
  LocalHttpServer server;
  // The 14 bytes include an embedded zero, which checks that the text is not cut at the first zero
  // byte.
  WriteFileBytes(server.root() + "/a.txt", std::string("body\0with zero", 14));
  // The temporary file's name must fit the system's 260-character paths.
  ScratchDir temp(tessaron_test::ShortParent());
  // TempFolder is declared after temp, so it is destroyed first and TMPDIR is restored before the
  // scratch folder is removed.
  TempFolder folder(temp.path());
  // Nothing listens on this port, so the request fails to connect and never gets an HTTP reply.
  const std::string closed = "http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort());
  const struct {
    std::string url;
    bool ok;
    std::string text;
  } rows[] = {
      {server.url() + "/a.txt", true, std::string("body\0with zero", 14)},
      {server.url() + "/status/204", true, ""},
      {server.url() + "/status/404", false, ""},
      {server.url() + "/missing.txt", false, ""},
      {closed + "/a.txt", false, ""},
      {"file://" + server.root() + "/a.txt", false, ""},
  };
  // Each row starts from "stale", so it checks that the text is always replaced: by the body on
  // success, by an empty string on failure.
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("url " << row.url) {
      std::string text = "stale";
      BOOST_TEST(vorezuz::DownloadToString(row.url, text, false) == row.ok);
      BOOST_TEST(text == row.text);
      // The folder stays empty after every row, success or failure, so the temporary file is
      // removed on each path out of DownloadToString.
      BOOST_TEST(tessaron_test::FolderNames(temp.path()).empty());
    }
  }
  // One string for the address and the text.
  std::string both = server.url() + "/a.txt";
  // The same string is both the address and the output, so the address must be read before the
  // text is written.
  BOOST_TEST(vorezuz::DownloadToString(both, both, false));
  BOOST_TEST(both == std::string("body\0with zero", 14));
}

BOOST_AUTO_TEST_CASE(DownloadToStringOverTls) {
  LocalHttpServer server(true);
  WriteFileBytes(server.root() + "/a.txt", "over tls");
  // The temporary file's name must fit the system's 260-character paths.
  ScratchDir temp(tessaron_test::ShortParent());
  TempFolder folder(temp.path());
  std::string text;
  // Without the server's CA file the local certificate is not accepted, so this request fails.
  BOOST_TEST(!vorezuz::DownloadToString(server.url() + "/a.txt", text, true));
  platform::SetHttpCaFileForTesting(server.ca_file());
  const bool trusted = vorezuz::DownloadToString(server.url() + "/a.txt", text, true);
  // The CA override is cleared before any check runs, so later tests go back to the default trust.
  platform::SetHttpCaFileForTesting("");
  BOOST_TEST(trusted);
  BOOST_TEST(text == "over tls");
  BOOST_TEST(tessaron_test::FolderNames(temp.path()).empty());
}

// A temporary folder whose name with the file's 22 characters would not fit
// the system's 260-character paths fails before anything is fetched.
BOOST_AUTO_TEST_CASE(DownloadToStringRefusesTooLongTemporaryName) {
  LocalHttpServer server;
  WriteFileBytes(server.root() + "/a.txt", "x");
  // "C:\" + 245 + "\" = 249 characters; with the name 271.
  TempFolder folder("/" + std::string(245, 'a'));
  std::string text;
  BOOST_TEST(!vorezuz::DownloadToString(server.url() + "/a.txt", text, true));
  // The server logged no request, which shows the length check runs before any connection is made.
  BOOST_TEST(server.requests().empty());
}

BOOST_AUTO_TEST_CASE(DownloadToFileReplacesOnlyOnSuccess) {
  LocalHttpServer server;
  WriteFileBytes(server.root() + "/a.txt", "new content");
  ScratchDir dir;
  const std::string target = dir.File("out.txt");
  WriteFileBytes(target, "old content");
  // Windows-form path, through the path mapper.
  const std::string windows_path = platform::FromNativePath(target);
  // A 500 reply counts as failure and leaves the existing file untouched.
  BOOST_TEST(!vorezuz::DownloadToFile(server.url() + "/status/500", windows_path));
  BOOST_TEST(ReadFileBytes(target) == "old content");
  BOOST_TEST(vorezuz::DownloadToFile(server.url() + "/a.txt", windows_path));
  BOOST_TEST(ReadFileBytes(target) == "new content");
  // An empty target path fails even though the download itself would succeed.
  BOOST_TEST(!vorezuz::DownloadToFile(server.url() + "/a.txt", ""));
  // A missing parent folder is not created here; the download fails instead.
  BOOST_TEST(!vorezuz::DownloadToFile(server.url() + "/a.txt",
                                      platform::FromNativePath(dir.File("no/such/x"))));
}

// Only the unreserved characters A-Z, a-z, 0-9, "-", ".", "_" and "~" pass through. Every other
// byte becomes "%" plus two uppercase hex digits, even non-ASCII and zero bytes. For example,
// "100%" becomes "100%25" and "\xC3\xBC" becomes "%C3%BC".
BOOST_AUTO_TEST_CASE(EncodeQueryValue) {
  const struct {
    std::string value;
    std::string encoded;
  } rows[] = {
      {"", ""},
      {"2026", "2026"},
      {"0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0", "0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0"},
      {"eng", "eng"},
      {"AZaz09-._~", "AZaz09-._~"},
      {"ok&status=forged", "ok%26status%3Dforged"},
      {"a#frag", "a%23frag"},
      {"two words+", "two%20words%2B"},
      {"100%", "100%25"},
      {"a/b?c", "a%2Fb%3Fc"},
      {"\xC3\xBC", "%C3%BC"},
      {std::string("\0\x7F\xFF", 3), "%00%7F%FF"},
  };
  for (const auto& row : rows) {
    BOOST_TEST(vorezuz::EncodeQueryValue(row.value) == row.encoded, "value " << row.value);
  }
}

// Any https server is accepted. Plain http is accepted only for localhost, [::1], or a dotted
// 127.x.y.z whose four parts are 0 to 255 without leading zeros. The scheme and host compare
// without case, and any port must be digits. A user part before "@" or any leading space is
// refused.
BOOST_AUTO_TEST_CASE(InstallerServerMustUseHttps) {
  const struct {
    const char* server;
    bool allowed;
  } rows[] = {
      {"https://service.velorin.com", true},
      {"HTTPS://Service.Velorin.com:8443", true},
      {"https://127.0.0.1:9", true},
      // Plain http reaches this computer's loopback address only.
      {"http://127.0.0.1:8080", true},
      {"http://127.0.0.1", true},
      {"http://127.255.0.9:1", true},
      {"HTTP://LocalHost:80", true},
      {"http://localhost/base", true},
      {"http://[::1]:8080", true},
      {"http://[::1]", true},
      {"http://example.invalid", false},
      {"HTTP://EXAMPLE.INVALID", false},
      {"http://service.velorin.com", false},
      {"http://10.0.0.1:8080", false},
      {"http://128.0.0.1", false},
      {"http://127.0.0.256", false},
      {"http://127.0.0", false},
      // A number with a leading zero is no address to the web client: it
      // looks such a host up by name, and a name server may answer anything.
      {"http://127.0.0.08", false},
      {"http://127.08.0.1:8080", false},
      {"http://127.0.0.019", false},
      {"http://0127.0.0.1", false},
      {"http://127.0.0.1.example.invalid", false},
      {"http://localhost.example.invalid", false},
      {"http://127.0.0.1@example.invalid", false},
      {"http://localhost:80@example.invalid", false},
      {"http://example.invalid#@127.0.0.1", false},
      {"http://[::1]@example.invalid", false},
      {"http://[::2]", false},
      {"http://localhost:", false},
      {"http://localhost:x", false},
      {"http://", false},
      {"ftp://127.0.0.1", false},
      {"service.velorin.com", false},
      {" https://service.velorin.com", false},
      {"", false},
  };
  for (const auto& row : rows) {
    BOOST_TEST(vorezuz::IsAllowedInstallerServer(row.server) == row.allowed,
               "server \"" << row.server << "\"");
  }
}

BOOST_AUTO_TEST_CASE(InstallerUrls) {
  // A fresh store holds no server setting, so the default is returned.
  TempRegistry registry;
  BOOST_TEST(vorezuz::InstallerServer() == vorezuz::kDefaultInstallerServer);
  BOOST_TEST(vorezuz::InstallerServerKey() == "Software\\Velorin\\Vorezuz");
  // The trailing slashes are trimmed from the stored value, so paths can be appended with a single
  // "/".
  SetServer("http://127.0.0.1:8080//");
  const std::string server = vorezuz::InstallerServer();
  BOOST_TEST(server == "http://127.0.0.1:8080");
  // An empty year or build is replaced by 2026 and 237, while compid, status and seatid are used
  // as given.
  BOOST_TEST(vorezuz::InstallerLogUrl(server, "", "", "c-1", "done", "s-2") ==
             "http://127.0.0.1:8080/maintenance/installer_log.php"
             "?year=2026&build=237&compid=c-1&status=done&seatid=s-2");
  // Only the values are encoded: "a&b#c" becomes "a%26b%23c", so it cannot add a parameter or a
  // fragment.
  BOOST_TEST(vorezuz::InstallerLogUrl(server, "2025", "12", "c", "a&b#c", "s") ==
             "http://127.0.0.1:8080/maintenance/installer_log.php"
             "?year=2025&build=12&compid=c&status=a%26b%23c&seatid=s");
  // An empty year gets the default, but an empty se stays as "se=" with no value.
  BOOST_TEST(vorezuz::InstallerLinkUrl(server, "", "c", "", "eng", "s") ==
             "http://127.0.0.1:8080/maintenance/installer_link.php"
             "?year=2026&compid=c&se=&lang=eng&seatid=s");
  BOOST_TEST(vorezuz::InstallerLinkUrl(server, "2027", "c", "rv", "de u", "s") ==
             "http://127.0.0.1:8080/maintenance/installer_link.php"
             "?year=2027&compid=c&se=rv&lang=de%20u&seatid=s");
  // An empty stored value counts as unset and falls back to the default server.
  SetServer("");
  BOOST_TEST(vorezuz::InstallerServer() == vorezuz::kDefaultInstallerServer);
}
