// The set-up Vorezuz hands the base library before a job reaches the
// network, and the two download routines it hands over with it. The jobs
// then call the routines back through the base library's getters, as the
// host application's own callbacks would be called.
//
// Downloads go through the platform's web client: http and https only,
// redirects followed, an HTTP error status a failure, TLS certificates
// verified.
#ifndef VOREZUZ_HOSTSETUP_H_
#define VOREZUZ_HOSTSETUP_H_

#include <string>

namespace vorezuz {

// Hands TypesDll::initialize the set-up record of Vorezuz: edition 1,
// version 40, country 37, build 999, language "eng", DownloadToString and
// DownloadToFile as the download callbacks, every other callback and the
// serial text empty. Replaces any earlier set-up.
void InitalizeDlls();

// Downloads `url` into `text` by way of a temporary file in the temporary
// folder, named by the compact text of a new identifier. The file is
// created new (never over an existing name or through a symbolic link),
// readable by the owner only, and removed again on every path. True when
// the download succeeded and the file was read; `text` is empty otherwise.
// The bool is not looked at.
bool DownloadToString(const std::string& url, std::string& text, bool unused);

// Downloads `url` into the file `path` (Windows form). The file is written
// only once the whole body has arrived, and replaced atomically, so a
// failed download leaves an existing file as it was. True on success.
bool DownloadToFile(const std::string& url, const std::string& path);

}  // namespace vorezuz

#endif  // VOREZUZ_HOSTSETUP_H_
