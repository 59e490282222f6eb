// Replaces the process's global C++ locale for the life of the object and
// restores the previous one. CommaDecimalLocale is a locale whose numbers use
// "," as decimal point and "." as thousands separator, as many user settings
// do, to show that a function's text does not depend on the global locale.
#ifndef TESTS_SUPPORT_GLOBALLOCALE_H_
#define TESTS_SUPPORT_GLOBALLOCALE_H_

#include <locale>
#include <string>

namespace tessaron_test {

class ScopedGlobalLocale {
 public:
  explicit ScopedGlobalLocale(const std::locale& locale) : previous_(std::locale::global(locale)) {}
  ~ScopedGlobalLocale() { std::locale::global(previous_); }
  ScopedGlobalLocale(const ScopedGlobalLocale&) = delete;
  ScopedGlobalLocale& operator=(const ScopedGlobalLocale&) = delete;

 private:
  std::locale previous_;
};

inline std::locale CommaDecimalLocale() {
  struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  return std::locale(std::locale::classic(), new CommaPunct);
}

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_GLOBALLOCALE_H_
