#include "Vorezuz/NetworkJobs.h"

#include <cstdio>

#include "Types/Base/File.h"
#include "Types/Base/Initialize.h"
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
  return download && download(url, text, true);
}

// Whether the installer requests may go to the server setting; when they
// may not, says why on standard error (standard output keeps the job's own
// markers) and nothing is sent.
bool InstallerServerAllowed() {
  const std::string server = InstallerServer();
  if (IsAllowedInstallerServer(server)) return true;
  std::fprintf(stderr,
               "The installer server \"%s\" is refused: the installer requests go over https "
               "only (plain http only to this computer's loopback address).\n",
               server.c_str());
  return false;
}

}  // namespace

std::string CommandLinePath(const std::string& value) {
  return value.find('/') == std::string::npos ? value : platform::FromNativePath(value);
}

int RunInstall(const std::string& status, const Parameters& params) {
  if (status.empty()) {
    std::printf("Status missing");
    return 0;
  }
  InitalizeDlls();
  std::string reply;
  const bool fetched =
      InstallerServerAllowed() &&
      FetchText(InstallerLogUrl(params.year, params.build, ComputerID(), status, GetSeatID()),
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
  const bool fetched =
      InstallerServerAllowed() &&
      FetchText(InstallerLinkUrl(params.year, ComputerID(), params.se, params.lang, GetSeatID()),
                link);
  if (!fetched) std::printf("connection error");
  const std::string outfile = params.outfile.empty() ? kDefaultLinkFile : params.outfile;
  const bool saved = TypesDll::File::save_to_file(CommandLinePath(outfile), link, true);
  std::printf(saved ? "result saved to %s" : "failed to save to %s", outfile.c_str());
  return saved ? 0 : 1;
}

int RunDownload(const std::string& url, const Parameters& params) {
  const std::string outfile = CommandLinePath(params.outfile);
  const std::string folder = TypesDll::File::get_file_path(outfile);
  if (!outfile.empty() && !TypesDll::File::create_directories(folder)) {
    std::printf("failed to create folder %s", folder.c_str());
    return 2;
  }
  InitalizeDlls();
  TypesDll::DownloadFileFunction download = TypesDll::getDownloadFileFunction();
  if (download && download(url, outfile)) return 0;
  std::printf("connection error");
  return 1;
}

}  // namespace vorezuz
