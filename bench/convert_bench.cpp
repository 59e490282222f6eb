// UTF-8 detection and decoding beside iconv's UTF-8 to UTF-16LE, on 1 KiB and
// 1 MiB of ASCII and of mixed text (Latin accents, Greek, CJK, emoji).
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>

#include "Types/Base/Convert.h"

namespace {

std::string MakeText(bool mixed, std::size_t size) {
  const std::string ascii = "The quick brown fox jumps over the lazy dog 0123456789. ";
  const std::string pieces =
      "caf\xC3\xA9 \xCE\xB1\xCE\xB2\xCE\xB3 \xE6\xBC\xA2\xE5\xAD\x97 "
      "\xF0\x9F\x98\x80 na\xC3\xAFve ";
  std::string text;
  while (text.size() < size) text += ascii + (mixed ? pieces : ascii);
  // Cut at a character boundary.
  std::size_t cut = size;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text;
}

void Args(benchmark::internal::Benchmark* b) {
  for (int mixed : {0, 1}) {
    for (int size : {1 << 10, 1 << 20}) b->Args({mixed, size});
  }
}

void BM_IsUTF8(benchmark::State& state) {
  std::string text = MakeText(state.range(0) != 0, static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(TypesDll::Convert::IsUTF8(text.c_str()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetLabel(state.range(0) ? "mixed" : "ascii");
}
BENCHMARK(BM_IsUTF8)->Apply(Args);

void BM_UTF8ToUTF16(benchmark::State& state) {
  std::string text = MakeText(state.range(0) != 0, static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(TypesDll::Convert::UTF8ToUTF16(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetLabel(state.range(0) ? "mixed" : "ascii");
}
BENCHMARK(BM_UTF8ToUTF16)->Apply(Args);

// The reference: iconv, converter opened once, output buffer sized once per
// call as a caller would.
void BM_IconvUTF8ToUTF16LE(benchmark::State& state) {
  std::string text = MakeText(state.range(0) != 0, static_cast<std::size_t>(state.range(1)));
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  for (auto _ : state) {
    std::string out(text.size() * 2, '\0');
    char* in_ptr = text.data();
    std::size_t in_left = text.size();
    char* out_ptr = out.data();
    std::size_t out_left = out.size();
    iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    out.resize(out.size() - out_left);
    benchmark::DoNotOptimize(out);
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetLabel(state.range(0) ? "mixed" : "ascii");
}
BENCHMARK(BM_IconvUTF8ToUTF16LE)->Apply(Args);

}  // namespace
