#include "Wrenlib/Net/internal/FileUpload.h"

#include "Types/Base/File.h"
#include "Types/Base/Guid.h"
#include "Types/Base/Initialize.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/DotNet/FtpUploader.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/internal/SingleFileOperations.h"
#include "Wrenlib/Net/FileProtocolForm.h"
#include "Wrenlib/Net/Url.h"

namespace Wrenlib {
namespace Net {

bool upload_file(const std::string& path, const FileUploadKind& kind,
                 const NoticeParameters& parameters, std::string& id) {
  const TypesDll::DownloadStreamFunction download = TypesDll::getDownloadStreamFunction();
  if (!download) return false;

  std::string server;
  std::string user;
  std::string password;
  const std::string protocol =
      ServiceDiscovery::getFileProtocol(TypesDll::getSerialNumber(), server, user, password, false);
  const std::string remote = server + kind.remoteFolder;

  id = TypesDll::VELGUID::generate().ToCompactString();
  const std::string tempDir = TypesDll::File::getLocalTempDir().str();
  // Without a temporary folder the copy would land beside the caller.
  if (tempDir.empty()) return false;
  const std::string copyPath = tempDir + id + kind.extension;
  // The copy goes when the call ends, whatever happened: it is owned under
  // its native name, taken before it is made, so that removing it needs no
  // memory.
  platform::OwnedFile copy(platform::ToNativePath(copyPath));
  if (!TypesDll::File::copy_file_with_deadlock_check(path, copyPath, false, 0)) return false;
  copy.Own();

  const std::int32_t uploaded = TypesDll::DotNet2::FTPUploaderMultiFiles(
      {copyPath}, remote.c_str(), user, password, protocol, false, true);
  if (uploaded != 0) {
    // The notice is sent and forgotten: one that cannot be sent, for want of
    // memory included, leaves the upload's result as it is.
    TypesDll::internal::NothingLeaves([&] {
      const URLs urls = UrlSwitch::get(kind.notice, parameters(id));
      std::string answer;
      download(urls[0], answer, true);
    });
  }
  return uploaded == 1;
}

}  // namespace Net
}  // namespace Wrenlib
