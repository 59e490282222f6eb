// Internal to Types: puts the progress dialog state back as at load, for
// tests.
#ifndef TYPES_DOTNET_INTERNAL_DIALOGBRIDGE_H_
#define TYPES_DOTNET_INTERNAL_DIALOGBRIDGE_H_

#include "Types/DotNet/DialogBridge.h"

namespace TypesDll {
namespace DotNetDialogs {

namespace detail {
// Hidden, window value 0, as at load. For tests.
void ResetProgressDialogState();
}  // namespace detail

}  // namespace DotNetDialogs
}  // namespace TypesDll

#endif  // TYPES_DOTNET_INTERNAL_DIALOGBRIDGE_H_
