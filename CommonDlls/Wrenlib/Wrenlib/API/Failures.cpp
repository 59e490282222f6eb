/*
 * Turns a failure's code into a severity by range, then into a letter or word, a fixed text and
 * the single line that getCode joins from them.
 */
#include "Wrenlib/API/Failures.h"

namespace API {

Failures::Severity Failures::getSeverity(const Failure& failure) {
  // Negative codes fall here as well, so any code below 10000 is an error.
  if (failure.code < 10000) return Error;
  // E.g. 10002 is a warning, which getCode turns into "W10002: Building not found".
  if (failure.code < 20000) return Warning;
  return Info;
}

std::string Failures::getType(const Failure& failure, bool shortForm) {
  switch (getSeverity(failure)) {
    case Error:
      return shortForm ? "E" : "Error";
    case Warning:
      return shortForm ? "W" : "Warning";
    case Info:
      break;
  }
  return shortForm ? "I" : "Info";
}

std::string Failures::getTypeText(const Failure& failure) {
  switch (failure.code) {
    case 10001:
      return "No view found with the given conditions";
    case 10002:
      return "Building not found";
    case 10003:
      return "No such item found";
    case 10004:
      return "No items on this building";
    case 10005:
      return "No items on this level";
    default:
      return std::string();
  }
}

std::string Failures::getCode(const Failure& failure) {
  std::string text = getType(failure, true);
  text += std::to_string(failure.code);
  text += ": ";
  text += getTypeText(failure);
  if (!failure.message.empty()) {
    text += " Message: ";
    text += failure.message;
  }
  return text;
}

}  // namespace API
