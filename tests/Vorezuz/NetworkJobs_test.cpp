// The install, websetuplink and download jobs of Vorezuz, run as a process
// against a local server named by the server setting: their requests, output,
// result files and exit codes. The installer jobs also run in this process,
// where the settings store can be reached between their steps.
#include "Vorezuz/NetworkJobs.h"

#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Types/Base/Registry.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/RegistryStore.h"
#include "Types/Platform/internal/GuidGenerator.h"
#include "Types/Platform/internal/RegistryDatabase.h"
#include "Vorezuz/InstallationIds.h"
#include "Vorezuz/InstallerRequests.h"
#include "support/EnvVar.h"
#include "support/HeldStoreLock.h"
#include "support/LocalHttpServer.h"
#include "support/Scratch.h"
#include "support/StdoutCapture.h"
#include "support/TempRegistry.h"
#include "support/VorezuzRun.h"

using tessaron_test::EnvVar;
using tessaron_test::HeldStoreLock;
using tessaron_test::LocalHttpServer;
using tessaron_test::ReadFileBytes;
using tessaron_test::ScratchDir;
using tessaron_test::TempRegistry;
using tessaron_test::WriteFileBytes;

namespace {

using Run = tessaron_test::VorezuzRun;

Run RunVorezuz(const std::string& folder, const std::string& args) {
  return tessaron_test::RunVorezuz(args, folder);
}

// A fresh registry whose server setting names `server`, and a working folder.
struct Fixture {
  explicit Fixture(const std::string& server) {
    BOOST_REQUIRE(TypesDll::Registry::WriteString(platform::HKEY_LOCAL_MACHINE,
                                                  vorezuz::InstallerServerKey(),
                                                  vorezuz::kInstallerServerValue, server, 0));
  }
  TempRegistry registry;
  ScratchDir work;
};

std::string ClosedServer() {
  return "http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort());
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

bool HasIdentifiers() {
  char buffer[vorezuz::kIdBufferSize];
  const std::string key = "Software\\Velorin\\";
  return vorezuz::ReadLocalMachineString(key, "SaveData", buffer) ||
         vorezuz::ReadCurrentUserString(key, "s", buffer);
}

// An installer job run in this process whose first new GUID (the first
// identifier it makes, after the check of the server setting and before
// the request) runs `between` first; ran() tells whether it did. The
// store's lock waits are short, so that an opening while a test holds the
// store's lock file gives no answer at once.
class JobInThisProcess {
 public:
  explicit JobInThisProcess(std::function<void()> between) {
    Between() = std::move(between);
    Ran() = false;
    platform::SetGuidGeneratorForTesting(&Guid);
    platform::registry::SetStoreLockWaitForTesting(1);
  }
  ~JobInThisProcess() {
    platform::registry::SetStoreLockWaitForTesting(0);
    platform::SetGuidGeneratorForTesting(nullptr);
    Between() = nullptr;
  }
  JobInThisProcess(const JobInThisProcess&) = delete;
  JobInThisProcess& operator=(const JobInThisProcess&) = delete;

  // Runs "--install done" (`install`), else "--websetuplink --lang eng
  // --outfile <outfile>"; gives what it printed.
  static std::string Run(bool install, const std::string& outfile) {
    vorezuz::Parameters params;
    params.lang = "eng";
    params.outfile = outfile;
    const tessaron_test::StdoutCapture out;
    if (install) {
      vorezuz::RunInstall("done", params);
    } else {
      vorezuz::RunWebSetupLink(params);
    }
    return out.Text();
  }

  bool ran() const { return Ran(); }

 private:
  static std::function<void()>& Between() {
    static std::function<void()> between;
    return between;
  }
  static bool& Ran() {
    static bool ran = false;
    return ran;
  }
  static bool Guid(std::uint8_t (&bytes)[16]) {
    if (std::function<void()> between = std::exchange(Between(), nullptr)) {
      Ran() = true;
      between();
    }
    static std::uint8_t next = 0;
    for (std::uint8_t& byte : bytes) byte = 0;
    bytes[0] = ++next;
    return true;
  }
};

}  // namespace

BOOST_AUTO_TEST_CASE(InstallReportsTheStatus) {
  LocalHttpServer server;
  Fixture fixture(server.url());
  Run run = RunVorezuz(fixture.work.path(), "--install done");
  BOOST_TEST(run.out == "ok");
  BOOST_TEST(run.code == 0);
  // The identifiers the run created are the ones it sent.
  const std::string compid = vorezuz::GetComputerID();
  const std::string seatid = vorezuz::GetSeatID();
  run = RunVorezuz(fixture.work.path(), "--install 'a&b#c' --year 2025 --build 12");
  BOOST_TEST(run.out == "ok");
  const std::vector<std::string> expected = {
      "/maintenance/installer_log.php?year=2026&build=237&compid=" + compid +
          "&status=done&seatid=" + seatid,
      "/maintenance/installer_log.php?year=2025&build=12&compid=" + compid +
          "&status=a%26b%23c&seatid=" + seatid,
  };
  BOOST_TEST(server.requests() == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(InstallWithoutStatusOrConnection) {
  LocalHttpServer server;
  {
    Fixture fixture(server.url());
    const Run run = RunVorezuz(fixture.work.path(), "--install ''");
    BOOST_TEST(run.out == "Status missing");
    BOOST_TEST(run.code == 0);
    BOOST_TEST(server.requests().empty());
    BOOST_TEST(!HasIdentifiers());
  }
  Fixture fixture(ClosedServer());
  const Run run = RunVorezuz(fixture.work.path(), "--install done");
  BOOST_TEST(run.out == "error");
  BOOST_TEST(run.code == 0);
}

BOOST_AUTO_TEST_CASE(InstallerRequestsRefuseAPlainHttpServer) {
  // The program reaches every http address through a local proxy, which
  // answers as the server would: whatever it is asked shows there.
  LocalHttpServer proxy;
  const EnvVar http_proxy("http_proxy", proxy.url().c_str());
  const EnvVar no_proxy("no_proxy", nullptr);
  const EnvVar no_proxy_upper("NO_PROXY", nullptr);
  for (const char* server : {"http://example.invalid", "HTTP://127.0.0.1@example.invalid"}) {
    BOOST_TEST_CONTEXT("server " << server) {
      Fixture fixture(server);
      Run run = RunVorezuz(fixture.work.path(), "--install done");
      BOOST_TEST(run.out == "error");
      BOOST_TEST(run.code == 0);
      run = RunVorezuz(fixture.work.path(), "--websetuplink --lang eng");
      BOOST_TEST(run.out == "connection errorresult saved to result_link.txt");
      BOOST_TEST(run.code == 0);
      BOOST_TEST(ReadFileBytes(fixture.work.File("result_link.txt")).empty());
      BOOST_TEST(proxy.requests().empty());
    }
  }
}

// Each installer job reads the server setting once, checks that value and
// sends to it. A read of the setting that gets no answer (the store busy)
// sends nothing, as for a refused server, though the store answers again
// before the request would be made; a setting that changes after the check
// does not change where the request goes.
BOOST_AUTO_TEST_CASE(InstallerRequestsGoToTheServerChecked) {
  LocalHttpServer server;
  // Every http address but this computer's is reached through the proxy,
  // which answers as the server would: whatever it is asked shows there.
  LocalHttpServer proxy;
  const EnvVar http_proxy("http_proxy", proxy.url().c_str());
  const EnvVar no_proxy("no_proxy", "127.0.0.1");
  const EnvVar no_proxy_upper("NO_PROXY", nullptr);
  const std::string refused = "http://example.invalid";
  const struct {
    const char* what;
    std::string stored;
    bool answered;      // the store answers the job's first read of it
    std::string later;  // stored once the check is over ("": unchanged)
    bool sent;          // the server got the request
  } rows[] = {
      {"no answer at the check, a plain http server stored", refused, false, "", false},
      {"the setting changed after the check", server.url(), true, refused, true},
  };
  for (const auto& row : rows) {
    for (const bool install : {true, false}) {
      BOOST_TEST_CONTEXT(row.what << (install ? ", install" : ", websetuplink")) {
        Fixture fixture(row.stored);
        // The job's first read opens the store, and finds its lock file
        // held unless the row let it go.
        platform::ResetRegistryStores();
        HeldStoreLock other(fixture.registry.folder() + "/HKEY_LOCAL_MACHINE.sqlite");
        BOOST_REQUIRE(other.held());
        if (row.answered) other.Release();
        const JobInThisProcess job([&] {
          other.Release();
          if (!row.later.empty()) {
            BOOST_TEST(TypesDll::Registry::WriteString(
                platform::HKEY_LOCAL_MACHINE, vorezuz::InstallerServerKey(),
                vorezuz::kInstallerServerValue, row.later, 0));
          }
        });
        const std::size_t before = server.requests().size();
        const std::string link = fixture.work.File("link.txt");
        const std::string out = JobInThisProcess::Run(install, link);
        // A job that sends reached the step between its check and its
        // request (so the setting changed there); one that sends nothing
        // stopped at its check.
        BOOST_TEST(job.ran() == row.sent);
        const std::string failed = install ? "error" : "connection errorresult saved to " + link;
        const std::string worked = install ? "ok" : "result saved to " + link;
        BOOST_TEST(out == (row.sent ? worked : failed));
        BOOST_TEST(server.requests().size() - before == (row.sent ? 1u : 0u));
        BOOST_TEST(proxy.requests().empty());
      }
    }
  }
}

BOOST_AUTO_TEST_CASE(WebSetupLinkSavesTheReply) {
  LocalHttpServer server;
  Fixture fixture(server.url());
  Run run = RunVorezuz(fixture.work.path(), "--websetuplink --lang eng --se rv --outfile link.txt");
  BOOST_TEST(run.out == "result saved to link.txt");
  BOOST_TEST(run.code == 0);
  const std::string query = "year=2026&compid=" + vorezuz::GetComputerID() +
                            "&se=rv&lang=eng&seatid=" + vorezuz::GetSeatID();
  BOOST_TEST(ReadFileBytes(fixture.work.File("link.txt")) == "link:" + query);
  BOOST_TEST_REQUIRE(server.requests().size() == 1u);
  BOOST_TEST(server.requests()[0] == "/maintenance/installer_link.php?" + query);

  // Without --outfile the reply goes to result_link.txt in the current folder.
  run = RunVorezuz(fixture.work.path(), "--websetuplink --lang deu --year 2027");
  BOOST_TEST(run.out == "result saved to result_link.txt");
  BOOST_TEST(ReadFileBytes(fixture.work.File("result_link.txt")).rfind("link:year=2027&", 0) == 0u);

  // A native path names the file through the path mapper; the message shows
  // the value as given.
  const std::string native = fixture.work.File("native.txt");
  run = RunVorezuz(fixture.work.path(), "--websetuplink --lang eng --outfile '" + native + "'");
  BOOST_TEST(run.out == "result saved to " + native);
  BOOST_TEST(Exists(native));
}

BOOST_AUTO_TEST_CASE(WebSetupLinkFailures) {
  Fixture fixture(ClosedServer());
  const struct {
    const char* args;
    const char* out;
    int code;
  } rows[] = {
      {"--websetuplink", "No language defined, using default link", 1},
      {"--websetuplink --lang ''", "No language defined, using default link", 1},
      // No connection: the empty text is still saved.
      {"--websetuplink --lang eng", "connection errorresult saved to result_link.txt", 0},
      {"--websetuplink --lang eng --outfile 'no\\such\\folder.txt'",
       "connection errorfailed to save to no\\such\\folder.txt", 1},
      // A value holding "%" is printed as it is.
      {"--websetuplink --lang eng --outfile 'x%sy%n.txt'",
       "connection errorresult saved to x%sy%n.txt", 0},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("args " << row.args) {
      const Run run = RunVorezuz(fixture.work.path(), row.args);
      BOOST_TEST(run.out == row.out);
      BOOST_TEST(run.code == row.code);
    }
  }
  BOOST_TEST(Exists(fixture.work.File("result_link.txt")));
  BOOST_TEST(ReadFileBytes(fixture.work.File("result_link.txt")).empty());
  BOOST_TEST(HasIdentifiers());  // the requests were built with them
}

BOOST_AUTO_TEST_CASE(DownloadJob) {
  LocalHttpServer server;
  WriteFileBytes(server.root() + "/pkg.bin", "package");
  Fixture fixture(ClosedServer());
  const std::string work = fixture.work.path();
  const std::string windows_work = platform::FromNativePath(work);
  WriteFileBytes(fixture.work.File("plain-file"), "x");
  const std::string url = server.url() + "/pkg.bin";
  const std::string closed = ClosedServer() + "/pkg.bin";
  const struct {
    std::string args;
    std::string out;
    int code;
    std::string file;  // where the package must land, native
  } rows[] = {
      // A Windows-form path below new folders, which are created.
      {"--download " + url + " --outfile '" + windows_work + "\\a\\b\\pkg.bin'", "", 0,
       work + "/a/b/pkg.bin"},
      // A native path likewise.
      {"--download " + url + " --outfile '" + work + "/c/d/pkg.bin'", "", 0, work + "/c/d/pkg.bin"},
      // A name without a folder lands in the current folder.
      {"--download " + url + " --outfile here.bin", "", 0, work + "/here.bin"},
      {"--download " + closed + " --outfile here2.bin", "connection error", 1, ""},
      {"--download " + server.url() + "/status/404 --outfile here3.bin", "connection error", 1, ""},
      {"--download file:///etc/hostname --outfile here4.bin", "connection error", 1, ""},
      {"--download " + url, "connection error", 1, ""},
      {"--download " + url + " --outfile '" + windows_work + "\\plain-file\\x\\pkg.bin'",
       "failed to create folder " + windows_work + "\\plain-file\\x\\", 2, ""},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("args " << row.args) {
      const Run run = RunVorezuz(work, row.args);
      BOOST_TEST(run.out == row.out);
      BOOST_TEST(run.code == row.code);
      if (!row.file.empty()) BOOST_TEST(ReadFileBytes(row.file) == "package");
    }
  }
  BOOST_TEST(!Exists(work + "/here2.bin"));
  BOOST_TEST(!Exists(work + "/here3.bin"));
  BOOST_TEST(!Exists(work + "/here4.bin"));
  // The folder that could not be created stopped the job before the request.
  BOOST_TEST(server.requests().size() == 4u);
}
