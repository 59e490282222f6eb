// The file search (is_contains) beside Boost.Regex doing the same search, on
// texts of 10 KiB, 100 KiB and 1 MiB.
//
// The text is lines of words and numbers that none of the patterns matches,
// so every search runs to the end: a literal word, and a pattern of classes
// and a bounded repeat. is_contains maps the path, reads the file, cuts the
// text at its first zero byte, compiles the pattern as the standard facility
// does and searches; its reference loads and cuts the text the same way, so
// that only the expression differs: it compiles the pattern with Boost's
// ECMAScript grammar and searches with "^", "$" at the text's ends and "."
// never across a line feed, as the standard facility's "^", "$" and "." do.
#include <benchmark/benchmark.h>

#include <boost/regex.hpp>
#include <cstring>
#include <string>

#include "MappedTempFolder.h"
#include "Types/Base/File.h"

namespace {

tessaron_bench::MappedTempFolder& TheFolder() {
  static tessaron_bench::MappedTempFolder folder("file-search-%%%%-%%%%");
  return folder;
}

const char* const kPatterns[] = {"needle", "[A-Z][a-z]+ [0-9]{3}\\b"};

void Sizes(benchmark::internal::Benchmark* b) {
  for (int pattern = 0; pattern < 2; ++pattern) {
    for (int size : {10 << 10, 100 << 10, 1 << 20}) b->Args({pattern, size});
  }
}

// Lines of lower-case words and two-digit numbers, `size` bytes, written
// once per size; the Windows-form name of the file.
std::string TextFile(std::size_t size) {
  const std::string name = "search_" + std::to_string(size) + ".txt";
  std::string text;
  static const char* const kWords[] = {"alpha",  "beta",  "gamma", "delta", "Kappa",
                                       "lambda", "omega", "sigma", "theta", "Zeta"};
  unsigned state = 12345;
  while (text.size() < size) {
    state = state * 1103515245u + 12345u;
    text += kWords[(state >> 16) % 10];
    text += (state >> 8) % 7 == 0 ? "\n" : " ";
    if ((state >> 4) % 5 == 0) text += std::to_string((state >> 12) % 90 + 10) + " ";
  }
  text.resize(size);
  TheFolder();
  TypesDll::File::save_to_file("B:\\" + name, text, true);
  return "B:\\" + name;
}

void BM_IsContains(benchmark::State& state) {
  const char* pattern = kPatterns[state.range(0)];
  const auto size = static_cast<std::size_t>(state.range(1));
  const std::string path = TextFile(size);
  for (auto _ : state) {
    if (TypesDll::File::is_contains(path, pattern, 0)) state.SkipWithError("unexpected match");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_IsContains)->Apply(Sizes);

void BM_BoostRegexSearch(benchmark::State& state) {
  const char* pattern = kPatterns[state.range(0)];
  const auto size = static_cast<std::size_t>(state.range(1));
  const std::string path = TextFile(size);
  for (auto _ : state) {
    std::string text;
    if (!TypesDll::File::load_file(path, text, 0)) state.SkipWithError("cannot load the file");
    text.resize(std::strlen(text.c_str()));
    const boost::regex expression(pattern, boost::regex::ECMAScript);
    if (boost::regex_search(
            text, expression,
            boost::match_default | boost::match_single_line | boost::match_not_dot_newline)) {
      state.SkipWithError("unexpected match");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_BoostRegexSearch)->Apply(Sizes);

}  // namespace
