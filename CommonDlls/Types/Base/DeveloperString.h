// A narrow string that takes text only while the process runs as the
// developer program (TypesDll::isDeveloperProgram), so developer-only wording
// costs nothing and shows nothing in a customer's process.
//
// The flag is read atomically at each change; the string itself belongs to
// one thread at a time, like std::string.
#ifndef TYPES_BASE_DEVELOPERSTRING_H_
#define TYPES_BASE_DEVELOPERSTRING_H_

#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace String {

class TYPES_API DeveloperString {
 public:
  DeveloperString() = default;
  // Copies `text` in developer mode; empty otherwise.
  DeveloperString(const std::string& text);  // NOLINT: implicit by design
  DeveloperString(const DeveloperString&) = default;

  // Takes `text` in developer mode; otherwise the content stays as it was.
  DeveloperString& operator=(const std::string& text);
  // Self-assignment does nothing; otherwise as assignment of the other's
  // text.
  DeveloperString& operator=(const DeveloperString& other);
  // Appends `text` in developer mode only.
  DeveloperString& operator+=(const std::string& text);

  const std::string& str() const { return text_; }
  operator const std::string&() const { return text_; }  // NOLINT: implicit by design
  const char* c_str() const { return text_.c_str(); }
  bool empty() const { return text_.empty(); }

 private:
  std::string text_;
};

}  // namespace String
}  // namespace TypesDll

#endif  // TYPES_BASE_DEVELOPERSTRING_H_
