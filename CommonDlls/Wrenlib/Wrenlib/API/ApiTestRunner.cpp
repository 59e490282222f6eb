#include "Wrenlib/API/internal/ApiTestRunner.h"

#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "API_Base/API_Base.h"
#include "API_Base/internal/API_Base.h"
#include "Types/Base/File.h"
#include "Types/Base/Test.h"

namespace API {

namespace {

using nlohmann::json;
using TypesDll::File;
namespace Test = TypesDll::Test;

// The body of one registered case: shows the recorded texts, then checks
// the recorded outcome. A case registered under a name other than its
// testName (`renamed` not empty) says so after the recorded texts, so
// readers that take the texts by their place still find them there.
void ReportResult(const ApiTestResult& result, const std::string& renamed) {
  Test::Message(result.timestamp, __FILE__, __LINE__);
  Test::Message("@?_#$$Description$~" + result.testDescription, __FILE__, __LINE__);
  Test::Message(result.message, __FILE__, __LINE__);
  if (!renamed.empty()) {
    Test::Message("testName \"" + result.testName + "\" is held by an earlier item of the file: " +
                      "this item is reported as \"" + renamed + "\"",
                  __FILE__, __LINE__);
  }
  Test::Check(result.success, "result.success", __FILE__, __LINE__);
}

// The body of the one case of a file that could not be turned into results.
void ReportUnreadable(const std::string& path, const std::string& reason) {
  Test::Error("recorded file " + path + " could not be read: " + reason, __FILE__, __LINE__);
}

// One suite for the file at `path`, with a case per recorded result, or one
// failing case that says why the file gave none.
void RegisterRecordedFile(const std::string& path) {
  const std::string name = File::get_file_name(path);
  Test::PushTestSuite(name, path, 0);
  std::vector<ApiTestResult> results;
  bool readable = false;
  std::string failure;
  try {
    results = ReadRecordedFile(path);
    readable = true;
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "unknown error";
  }
  if (readable) {
    const std::vector<std::string> names = CaseNames(results);
    for (size_t i = 0; i < results.size(); ++i) {
      const ApiTestResult& result = results[i];
      const std::string renamed = names[i] == result.testName ? std::string() : names[i];
      Test::AddTestCase([result, renamed] { ReportResult(result, renamed); }, names[i], path, 0);
    }
  } else {
    Test::AddTestCase([path, failure] { ReportUnreadable(path, failure); }, name, path, 0);
  }
  Test::PopTestSuite();
}

}  // namespace

void from_json(const json& item, ApiTestResult& result) {
  if (item.is_null()) return;
  // value() raises 306 for an item that is not an object and 302 for a key
  // of the wrong type.
  result.testName = item.value("testName", result.testName);
  result.testDescription = item.value("testDescription", result.testDescription);
  result.success = item.value("success", result.success);
  result.message = item.value("message", result.message);
  result.timestamp = item.value("timestamp", result.timestamp);
}

std::vector<ApiTestResult> ReadRecordedText(const std::string& text) {
  const json parsed = ParseRequest(text);
  if (!parsed.is_array()) {
    throw json::type_error::create(
        302, std::string("type must be array, but is ") + parsed.type_name(), &parsed);
  }
  std::vector<ApiTestResult> results;
  results.reserve(parsed.size());
  for (const json& item : parsed) {
    ApiTestResult result;
    from_json(item, result);
    results.push_back(std::move(result));
  }
  return results;
}

std::vector<ApiTestResult> ReadRecordedFile(const std::string& path) {
  std::string text;
  if (!File::load_file(path, text)) throw std::runtime_error("the file cannot be opened or read");
  return ReadRecordedText(text);
}

std::vector<std::string> CaseNames(const std::vector<ApiTestResult>& results) {
  // Every testName of the file is reserved first, so a made name never
  // takes the name of a later item, which keeps it as recorded.
  std::set<std::string> taken;
  for (const ApiTestResult& result : results) taken.insert(result.testName);
  std::set<std::string> given;
  std::vector<std::string> names;
  names.reserve(results.size());
  for (size_t i = 0; i < results.size(); ++i) {
    const std::string& name = results[i].testName;
    if (given.insert(name).second) {
      names.push_back(name);
      continue;
    }
    const std::string suffix = "#" + std::to_string(i + 1);
    std::string unique = name + suffix;
    while (!taken.insert(unique).second) unique += suffix;
    names.push_back(std::move(unique));
  }
  return names;
}

std::string RecordedFolder(const std::string& result_folder, std::time_t now) {
  std::tm local{};
  char date[32] = {};
  if (localtime_r(&now, &local) == nullptr ||
      std::strftime(date, sizeof(date), "%Y.%m.%d", &local) == 0) {
    date[0] = 0;
  }
  return result_folder + "\\api_test\\" + date;
}

void RunApiTests() {
  static const std::time_t loaded = std::time(nullptr);
  const std::string folder = RecordedFolder(Test::settings::result_path(), loaded);
  if (!File::is_exists(folder)) return;
  File::enumerate_files(
      folder + "\\*.*",
      [](const std::string& path) {
        if (File::get_file_name(path).find('.') != std::string::npos) RegisterRecordedFile(path);
        return true;
      },
      false, File::folders_and_files);
}

}  // namespace API
