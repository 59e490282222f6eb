#include "Types/DotNet/SelfTests.h"

#include "Types/Base/Format.h"
#include "Types/Base/TextLog.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/ProductIdentity.h"
#include "Types/DotNet/internal/BridgeObjects.h"

namespace TypesDll {
namespace {

// The version text the assemblies of this edition and year carry.
std::wstring ExpectedVersion() {
  return Convert::internal::DecodeNarrow(
      (std::string(internal::kEditionCode) + internal::kProductYearText).c_str());
}

// Asks the self-test object `object` for its version text. False without a
// message when the object lacks the interface or the call fails; on a
// mismatch, false with the mismatch message of `pattern` logged and kept in
// *message. Throws platform::ComError.
bool CheckVersion(const DotNet::BridgeObject& object, const char* pattern, std::string* message) {
  using namespace DotNet;
  ComPtr<IVersionSelfTest> selfTest = CreateBridgeObject<IVersionSelfTest>(object);
  if (!selfTest) return false;
  Bstr version;
  if (selfTest->GetVersion(version.Out()) != platform::S_OK) return false;
  const std::wstring expected = ExpectedVersion();
  const std::wstring reported = version.Wide();
  if (reported == expected) return true;
  *message = String::format(pattern, expected, reported);
  LogError(*message);
  return false;
}

}  // namespace

namespace DotNet2 {

bool SelfTest() {
  return DotNet::GuardBridgeCall(
      DotNet::ComErrorSite{"TypesDll::DotNet2::", "SelfTest"}, false, [] {
        std::string message;
        return CheckVersion(DotNet::kDotNet2SelfTest, "Missmatch TSDOTNet2Dll: {0} vs {1}!",
                            &message);
      });
}

}  // namespace DotNet2

namespace DotNetGeneral {

// The one bridge function whose COM error message carries the error's
// description, and goes to the caller too.
bool SelfTestTSDOTNETDialogsDll(std::string& message) {
  message.clear();
  return DotNet::GuardBridgeCall(
      false,
      [&message] {
        return CheckVersion(DotNet::kDialogsSelfTest, "Missmatch TSDOTNETDialogsDll: {0} vs {1}!",
                            &message);
      },
      [&message](const platform::ComError& error) {
        message = DotNet::ComErrorMessage("TypesDll::DotNetGeneral::SelfTestTSDOTNETDialogsDll") +
                  " " + Convert::internal::EncodeAnsi(error.ErrorMessage().c_str());
        LogError(message);
      },
      [](const std::exception&) {});
}

}  // namespace DotNetGeneral
}  // namespace TypesDll
