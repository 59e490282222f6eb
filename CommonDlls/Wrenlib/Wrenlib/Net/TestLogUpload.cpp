#include "Wrenlib/Net/TestLogUpload.h"

#include <cstdint>
#include <exception>
#include <string>

#include "Types/Base/File.h"
#include "Types/Base/Guid.h"
#include "Types/Base/Initialize.h"
#include "Types/Base/Test.h"
#include "Types/DotNet/FtpUploader.h"
#include "Wrenlib/Net/FileProtocolForm.h"
#include "Wrenlib/Net/UrlParameters.h"
#include "Wrenlib/Net/UrlSwitch.h"

namespace TypesDll {
namespace Test {

namespace {

constexpr char kRemoteFolder[] = "/test_logs";

// Deletes the file when it goes, whatever happened in between.
class TemporaryCopy {
 public:
  explicit TemporaryCopy(std::string path) : path_(std::move(path)) {}
  ~TemporaryCopy() { TypesDll::File::delete_file(path_); }
  TemporaryCopy(const TemporaryCopy &) = delete;
  TemporaryCopy &operator=(const TemporaryCopy &) = delete;
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

bool upload_log_file() {
  std::string log_path;
  try {
    log_path = settings::get_result_filepath(settings::log_filename());
  } catch (const std::exception &) {
    return false;  // the result folder cannot be made: there is no log
  }
  const std::string result = GetLastTestResultString();
  const DownloadStreamFunction download = getDownloadStreamFunction();
  if (!download) return false;

  std::string server;
  std::string user;
  std::string password;
  const std::string protocol = Wrenlib::Net::ServiceDiscovery::getFileProtocol(
      getSerialNumber(), server, user, password, false);
  const std::string remote = server + kRemoteFolder;

  const std::string temp_dir = File::getLocalTempDir().str();
  if (temp_dir.empty()) return false;
  const std::string id = VELGUID::generate().ToCompactString();
  const TemporaryCopy copy(temp_dir + id + ".xml");
  if (!File::copy_file_with_deadlock_check(log_path, copy.path(), false, 0)) return false;

  const std::int32_t uploaded = DotNet2::FTPUploaderMultiFiles({copy.path()}, remote.c_str(), user,
                                                               password, protocol, false, true);
  if (uploaded == 0) return false;

  using namespace Wrenlib::Net;
  UrlParameters pairs;
  pairs.emplace_back("id", id);
  pairs.emplace_back("result", result);
  const URLs urls = UrlSwitch::get(UrlSwitch::TestLogUploaded, pairs);
  std::string reply;
  download(urls[0], reply, true);
  return uploaded == 1;
}

}  // namespace Test
}  // namespace TypesDll
