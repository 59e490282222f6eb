// Sets (or with null, removes) an environment variable for one scope and
// restores the earlier state when the scope ends.
#ifndef TESTS_SUPPORT_ENVVAR_H_
#define TESTS_SUPPORT_ENVVAR_H_

#include <cstdlib>
#include <string>

namespace tessaron_test {

class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~EnvVar() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_ENVVAR_H_
