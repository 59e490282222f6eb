// The file search (is_contains) beside Boost.Regex doing the same search.
//
// Two texts that none of the patterns matches, so every search runs to the
// end: lines of words and numbers (10 KiB, 100 KiB and 1 MiB) for a literal
// word and a pattern of classes and a bounded repeat, and a log of dated
// request lines (200 KiB, 2 MiB and 20 MiB) for the patterns one looks for
// in a log: a word, the word after a leading run, alternatives, classes,
// groups, word boundaries.
//
// is_contains maps the path, reads the file, cuts the text at its first
// zero byte, compiles the pattern as the standard facility does and
// searches; its reference loads and cuts the text the same way, so that
// only the expression differs: it compiles the pattern with Boost's
// ECMAScript grammar and searches with "^", "$" at the text's ends and "."
// never across a line feed, as the standard facility's "^", "$" and "." do.
// Only where the pattern starts with ".*", which may match nothing, does
// Boost's "." cross line feeds: the answer is the same, and Boost then
// passes over the later starts of that run instead of walking each line
// from each of them, as its fastest search of such a pattern does.
#include <benchmark/benchmark.h>

#include <boost/regex.hpp>
#include <cstdio>
#include <cstring>
#include <string>

#include "MappedTempFolder.h"
#include "Types/Base/File.h"

namespace {

tessaron_bench::MappedTempFolder& TheFolder() {
  static tessaron_bench::MappedTempFolder folder("file-search-%%%%-%%%%");
  return folder;
}

enum class Text { kWords, kLog };

const struct {
  const char* pattern;
  Text text;
  bool boost_dot_crosses_lines = false;
} kPatterns[] = {
    {"needle", Text::kWords},
    {"[A-Z][a-z]+ [0-9]{3}\\b", Text::kWords},
    {"timeout", Text::kLog},
    {".*timeout", Text::kLog, true},
    {"ERROR|FATAL", Text::kLog},
    {"\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} ERROR", Text::kLog},
    {"user=(\\w+) .*denied", Text::kLog},
    {"(?:DELETE|PATCH) /api/\\w+", Text::kLog},
    {"\\bconnection (?:reset|refused)\\b", Text::kLog},
    {"[0-9]{5,} ms", Text::kLog},
    {"(\\w+)@(\\w+)\\.com", Text::kLog},
};

void Sizes(benchmark::internal::Benchmark* b) {
  for (int pattern = 0; pattern < static_cast<int>(sizeof kPatterns / sizeof kPatterns[0]);
       ++pattern) {
    if (kPatterns[pattern].text == Text::kWords) {
      for (int size : {10 << 10, 100 << 10, 1 << 20}) b->Args({pattern, size});
    } else {
      for (int size : {200 << 10, 2 << 20, 20 << 20}) b->Args({pattern, size});
    }
  }
}

// Lines of lower-case words and two-digit numbers, `size` bytes.
std::string Words(std::size_t size) {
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
  return text;
}

// Request lines as a service logs them, `size` bytes: a time, a level, the
// worker, the request, its status and duration, the user.
std::string Log(std::size_t size) {
  std::string text;
  static const char* const kLevels[] = {"INFO ", "DEBUG", "WARN ", "INFO "};
  static const char* const kMethods[] = {"GET", "PUT", "POST", "GET"};
  static const char* const kPaths[] = {"/api/items/", "/api/users/", "/static/img/",
                                       "/api/orders/"};
  static const char* const kUsers[] = {"alice", "bob", "carol", "dave", "erin"};
  unsigned state = 12345;
  auto next = [&state](unsigned count) {
    state = state * 1103515245u + 12345u;
    return (state >> 12) % count;
  };
  for (unsigned second = 0; text.size() < size; ++second) {
    char time[32];
    std::snprintf(time, sizeof time, "2024-06-11 %02u:%02u:%02u.%03u ", second / 3600 % 24,
                  second / 60 % 60, second % 60, next(1000));
    text += time;
    text += kLevels[next(4)];
    text += " [worker-" + std::to_string(next(8)) + "] ";
    text += kMethods[next(4)];
    text += ' ';
    text += kPaths[next(4)] + std::to_string(next(100000));
    text += next(10) == 0 ? " 404 " : " 200 ";
    text += std::to_string(next(900) + 1) + " ms user=" + kUsers[next(5)];
    text += next(3) == 0 ? " from cache\n" : "\n";
  }
  return text;
}

// The text for a pattern, `size` bytes, written once; the Windows-form name
// of its file.
std::string TextFile(Text kind, std::size_t size) {
  const std::string name =
      std::string(kind == Text::kWords ? "words_" : "log_") + std::to_string(size) + ".txt";
  static std::string written;
  if (written.find("|" + name) == std::string::npos) {
    std::string text = kind == Text::kWords ? Words(size) : Log(size);
    text.resize(size);
    TheFolder();
    TypesDll::File::save_to_file("B:\\" + name, text, true);
    written += "|" + name;
  }
  return "B:\\" + name;
}

void BM_IsContains(benchmark::State& state) {
  const auto& row = kPatterns[state.range(0)];
  const auto size = static_cast<std::size_t>(state.range(1));
  const std::string path = TextFile(row.text, size);
  state.SetLabel(row.pattern);
  for (auto _ : state) {
    if (TypesDll::File::is_contains(path, row.pattern, 0)) state.SkipWithError("unexpected match");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_IsContains)->Apply(Sizes);

void BM_BoostRegexSearch(benchmark::State& state) {
  const auto& row = kPatterns[state.range(0)];
  const auto size = static_cast<std::size_t>(state.range(1));
  const std::string path = TextFile(row.text, size);
  state.SetLabel(row.pattern);
  for (auto _ : state) {
    std::string text;
    if (!TypesDll::File::load_file(path, text, 0)) state.SkipWithError("cannot load the file");
    text.resize(std::strlen(text.c_str()));
    const boost::regex expression(row.pattern, boost::regex::ECMAScript);
    if (boost::regex_search(text, expression,
                            boost::match_default | boost::match_single_line |
                                (row.boost_dot_crosses_lines ? boost::match_default
                                                             : boost::match_not_dot_newline))) {
      state.SkipWithError("unexpected match");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_BoostRegexSearch)->Apply(Sizes);

}  // namespace
