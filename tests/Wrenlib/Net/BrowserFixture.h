// The external browser program as the tests of browser requests set it up:
// a temporary registry store with the fake browser (helpers/FakeBrowser.cpp)
// registered as the installed program, a working folder, and the script the
// fake browser follows.
#ifndef TESTS_WRENLIB_NET_BROWSERFIXTURE_H_
#define TESTS_WRENLIB_NET_BROWSERFIXTURE_H_

#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Types/Base/Registry.h"
#include "Types/Platform/PathMapper.h"
#include "support/Scratch.h"
#include "support/TempRegistry.h"

namespace tessaron_test {

struct BrowserFixture {
  TempRegistry registry;
  ScratchDir dir;
  std::string script = dir.File("script");
  // The working folder: "work" in `dir`, or a folder of its own elsewhere.
  std::optional<ScratchDir> work_dir;
  std::string work_native;
  std::wstring work;

  BrowserFixture() : BrowserFixture(std::string()) {}
  // The working folder in `work_parent` when it is not empty.
  explicit BrowserFixture(const std::string& work_parent) {
    if (work_parent.empty()) {
      work_native = dir.File("work");
      std::filesystem::create_directories(work_native);
    } else {
      work_dir.emplace(work_parent);
      work_native = work_dir->path();
    }
    work = platform::FromNativePathW(work_native);
    const std::filesystem::path program =
        std::filesystem::path(dir.path()) / "app" / "TSBrowser.WPF" / "TSBrowser.WPF.exe";
    std::filesystem::create_directories(program.parent_path());
    std::filesystem::copy_file(FAKE_BROWSER_PATH, program);
    BOOST_REQUIRE(TypesDll::Registry::WriteString(
        platform::HKEY_LOCAL_MACHINE,
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" +
            TypesDll::Registry::GET_EXECUTABLE_NAME(2026),
        "Path", platform::FromNativePath(dir.File("app")) + "\\", 0));
    ::setenv("TESSARON_FAKE_BROWSER_SCRIPT", script.c_str(), 1);
  }
  ~BrowserFixture() { ::unsetenv("TESSARON_FAKE_BROWSER_SCRIPT"); }
  BrowserFixture(const BrowserFixture&) = delete;
  BrowserFixture& operator=(const BrowserFixture&) = delete;

  void Script(const std::string& steps) const { WriteFileBytes(script, steps); }
  bool Started() const { return ::access((script + ".args").c_str(), F_OK) == 0; }
  // The arguments the fake browser recorded.
  std::vector<std::string> Args() const {
    const std::string bytes = ReadFileBytes(script + ".args");
    std::vector<std::string> args;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
      args.push_back(bytes.substr(start, end - start));
    return args;
  }
  static bool Exists(const std::wstring& path) {
    return ::access(platform::ToNativePath(path).c_str(), F_OK) == 0;
  }
};

}  // namespace tessaron_test

#endif  // TESTS_WRENLIB_NET_BROWSERFIXTURE_H_
