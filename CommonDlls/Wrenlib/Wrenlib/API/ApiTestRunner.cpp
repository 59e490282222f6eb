#include "Wrenlib/API/internal/ApiTestRunner.h"

#include <cxxabi.h>

#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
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

// Says that a case or a suite runs under a name other than its own:
// `what` "`name`" is held by an earlier `unit` of the `whole`: this `unit` is
// reported as "`renamed`".
std::string Renaming(const std::string& what, const std::string& name, const std::string& unit,
                     const std::string& whole, const std::string& renamed) {
  return what + " \"" + name + "\" is held by an earlier " + unit + " of the " + whole + ": this " +
         unit + " is reported as \"" + renamed + "\"";
}

void LogAll(const std::vector<std::string>& messages) {
  for (const std::string& message : messages) Test::Message(message, __FILE__, __LINE__);
}

// The body of one registered case: shows the recorded texts, then checks
// the recorded outcome. The renamings of the case and of its suite
// (`renamings`) follow the recorded texts, so readers that take the texts by
// their place still find them there.
void ReportResult(const ApiTestResult& result, const std::vector<std::string>& renamings) {
  Test::Message(result.timestamp, __FILE__, __LINE__);
  Test::Message("@?_#$$Description$~" + result.testDescription, __FILE__, __LINE__);
  Test::Message(result.message, __FILE__, __LINE__);
  LogAll(renamings);
  Test::Check(result.success, "result.success", __FILE__, __LINE__);
}

// The body of the one case of a file that could not be turned into results.
void ReportUnreadable(const std::string& path, const std::string& reason,
                      const std::vector<std::string>& renamings) {
  LogAll(renamings);
  Test::Error("recorded file " + path + " could not be read: " + reason, __FILE__, __LINE__);
}

// The names under which items are registered, given the items' own names in
// order and `shown`, which gives the name the harness shows for a name it is
// given: the first item of a shown name keeps its name; every later one gets
// "#" and its position (from 1) appended until the name shown for it is no
// item's and no earlier made name's.
template <typename Shown>
std::vector<std::string> DistinctNames(const std::vector<std::string>& own, Shown shown) {
  // Every item's name is reserved first, so a made name never takes the
  // name of a later item, which keeps it as it is.
  std::set<std::string> taken;
  for (const std::string& name : own) taken.insert(shown(name));
  std::set<std::string> given;
  std::vector<std::string> names;
  names.reserve(own.size());
  for (size_t i = 0; i < own.size(); ++i) {
    if (given.insert(shown(own[i])).second) {
      names.push_back(own[i]);
      continue;
    }
    const std::string suffix = "#" + std::to_string(i + 1);
    std::string unique = own[i] + suffix;
    while (!taken.insert(shown(unique)).second) unique += suffix;
    names.push_back(std::move(unique));
  }
  return names;
}

// One suite, registered as `suite`, for the file at `path`, with a case per
// recorded result, or one failing case that says why the file gave none.
void RegisterRecordedFile(const std::string& path, const std::string& suite) {
  const std::string name = File::get_file_name(path);
  // Logged by every case of a suite that runs under a name of its own.
  std::vector<std::string> suite_renaming;
  if (suite != name) {
    suite_renaming.push_back(
        Renaming("suite name", ShownSuiteName(name), "file", "folder", ShownSuiteName(suite)));
  }
  Test::PushTestSuite(suite, path, 0);
  std::vector<ApiTestResult> results;
  bool readable = false;
  std::string failure;
  try {
    results = ReadRecordedFile(path);
    readable = true;
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (abi::__forced_unwind&) {
    throw;  // the loading thread ends (pthread_exit), as it asked
  } catch (...) {
    failure = "unknown error";
  }
  if (readable) {
    const std::vector<std::string> names = CaseNames(results);
    for (size_t i = 0; i < results.size(); ++i) {
      const ApiTestResult& result = results[i];
      std::vector<std::string> renamings;
      if (names[i] != result.testName) {
        renamings.push_back(Renaming("testName", result.testName, "item", "file", names[i]));
      }
      renamings.insert(renamings.end(), suite_renaming.begin(), suite_renaming.end());
      Test::AddTestCase([result, renamings] { ReportResult(result, renamings); }, names[i], path,
                        0);
    }
  } else {
    Test::AddTestCase(
        [path, failure, suite_renaming] { ReportUnreadable(path, failure, suite_renaming); }, name,
        path, 0);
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
  std::vector<std::string> own;
  own.reserve(results.size());
  for (const ApiTestResult& result : results) own.push_back(result.testName);
  // The harness shows a case under the name it is given.
  return DistinctNames(own, [](const std::string& name) -> const std::string& { return name; });
}

std::string ShownSuiteName(const std::string& name) {
  std::string shown = !name.empty() && name[0] == '&' ? name.substr(1) : name;
  const size_t first = shown.find_first_not_of(' ');
  shown.erase(0, first == std::string::npos ? shown.size() : first);
  shown.erase(shown.find_last_not_of(' ') + 1);
  for (char& c : shown) {
    if (std::string_view(":*@+!/,").find(c) != std::string_view::npos) c = '_';
  }
  return shown;
}

std::vector<std::string> SuiteNames(const std::vector<std::string>& entry_names) {
  return DistinctNames(entry_names, ShownSuiteName);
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
  // The entries in the order the file system lists them: the run's order,
  // in which the later of two suites shown alike is renamed.
  std::vector<std::string> paths;
  std::vector<std::string> names;
  File::enumerate_files(
      folder + "\\*.*",
      [&paths, &names](const std::string& path) {
        std::string name = File::get_file_name(path);
        if (name.find('.') != std::string::npos) {
          paths.push_back(path);
          names.push_back(std::move(name));
        }
        return true;
      },
      false, File::folders_and_files);
  const std::vector<std::string> suites = SuiteNames(names);
  for (size_t i = 0; i < paths.size(); ++i) RegisterRecordedFile(paths[i], suites[i]);
}

}  // namespace API
