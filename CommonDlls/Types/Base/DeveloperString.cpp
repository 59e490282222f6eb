/*
 * Each construction from text, assignment and append checks isDeveloperProgram at that moment, and
 * otherwise leaves the content as it is.
 */
#include "Types/Base/DeveloperString.h"

#include "Types/Base/ProcessSettings.h"

namespace TypesDll {
namespace String {

DeveloperString::DeveloperString(const std::string& text) {
  if (isDeveloperProgram()) text_ = text;
}

DeveloperString& DeveloperString::operator=(const std::string& text) {
  // Assigning the string's own text, as in s = s.str(), is skipped.
  if (&text != &text_ && isDeveloperProgram()) text_ = text;
  return *this;
}

DeveloperString& DeveloperString::operator=(const DeveloperString& other) {
  if (this != &other) *this = other.text_;
  return *this;
}

DeveloperString& DeveloperString::operator+=(const std::string& text) {
  if (isDeveloperProgram()) text_ += text;
  return *this;
}

}  // namespace String
}  // namespace TypesDll
