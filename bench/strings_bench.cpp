// Placeholder formatting and case-free search on long texts, each beside the
// Boost alternative a user would reach for: boost::format with "%1%"
// placeholders, and boost::algorithm::ifind_first.
#include <benchmark/benchmark.h>

#include <boost/algorithm/string/find.hpp>
#include <boost/format.hpp>
#include <string>

#include "Types/Base/Format.h"
#include "Types/Base/StringHelpers.h"

namespace {

// A template of about `size` bytes of prose with three placeholders spread
// over it, written with the given placeholder spellings.
std::string MakeTemplate(std::size_t size, const char* p0, const char* p1, const char* p2) {
  // The prose is 58 bytes, and the body grows by whole sentences until it holds at least a third
  // of size. For size 64 that is one sentence, so the template is 3 × 58 + 9 = 183 bytes; only the
  // larger sizes land near their argument.
  const std::string prose = "The wall of type W-240 on level 3 has no fire rating set. ";
  std::string body;
  while (body.size() < size / 3) body += prose;
  return body + p0 + body + p1 + body + p2;
}

// Template and haystack sizes of 64 bytes, 4 KiB and 1 MiB.
void Sizes(benchmark::internal::Benchmark* b) { b->Arg(64)->Arg(4 << 10)->Arg(1 << 20); }

void BM_Format(benchmark::State& state) {
  const std::string pattern =
      MakeTemplate(static_cast<std::size_t>(state.range(0)), "{0}", "{1}", "{2}");
  const std::string wall = "Wall";
  for (auto _ : state) {
    benchmark::DoNotOptimize(TypesDll::String::format(pattern, wall, 42, 2.5));
  }
  // The rate counts template bytes, not the length of the formatted result.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pattern.size()));
}
BENCHMARK(BM_Format)->Apply(Sizes);

void BM_FormatWide(benchmark::State& state) {
  const std::string narrow =
      MakeTemplate(static_cast<std::size_t>(state.range(0)), "{0}", "{1}", "{2}");
  // The prose is ASCII, so widening byte by byte keeps every character.
  const std::wstring pattern(narrow.begin(), narrow.end());
  const std::wstring wall = L"Wall";
  for (auto _ : state) {
    benchmark::DoNotOptimize(TypesDll::String::format(pattern, wall, 42, 2.5));
  }
  // A wstring's size counts characters, so this rate is characters per second, not bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pattern.size()));
}
BENCHMARK(BM_FormatWide)->Apply(Sizes);

void BM_BoostFormat(benchmark::State& state) {
  const std::string pattern =
      MakeTemplate(static_cast<std::size_t>(state.range(0)), "%1%", "%2%", "%3%");
  for (auto _ : state) {
    // The format object is built inside the loop, so parsing the template is timed on every pass.
    benchmark::DoNotOptimize((boost::format(pattern) % "Wall" % 42 % 2.5).str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pattern.size()));
}
BENCHMARK(BM_BoostFormat)->Apply(Sizes);

// A long text whose only match, in another case, is at its very end.
std::string MakeHaystack(std::size_t size) {
  const std::string prose = "Duct Segment 7 connects the Air Handling Unit to the Terminal. ";
  std::string text;
  while (text.size() < size) text += prose;
  // The needle is lower case and this match is upper case, so each search scans the whole prose
  // before it finds the only hit.
  return text + "FIRE DAMPER";
}

void BM_FindNoCase(benchmark::State& state) {
  const std::string text = MakeHaystack(static_cast<std::size_t>(state.range(0)));
  const std::string find = "fire damper";
  for (auto _ : state) benchmark::DoNotOptimize(TypesDll::String::findNoCase(text, find));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FindNoCase)->Apply(Sizes);

void BM_FindNoCaseWide(benchmark::State& state) {
  const std::string narrow = MakeHaystack(static_cast<std::size_t>(state.range(0)));
  const std::wstring text(narrow.begin(), narrow.end());
  const std::wstring find = L"fire damper";
  for (auto _ : state) benchmark::DoNotOptimize(TypesDll::String::findNoCase(text, find));
  // As in the wide format case, the rate counts characters, not bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FindNoCaseWide)->Apply(Sizes);

void BM_BoostIFindFirst(benchmark::State& state) {
  const std::string text = MakeHaystack(static_cast<std::size_t>(state.range(0)));
  const std::string find = "fire damper";
  for (auto _ : state) {
    auto range = boost::algorithm::ifind_first(text, find);
    // Keeping the range's start alive stops the search from being optimised away.
    benchmark::DoNotOptimize(range.begin());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BoostIFindFirst)->Apply(Sizes);

}  // namespace
