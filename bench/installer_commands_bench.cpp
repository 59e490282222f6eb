// Reading installer command files: a file of one message line of 64 KB,
// 640 KB and 6.4 MB (a decade apart) and a file of 10^4 ordinary lines go
// through the interpreter with a sink that only counts what it is given,
// beside reading the same bytes as a user would without the interpreter:
// std::getline for each line and again for each tab-separated field (bytes
// per second).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>

#include "Wrenlib/Net/internal/InstallerCommands.h"

namespace {

namespace installer = Wrenlib::Net::Installer::internal;

class CountingSink : public installer::CommandSink {
 public:
  void DeleteFolder(const std::string&, const std::string& path) override { Count(path); }
  void DeleteFile(const std::string&, const std::string& path) override { Count(path); }
  void DeleteFiles(const std::string&, const std::string& pattern) override { Count(pattern); }
  void WriteRegistry(const std::string& key, const std::string& name,
                     const std::string& value) override {
    Count(key + name + value);
  }
  bool CanDownload() override { return true; }
  void Download(const std::string& url, const std::string&) override { Count(url); }
  void Execute(const std::string&, const std::string& program,
               const std::string& arguments) override {
    Count(program + arguments);
  }
  void OpenWebpage(const std::string& url) override { Count(url); }
  void ShowMessage(const std::string& text) override { Count(text); }
  bool Ask(const std::string& text) override {
    Count(text);
    return true;
  }

  std::size_t bytes = 0;

 private:
  void Count(const std::string& text) { bytes += text.size(); }
};

// One "message" line of about `size` bytes: words, tabs and "\n" markers.
std::string LongLine(std::size_t size) {
  std::string line = "message ";
  while (line.size() < size) line += "Update\tready, please restart\\n ";
  return line + "\r\n";
}

// `count` lines of every kind, with comments and carriage returns.
std::string OrdinaryLines(int count) {
  static const char* const kLines[] = {
      "string [1] en;Update ready|de;Aktualisierung bereit\r\n",
      "message $(1)\\nPlease wait # shown once\r\n",
      "write_registry Updates \"Last Run\" \"2026 01 05\"\r\n",
      "delete_file ..\\temp\\*.tmp\r\n",
      "download_file https://host.test/files/Setup.exe\r\n",
      "\t# a comment line\r\n",
      "open_webpage https://host.test/news\r\n",
  };
  std::string text;
  for (int i = 0; i < count; ++i) text += kLines[i % 7];
  return text;
}

void Interpret(benchmark::State& state, const std::string& text) {
  std::set<std::string> downloaded;
  const installer::RunContext context{"C:\\dl", "C:\\del", "en", &downloaded};
  for (auto _ : state) {
    CountingSink sink;
    benchmark::DoNotOptimize(installer::RunCommands(text, context, sink));
    benchmark::DoNotOptimize(sink.bytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void GetlineAndSplit(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    std::istringstream in(text);
    std::string line;
    std::string field;
    std::size_t bytes = 0;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      while (std::getline(fields, field, '\t')) bytes += field.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_LongLine(benchmark::State& state) {
  Interpret(state, LongLine(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_LongLine)->Arg(64 << 10)->Arg(640 << 10)->Arg(6400 << 10);

void BM_LongLineGetline(benchmark::State& state) {
  GetlineAndSplit(state, LongLine(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_LongLineGetline)->Arg(64 << 10)->Arg(640 << 10)->Arg(6400 << 10);

void BM_OrdinaryLines(benchmark::State& state) { Interpret(state, OrdinaryLines(10000)); }
BENCHMARK(BM_OrdinaryLines);

void BM_OrdinaryLinesGetline(benchmark::State& state) {
  GetlineAndSplit(state, OrdinaryLines(10000));
}
BENCHMARK(BM_OrdinaryLinesGetline);

}  // namespace
