// Whole-file load and save beside the plain C-library read and write of the
// same bytes into the same folder, on 4 KiB and 1 MiB.
//
// load_file maps a Windows-form path, opens, sizes and reads the file into a
// new array; its reference opens, sizes and reads the native path into a new
// array. save_to_file maps the path and replaces the file atomically
// (temporary file, write, fsync, rename); its reference "plain write" opens
// the native path with "wb" and writes, which keeps none of those
// guarantees, and "write, fsync, rename" is the same durable replace written
// by hand, so the cost of the mapping and checks can be read apart from the
// cost of durability.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <cstdio>
#include <string>

#include "MappedTempFolder.h"
#include "Types/Base/File.h"
#include "Types/Platform/PathMapper.h"

namespace {

namespace fs = boost::filesystem;

tessaron_bench::MappedTempFolder& TheFolder() {
  static tessaron_bench::MappedTempFolder folder("whole-file-%%%%-%%%%");
  return folder;
}

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(4 << 10)->Arg(1 << 20); }

void BM_LoadFile(benchmark::State& state) {
  std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
  TheFolder();
  if (!TypesDll::File::save_to_file(std::string("B:\\load.bin"), bytes, true)) {
    state.SkipWithError("cannot write the file");
    return;
  }
  for (auto _ : state) {
    char* buffer = nullptr;
    std::uint64_t size = 0;
    if (!TypesDll::File::load_file(std::string("B:\\load.bin"), buffer, size)) {
      state.SkipWithError("load failed");
    }
    delete[] buffer;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LoadFile)->Apply(Sizes);

void BM_PlainRead(benchmark::State& state) {
  std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
  std::string path = TheFolder().native + "/plain_load.bin";
  TypesDll::File::save_to_file(std::string("B:\\plain_load.bin"), bytes, true);
  if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
    std::fclose(probe);
  } else {
    state.SkipWithError("cannot write the file");
    return;
  }
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "rb");
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    char* buffer = new char[static_cast<std::size_t>(size) + 1];
    benchmark::DoNotOptimize(std::fread(buffer, 1, static_cast<std::size_t>(size), file));
    std::fclose(file);
    delete[] buffer;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_PlainRead)->Apply(Sizes);

void BM_SaveToFile(benchmark::State& state) {
  std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
  TheFolder();
  for (auto _ : state) {
    if (!TypesDll::File::save_to_file(std::string("B:\\save.bin"), bytes, true)) {
      state.SkipWithError("save failed");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SaveToFile)->Apply(Sizes);

void BM_PlainWrite(benchmark::State& state) {
  std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
  std::string path = TheFolder().native + "/plain_save.bin";
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "wb");
    benchmark::DoNotOptimize(std::fwrite(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_PlainWrite)->Apply(Sizes);

void BM_WriteFsyncRename(benchmark::State& state) {
  std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
  std::string path = TheFolder().native + "/durable.bin";
  std::string temporary = path + ".tmp";
  for (auto _ : state) {
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.c_str(), path.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_WriteFsyncRename)->Apply(Sizes);

}  // namespace
