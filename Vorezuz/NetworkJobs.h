// The three jobs of Vorezuz that reach the network: the installer log
// ("install"), the web-setup link ("websetuplink") and the download of a
// URL into a file ("download"). Each prints its result on standard output
// and gives the run's exit code. The base library is set up (InitalizeDlls)
// only once a job is about to download.
#ifndef VOREZUZ_NETWORKJOBS_H_
#define VOREZUZ_NETWORKJOBS_H_

#include <string>

#include "Vorezuz/Options.h"

namespace vorezuz {

// Reports installation status `status` to the server with the year, build
// and installation identifiers. An empty status prints "Status missing" and
// touches neither the network nor the identifiers. Prints "ok" or "error";
// gives 0 either way. The server setting is read once: a value that
// IsAllowedInstallerServer refuses, or a read of it that gets no answer
// from the store, fails the request before anything is sent ("error", and
// the reason on standard error); else the request goes to that value.
int RunInstall(const std::string& status, const Parameters& params);

// Asks the server for the web-setup link in language --lang and saves the
// reply (empty when the request failed, which prints "connection error")
// to --outfile, by default "result_link.txt". Gives 0 when saved, 1 when
// not or when no language is given. A refused server setting, or one the
// store gives no answer for, fails the request as above, before anything
// is sent.
int RunWebSetupLink(const Parameters& params);

// Downloads `url` into --outfile, creating its folder first. Gives 0 when
// downloaded (printing nothing), 1 on "connection error", 2 when the folder
// cannot be created.
int RunDownload(const std::string& url, const Parameters& params);

// A path from the command line in the Windows form the system works in: a
// native path (one holding "/") passes through the path mapper, a
// Windows-form one stays as it is.
std::string CommandLinePath(const std::string& value);

}  // namespace vorezuz

#endif  // VOREZUZ_NETWORKJOBS_H_
