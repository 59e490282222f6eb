#include "Wrenlib/Net/TestLogUpload.h"

#include <exception>
#include <string>

#include "Types/Base/Test.h"
#include "Wrenlib/Net/UrlParameters.h"
#include "Wrenlib/Net/UrlSwitch.h"
#include "Wrenlib/Net/internal/FileUpload.h"

namespace TypesDll {
namespace Test {

bool upload_log_file() {
  std::string log_path;
  try {
    log_path = settings::get_result_filepath(settings::log_filename());
  } catch (const std::exception &) {
    return false;  // the result folder cannot be made: there is no log
  }
  const std::string result = GetLastTestResultString();
  using namespace Wrenlib::Net;
  static const FileUploadKind kTestLog = {"/test_logs", ".xml", UrlSwitch::TestLogUploaded};
  std::string id;
  return upload_file(
      log_path, kTestLog,
      [&result](const std::string &upload_id) {
        UrlParameters pairs;
        pairs.emplace_back("id", upload_id);
        pairs.emplace_back("result", result);
        return pairs;
      },
      id);
}

}  // namespace Test
}  // namespace TypesDll
