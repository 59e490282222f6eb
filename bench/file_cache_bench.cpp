// The file cache and the folder walk beside what a user would write instead.
//
// A cache hit of cached_load (pointer form) costs one status query of the
// file and a map look-up; its reference is the plain read of the same file
// into a new array (open, size, read), which is what the cache saves.
// enumerate_files walks a folder of 1000 files by a "*.txt" pattern and
// counts the matches; its reference walks the same folder with Boost's
// directory iterator, asks each entry's status and compares the extension,
// with no callback.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <memory>
#include <string>

#include "Types/Base/File.h"
#include "Types/Platform/PathMapper.h"

namespace {

namespace fs = boost::filesystem;

// A folder below the system's temporary folder, mapped as drive B:.
struct Folder {
  std::string native;
  Folder() {
    native = (fs::temp_directory_path() / fs::unique_path("file-cache-%%%%-%%%%")).string();
    fs::create_directories(native + "/walk");
    for (int i = 0; i < 1000; ++i) {
      std::string name = native + "/walk/f" + std::to_string(i) + (i % 2 == 0 ? ".txt" : ".dat");
      ::close(::open(name.c_str(), O_CREAT | O_WRONLY, 0644));
    }
    platform::SetDriveRoot(L'B', native);
  }
  ~Folder() {
    boost::system::error_code ec;
    fs::remove_all(native, ec);
  }
};

Folder& TheFolder() {
  static Folder folder;
  return folder;
}

void WriteBytes(const std::string& native, std::size_t size) {
  int fd = ::open(native.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  std::string bytes(size, 'x');
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  ::close(fd);
}

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(4 << 10)->Arg(1 << 20); }

void BM_CachedLoadHit(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::string name = "cached" + std::to_string(size);
  WriteBytes(TheFolder().native + "/" + name, size);
  const std::wstring path = L"B:\\" + std::wstring(name.begin(), name.end());
  std::uint64_t got = 0;
  for (auto _ : state) benchmark::DoNotOptimize(TypesDll::File::cached_load(path, got));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CachedLoadHit)->Apply(Sizes);

void BM_PlainRead(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::string native = TheFolder().native + "/plain" + std::to_string(size);
  WriteBytes(native, size);
  for (auto _ : state) {
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    ::fstat(fd, &info);
    std::unique_ptr<char[]> bytes(new char[static_cast<std::size_t>(info.st_size) + 1]);
    benchmark::DoNotOptimize(::read(fd, bytes.get(), static_cast<std::size_t>(info.st_size)));
    ::close(fd);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PlainRead)->Apply(Sizes);

void BM_EnumerateFiles(benchmark::State& state) {
  TheFolder();
  for (auto _ : state) {
    benchmark::DoNotOptimize(TypesDll::File::enumerate_files(
        std::string("B:\\walk\\*.txt"), nullptr, false, TypesDll::File::files));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}
BENCHMARK(BM_EnumerateFiles);

void BM_BoostDirectoryWalk(benchmark::State& state) {
  const std::string folder = TheFolder().native + "/walk";
  for (auto _ : state) {
    int count = 0;
    for (fs::directory_iterator it(folder), end; it != end; ++it) {
      if (!fs::is_directory(it->status()) && it->path().extension() == ".txt") ++count;
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}
BENCHMARK(BM_BoostDirectoryWalk);

}  // namespace
