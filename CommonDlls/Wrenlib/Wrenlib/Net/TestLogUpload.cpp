#include "Wrenlib/Net/TestLogUpload.h"

#include <string>

#include "Types/Base/Test.h"
#include "Types/Base/internal/OrOnException.h"
#include "Wrenlib/Net/UrlParameters.h"
#include "Wrenlib/Net/UrlSwitch.h"
#include "Wrenlib/Net/internal/FileUpload.h"

namespace TypesDll {
namespace Test {

bool upload_log_file() {
  // Every failure is a false result: a result folder that cannot be made
  // (there is no log then), memory running out.
  return TypesDll::internal::OrOnException(false, [] {
    const std::string log_path = settings::get_result_filepath(settings::log_filename());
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
  });
}

}  // namespace Test
}  // namespace TypesDll
