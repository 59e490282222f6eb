// Log lines per second through the whole text-log path (LogError: the
// prefix with process id, thread id and time, the pending queue, the lock,
// the rotation test, and one open, append under the file's lock and close
// of the file per line) beside plain buffered appends of a line of the same
// length to a stream kept open, and beside an open, append and close by
// hand per line, without the file's lock, so that the cost of the
// formatting and the lock can be read apart from the cost of reopening.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <cstdio>
#include <string>

#include "MappedTempFolder.h"
#include "Types/Base/TextLog.h"

namespace {

namespace fs = boost::filesystem;

const std::string kMessage = "Connector 17 of system 4 has no partner; the section is left open";

tessaron_bench::MappedTempFolder& TheFolder() {
  static tessaron_bench::MappedTempFolder folder("text-log-%%%%-%%%%");
  return folder;
}

// A line as the log writes it: prefix, message and CR LF.
std::string SampleLine() { return "12345 : 12345 \tMon Dec 14 12:00:00 2026 " + kMessage + "\r\n"; }

void BM_LogError(benchmark::State& state) {
  TheFolder();
  TypesDll::Log::setLocalFile(L"B:\\log.log");
  for (auto _ : state) LogError(kMessage);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(SampleLine().size()));
}
BENCHMARK(BM_LogError);

void BM_BufferedAppend(benchmark::State& state) {
  const std::string path = TheFolder().native + "/buffered.log";
  const std::string line = SampleLine();
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) {
    state.SkipWithError("cannot open the file");
    return;
  }
  for (auto _ : state) std::fputs(line.c_str(), file);
  std::fclose(file);
  fs::remove(path);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_BufferedAppend);

void BM_OpenAppendClose(benchmark::State& state) {
  const std::string path = TheFolder().native + "/reopened.log";
  const std::string line = SampleLine();
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      state.SkipWithError("cannot append");
    }
    if (fd >= 0) ::close(fd);
  }
  fs::remove(path);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_OpenAppendClose);

}  // namespace
