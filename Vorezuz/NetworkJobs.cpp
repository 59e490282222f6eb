/*
 * Runs the jobs that talk to the network and maps command-line paths into the system's working
 * form. RunInstall and RunWebSetupLink set up the base library and obtain the server through
 * AllowedInstallerServer. They then build a URL from it and fetch the reply as text through
 * FetchText. RunDownload instead fetches a caller-given URL into a file. The server check comes
 * before any identifier is gathered or any request is made.
 */
#include "Vorezuz/NetworkJobs.h"

#include <cstdio>
#include <optional>
#include <string>

#include "Types/Base/File.h"
#include "Types/Base/Initialize.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Platform/PathMapper.h"
#include "Vorezuz/HostSetup.h"
#include "Vorezuz/InstallationIds.h"
#include "Vorezuz/InstallerRequests.h"

namespace vorezuz {
namespace {

constexpr char kDefaultLinkFile[] = "result_link.txt";

// Fetches `url` through the base library's download-to-string callback; an
// unset callback counts as a failed download.
bool FetchText(const std::string& url, std::string& text) {
  TypesDll::DownloadStreamFunction download = TypesDll::getDownloadStreamFunction();
  // The callback is tested before the call, so an unset one gives false instead of being invoked.
  return download && download(url, text, true);
}

// The server every installer request of this run goes to: the setting,
// read once here, when IsAllowedInstallerServer allows it. None when it is
// refused or the store gives no answer for it: then it says why on
// standard error (standard output keeps the job's own markers) and nothing
// is sent.
std::optional<std::string> AllowedInstallerServer() {
  // The empty optional is the fallback for a store without an answer. A successful read is
  // wrapped, so an unreadable setting stays apart from a refused one.
  const std::optional<std::string> server = TypesDll::internal::OrWithoutAnswer(
      std::optional<std::string>(), [] { return std::optional<std::string>(InstallerServer()); });
  if (!server) {
    std::fprintf(stderr,
                 "The installer server setting could not be read: no installer request is "
                 "sent.\n");
    return std::nullopt;
  }
  if (IsAllowedInstallerServer(*server)) return server;
  std::fprintf(stderr,
               "The installer server \"%s\" is refused: the installer requests go over https "
               "only (plain http only to this computer's loopback address).\n",
               server->c_str());
  return std::nullopt;
}

}  // namespace

std::string CommandLinePath(const std::string& value) {
  // Any "/" marks a native path: "C:\x" stays as it is and "/home/a" goes through the mapper. A
  // Windows path that mixes in "/" is mapped as well.
  return value.find('/') == std::string::npos ? value : platform::FromNativePath(value);
}

int RunInstall(const std::string& status, const Parameters& params) {
  if (status.empty()) {
    std::printf("Status missing");
    return 0;
  }
  // The base library is set up before FetchText looks up its download callback.
  InitalizeDlls();
  std::string reply;
  const std::optional<std::string> server = AllowedInstallerServer();
  // && short-circuits, so without an allowed server neither ComputerID nor GetSeatID is called and
  // no URL is built. The reply text goes unused; only the success of the fetch counts.
  const bool fetched = server && FetchText(InstallerLogUrl(*server, params.year, params.build,
                                                           ComputerID(), status, GetSeatID()),
                                           reply);
  std::printf("%s", fetched ? "ok" : "error");
  return 0;
}

int RunWebSetupLink(const Parameters& params) {
  if (params.lang.empty()) {
    std::printf("No language defined, using default link");
    return 1;
  }
  InitalizeDlls();
  std::string link;
  const std::optional<std::string> server = AllowedInstallerServer();
  const bool fetched = server && FetchText(InstallerLinkUrl(*server, params.year, ComputerID(),
                                                            params.se, params.lang, GetSeatID()),
                                           link);
  if (!fetched) std::printf("connection error");
  // The file is written even after a failed fetch, holding an empty link, so the exit code reports
  // the save, not the request.
  const std::string outfile = params.outfile.empty() ? kDefaultLinkFile : params.outfile;
  const bool saved = TypesDll::File::save_to_file(CommandLinePath(outfile), link, true);
  std::printf(saved ? "result saved to %s" : "failed to save to %s", outfile.c_str());
  return saved ? 0 : 1;
}

int RunDownload(const std::string& url, const Parameters& params) {
  const std::string outfile = CommandLinePath(params.outfile);
  const std::string folder = TypesDll::File::get_file_path(outfile);
  // With an empty --outfile the folder step is skipped and the download gets an empty path.
  if (!outfile.empty() && !TypesDll::File::create_directories(folder)) {
    std::printf("failed to create folder %s", folder.c_str());
    // This returns before InitalizeDlls, so a folder failure never sets up the base library.
    return 2;
  }
  InitalizeDlls();
  TypesDll::DownloadFileFunction download = TypesDll::getDownloadFileFunction();
  if (download && download(url, outfile)) return 0;
  std::printf("connection error");
  return 1;
}

}  // namespace vorezuz
