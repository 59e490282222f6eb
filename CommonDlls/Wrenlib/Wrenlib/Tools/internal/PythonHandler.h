// Internal to Wrenlib: the settings file, its depth limit and the
// installation marker of the Python runtime handler.
#ifndef WRENLIB_TOOLS_INTERNAL_PYTHONHANDLER_H_
#define WRENLIB_TOOLS_INTERNAL_PYTHONHANDLER_H_

#include "Wrenlib/Tools/PythonHandler.h"

namespace Wrenlib {
namespace Python {

namespace internal {
// The settings file below the common support folder.
constexpr wchar_t kConfigFile[] = L"TSPython\\tsPyCfg.xml";
// The deepest nesting of elements the settings reader accepts.
constexpr int kMaxConfigDepth = 64;
// True when the installation marker under HKEY_LOCAL_MACHINE counts; raises
// NoAnswer (Types/Base/internal/NoAnswer.h) when the store gives no answer.
bool ReadRegistryMarker();
}  // namespace internal

}  // namespace Python
}  // namespace Wrenlib

#endif  // WRENLIB_TOOLS_INTERNAL_PYTHONHANDLER_H_
