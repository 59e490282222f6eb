#include "Wrenlib/Net/internal/FileUpload.h"

#include <utility>

#include "Types/Base/File.h"
#include "Types/Base/Guid.h"
#include "Types/Base/Initialize.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/DotNet/FtpUploader.h"
#include "Wrenlib/Net/FileProtocolForm.h"
#include "Wrenlib/Net/Url.h"

namespace Wrenlib {
namespace Net {
namespace {

// Deletes the file when it goes, whatever happened in between (the
// deletion lets nothing out).
class TemporaryCopy {
 public:
  explicit TemporaryCopy(std::string path) : path_(std::move(path)) {}
  ~TemporaryCopy() {
    TypesDll::internal::NothingLeaves([this] { TypesDll::File::delete_file(path_); });
  }
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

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
  const TemporaryCopy copy(tempDir + id + kind.extension);
  if (!TypesDll::File::copy_file_with_deadlock_check(path, copy.path(), false, 0)) return false;

  const std::int32_t uploaded = TypesDll::DotNet2::FTPUploaderMultiFiles(
      {copy.path()}, remote.c_str(), user, password, protocol, false, true);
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
