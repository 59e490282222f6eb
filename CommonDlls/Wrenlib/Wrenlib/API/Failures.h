// Failure codes of the command API and their texts.
//
// Codes below 10000 are errors, 10000 to 19999 warnings, 20000 and above
// informational. A few warning codes have a fixed English text; every other
// code has none. All functions are pure and may be called from any thread.
#ifndef WRENLIB_API_FAILURES_H_
#define WRENLIB_API_FAILURES_H_

#include <cstdint>
#include <string>
#include <utility>

#include "Wrenlib/WrenlibExport.h"

namespace API {

class Failure {
 public:
  Failure() = default;
  explicit Failure(int32_t code_value, std::string message_text = std::string())
      : code(code_value), message(std::move(message_text)) {}

  int32_t code = 0;
  std::string message;
};

class WRENLIB_API Failures {
 public:
  enum Severity { Error = 0, Warning = 1, Info = 2 };

  // "E", "W" or "I" when `shortForm`, else "Error", "Warning" or "Info".
  static std::string getType(const Failure& failure, bool shortForm);

  // The fixed text of the failure's code, or an empty string.
  static std::string getTypeText(const Failure& failure);

  // Letter, decimal code, ": " and the code's text, then " Message: " and the
  // failure's message when that is not empty ("W10002: Building not found",
  // "E42: ").
  static std::string getCode(const Failure& failure);

 private:
  static Severity getSeverity(const Failure& failure);
};

}  // namespace API

#endif  // WRENLIB_API_FAILURES_H_
