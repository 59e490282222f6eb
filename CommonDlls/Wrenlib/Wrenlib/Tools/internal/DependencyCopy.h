// Internal to Wrenlib: the file filter of the dependency copy.
#ifndef WRENLIB_TOOLS_INTERNAL_DEPENDENCYCOPY_H_
#define WRENLIB_TOOLS_INTERNAL_DEPENDENCYCOPY_H_

#include <string>

#include "Wrenlib/Tools/DependencyCopy.h"

namespace Wrenlib {
namespace Check {

// True when the lower-cased extension of `path` is not "pdb".
bool isNotPdbFile(const std::wstring& path);

}  // namespace Check
}  // namespace Wrenlib

#endif  // WRENLIB_TOOLS_INTERNAL_DEPENDENCYCOPY_H_
