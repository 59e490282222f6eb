// The byte forms in which the settings store keeps an ASCII name, for the
// benchmarks that read or fill its SQLite file directly: the spelling as
// UTF-16LE, and the folded form (upper case, UTF-16BE) by which the store
// finds and orders names. Folding a path with its "\" gives the store's
// key path.
#ifndef BENCH_STORENAMES_H_
#define BENCH_STORENAMES_H_

#include <string>

namespace tessaron_bench {

inline std::string Utf16(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

inline std::string Folded(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out.push_back('\0');
    out.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c);
  }
  return out;
}

}  // namespace tessaron_bench

#endif  // BENCH_STORENAMES_H_
