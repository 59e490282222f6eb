/*
 * Each job prints one line with no newline and turns its check's boolean into exit code 0 or 1.
 * The two assembly tests keep a ComScope alive for the whole call.
 */
#include "Vorezuz/DotNetJobs.h"

#include <cstdio>

#include "Types/DotNet/DialogBridge.h"
#include "Types/DotNet/GeneralBridge.h"
#include "Types/DotNet/SelfTests.h"
#include "Types/Platform/Com.h"
#include "Vorezuz/SetupJobs.h"

namespace vorezuz {
namespace {

constexpr char kDialogsYear[] = "2026";

// COM on the calling thread while it lives; only an initialisation that
// succeeded is taken back.
class ComScope {
 public:
  // initialized_ records whether CoInitialize succeeded, so the destructor undoes only its own
  // initialisation.
  ComScope() : initialized_(platform::SUCCEEDED(platform::CoInitialize(nullptr))) {}
  ~ComScope() {
    if (initialized_) platform::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool initialized_;
};

const char* Outcome(bool passed) { return passed ? "OK" : "failed!"; }

}  // namespace

int RunTestDll() {
  // `com` is destroyed on return, after the printf, so COM stays up for the whole test.
  ComScope com;
  const bool passed = TypesDll::DotNet2::SelfTest();
  std::printf("TSDOTNet2Dll.dll inititialization %s", Outcome(passed));
  return passed ? 0 : 1;
}

int RunTestDialogsDll() {
  // The year constant is joined into the assembly name printed before the outcome.
  std::string text = std::string("TSDOTNETDialogsDll") + kDialogsYear + ".dll inititialization ";
  ComScope com;
  std::string message;
  const bool passed = TypesDll::DotNetDialogs::isWPFInitialized(message);
  text += Outcome(passed);
  // The check's message goes only to the setup log, never to standard output.
  if (!message.empty()) LogSetupError(message);
  std::printf("%s", text.c_str());
  return passed ? 0 : 1;
}

int RunDotNet(const std::string& version) {
  const bool installed = TypesDll::DotNetGeneral::detectDotnetCore(
      version.c_str(), -1, TypesDll::DotNetGeneral::eWindowsDesktop);
  std::printf(installed ? "Installed" : "Not installed");
  return installed ? 0 : 1;
}

}  // namespace vorezuz
