// Printing of values Boost.Test cannot print by itself, included into every
// test program by the build: wide strings print as UTF-8, with every unit
// outside printable ASCII shown as \uXXXX so failures show exact units.
#ifndef TESTS_SUPPORT_TESTPRINT_H_
#define TESTS_SUPPORT_TESTPRINT_H_

#include <cstdio>
#include <ostream>
#include <string>

namespace std {

inline ostream& boost_test_print_type(ostream& out, const wstring& text) {
  out << "L\"";
  for (wchar_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out << static_cast<char>(c);
    } else {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c) & 0xFFFFu);
      out << buffer;
    }
  }
  return out << '"';
}

inline ostream& boost_test_print_type(ostream& out, wchar_t c) {
  return boost_test_print_type(out, wstring(1, c));
}

}  // namespace std

#endif  // TESTS_SUPPORT_TESTPRINT_H_
