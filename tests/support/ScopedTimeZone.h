// Sets the process's time zone (TZ) for the life of the object, and puts
// the previous one back afterwards.
#ifndef TESTS_SUPPORT_SCOPEDTIMEZONE_H_
#define TESTS_SUPPORT_SCOPEDTIMEZONE_H_

#include <stdlib.h>
#include <time.h>

#include <string>

namespace tessaron_test {

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = getenv("TZ")) {
      had_zone_ = true;
      previous_ = old;
    }
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (had_zone_) {
      setenv("TZ", previous_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  bool had_zone_ = false;
  std::string previous_;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_SCOPEDTIMEZONE_H_
