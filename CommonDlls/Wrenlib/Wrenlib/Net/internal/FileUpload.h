// One file sent to the file-transfer server that the file-protocol form
// names (FileProtocolForm.h), through the .NET uploader (FtpUploader.h),
// and the notice that tells the web service about it.
//
// Threads: runs on the caller's thread, which must have initialised COM
// (the uploader is a COM object); blocks while getFileProtocol runs the
// form the first time in the process.
#ifndef WRENLIB_NET_INTERNAL_FILEUPLOAD_H_
#define WRENLIB_NET_INTERNAL_FILEUPLOAD_H_

#include <cstdint>
#include <functional>
#include <string>

#include "Wrenlib/Net/UrlParameters.h"
#include "Wrenlib/Net/UrlSwitch.h"

namespace Wrenlib {
namespace Net {

// Where a kind of file goes and how the service is told.
struct FileUploadKind {
  const char* remoteFolder;         // appended to the server text ("/statistics")
  const char* extension;            // of the temporary copy (".stx")
  UrlSwitch::FunctionCodes notice;  // function of the notice
};

// The notice's parameters for the upload named `id`.
using NoticeParameters = std::function<UrlParameters(const std::string& id)>;

// Without the host's download-to-text callback: false, nothing touched and
// `id` left as it is. Otherwise fetches the endpoint for the installation's
// serial text, makes a new identifier (its compact text goes to `id`),
// copies `path` (replacing) into the local temporary folder as that text
// with the kind's extension, and hands the copy to the uploader with the
// server + remote folder, the account, the password, the protocol and the
// flags false and true. When the uploader answers anything but 0, the first
// service URL of the kind's notice with `parameters` (id) is downloaded once
// through the host's callback (flag true), its answer ignored; a notice that
// cannot be sent (an exception on the way) is dropped likewise. The copy is
// deleted on every path, running out of memory and a copy that kept the
// read-only bit of `path` included; `path` is left as it is. True only when the
// uploader answered 1; false also when the copy fails (nothing is sent).
bool upload_file(const std::string& path, const FileUploadKind& kind,
                 const NoticeParameters& parameters, std::string& id);

}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_INTERNAL_FILEUPLOAD_H_
