// Recorded command-API test files come from a program outside the system.
// Whatever the bytes, reading them either gives results or raises a standard
// exception, never crashes; results written back as a JSON array read again
// to the same results.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Wrenlib/API/internal/ApiTestRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<API::ApiTestResult> results;
  try {
    results = API::ReadRecordedText(text);
  } catch (const std::exception&) {
    return 0;
  }
  nlohmann::json array = nlohmann::json::array();
  for (const API::ApiTestResult& r : results) {
    array.push_back({{"testName", r.testName},
                     {"testDescription", r.testDescription},
                     {"success", r.success},
                     {"message", r.message},
                     {"timestamp", r.timestamp}});
  }
  const std::vector<API::ApiTestResult> again =
      API::ReadRecordedText(array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  if (again.size() != results.size()) std::abort();
  for (std::size_t i = 0; i < results.size(); ++i) {
    const API::ApiTestResult& a = results[i];
    const API::ApiTestResult& b = again[i];
    // The strict reader takes only valid UTF-8, so the texts come back whole.
    if (a.testName != b.testName || a.testDescription != b.testDescription ||
        a.success != b.success || a.message != b.message || a.timestamp != b.timestamp) {
      std::abort();
    }
  }
  return 0;
}
