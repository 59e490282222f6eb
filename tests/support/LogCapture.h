// The text log and the diagnostic message store, reset for one test: a
// fresh registry store, drive D: mapped to a scratch folder, the main log at
// "D:\main.log", no pending lines, an empty message store with its filters
// at 0 and the host's message hooks empty. Everything is reset again when
// the object goes away.
#ifndef TESTS_SUPPORT_LOGCAPTURE_H_
#define TESTS_SUPPORT_LOGCAPTURE_H_

#include <string>
#include <vector>

#include "Types/Base/MessageStore.h"
#include "Types/Base/ProcessSettings.h"
#include "Types/Base/TextLog.h"
#include "Types/Base/internal/MessageStore.h"
#include "Types/Base/internal/TextLog.h"
#include "support/MappedDrive.h"
#include "support/TempRegistry.h"

namespace tessaron_test {

struct LogCapture : MappedDrive {
  TempRegistry registry;

  LogCapture() {
    Reset();
    TypesDll::Log::setLocalFile(L"D:\\main.log");
  }
  ~LogCapture() { Reset(); }

  static void Reset() {
    using TypesDll::Log::VELMessageFilterIO;
    TypesDll::Log::detail::ResetTextLog();
    TypesDll::Log::detail::ResetMessageStore();
    VELMessageFilterIO::_fnLoadPriorityFilter = nullptr;
    VELMessageFilterIO::_fnLoadThemeFilter = nullptr;
    VELMessageFilterIO::_fnSavePriorityFilter = nullptr;
    VELMessageFilterIO::_fnSaveThemeFilter = nullptr;
    VELMessageFilterIO::_fnLoadBinLogFilePath = nullptr;
    TypesDll::setDeveloperProgram(false);
  }

  // The main log's bytes.
  std::string MainLog() const { return ReadFileBytes(dir.File("main.log")); }
  // The main log's lines, split at CR LF (the last, empty piece dropped).
  std::vector<std::string> MainLines() const { return Lines(MainLog()); }

  static std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = bytes.find("\r\n", start)) != std::string::npos; start = at + 2) {
      lines.push_back(bytes.substr(start, at - start));
    }
    if (start < bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
  }
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_LOGCAPTURE_H_
