// Buffer compression beside zlib called directly, on 1 KiB and 1 MiB of
// text-like bytes, in uncompressed bytes per second: Compress (through the
// module, into a new buffer with its length header) beside compress into a
// buffer of compressBound's size; Decompress beside uncompress into a buffer
// of the known length.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "Wrenlib/Net/Compress.h"
#include "Wrenlib/Net/internal/CompressModule.h"

namespace {

namespace Zlib = Wrenlib::Compress::Zlib;

// Words from a small vocabulary: compresses as text does.
std::vector<unsigned char> Text(int64_t size) {
  // Ten words, matching the `% 10` below, so every pick lands inside the table; the CRLF and "id="
  // entries make the words uneven in length.
  static const char* const kWords[] = {"wall ", "door ", "pipe ", "duct ", "level ",
                                       "12.5 ", "\r\n",  "room ", "id=",   "system "};
  // A fixed seed gives every run and every benchmark the same bytes, so the module and direct zlib
  // compress identical input.
  std::mt19937 generator(11);
  std::string text;
  while (text.size() < static_cast<size_t>(size)) text += kWords[generator() % 10];
  text.resize(static_cast<size_t>(size));
  return std::vector<unsigned char>(text.begin(), text.end());
}

void PlaceModule() {
  // A function-local static is initialized once, even under threads; the comma expression runs
  // SetModuleFolder on the first call only and always yields true.
  static const bool placed = (Wrenlib::Compress::SetModuleFolder(COMPRESS_MODULE_DIR), true);
  (void)placed;
}

void BM_Compress(benchmark::State& state) {
  PlaceModule();
  const std::vector<unsigned char> data = Text(state.range(0));
  for (auto _ : state) {
    unsigned char* out = nullptr;
    // Compress fills `out` through the reference and the caller frees it with delete[], so
    // allocation and release are inside the timed loop, as in BM_ZlibCompress.
    benchmark::DoNotOptimize(Zlib::Compress(data.data(), static_cast<uint32_t>(data.size()), out));
    delete[] out;
  }
  // Throughput counts uncompressed input bytes, not output, so all four benchmarks compare on the
  // same scale.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ZlibCompress(benchmark::State& state) {
  const std::vector<unsigned char> data = Text(state.range(0));
  for (auto _ : state) {
    // The bound and the new buffer are computed per iteration, matching the module's per-call
    // allocation of a fresh buffer.
    const uLong bound = compressBound(data.size());
    unsigned char* out = new unsigned char[bound];
    // `size` goes in as the capacity and comes back as the compressed length.
    uLongf size = bound;
    benchmark::DoNotOptimize(compress(out, &size, data.data(), data.size()));
    delete[] out;
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Decompress(benchmark::State& state) {
  PlaceModule();
  const std::vector<unsigned char> data = Text(state.range(0));
  unsigned char* buffer = nullptr;
  // Compressed once before the loop; only decompression is timed, and `length` (header included)
  // is what Decompress reads.
  const uint32_t length = Zlib::Compress(data.data(), static_cast<uint32_t>(data.size()), buffer);
  for (auto _ : state) {
    unsigned char* out = nullptr;
    benchmark::DoNotOptimize(Zlib::Decompress(buffer, length, out));
    delete[] out;
  }
  delete[] buffer;
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ZlibUncompress(benchmark::State& state) {
  const std::vector<unsigned char> data = Text(state.range(0));
  // compress shrinks `stream_size` from the bound to the real compressed length, and uncompress is
  // given only that many bytes.
  std::vector<unsigned char> stream(compressBound(data.size()));
  uLongf stream_size = stream.size();
  compress(stream.data(), &stream_size, data.data(), data.size());
  for (auto _ : state) {
    // The original length is known here, so the output buffer is exact rather than a bound.
    unsigned char* out = new unsigned char[data.size()];
    uLongf size = data.size();
    benchmark::DoNotOptimize(uncompress(out, &size, stream.data(), stream_size));
    delete[] out;
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Compress)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_ZlibCompress)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_Decompress)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_ZlibUncompress)->Arg(1024)->Arg(1 << 20);

}  // namespace
