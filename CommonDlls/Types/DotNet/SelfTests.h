// Version self tests of the two .NET assemblies that carry a version text:
// each asks its assembly's self-test object for the text and compares it
// with the text of this edition and year ("RV2026"), unit for unit.
//
// Each call creates its own object on the calling thread, which must have
// initialised COM, releases it before returning, and never throws.
#ifndef TYPES_DOTNET_SELFTESTS_H_
#define TYPES_DOTNET_SELFTESTS_H_

#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace DotNet2 {

// True when TSDOTNet2Dll reports the expected version text. A mismatch logs
// "Missmatch TSDOTNet2Dll: " + expected + " vs " + reported + "!"; a COM
// error logs "A _com_error exception caught in TypesDll::DotNet2::SelfTest()";
// an object without the interface or a failing call gives false silently.
TYPES_API bool SelfTest();

}  // namespace DotNet2

namespace DotNetGeneral {

// As DotNet2::SelfTest for TSDOTNETDialogsDll. `message` is cleared first;
// on a mismatch it receives the logged "Missmatch TSDOTNETDialogsDll: ..."
// text, on a COM error "A _com_error exception caught in
// TypesDll::DotNetGeneral::SelfTestTSDOTNETDialogsDll() " followed by the
// error's description (also logged).
TYPES_API bool SelfTestTSDOTNETDialogsDll(std::string& message);

}  // namespace DotNetGeneral
}  // namespace TypesDll

#endif  // TYPES_DOTNET_SELFTESTS_H_
