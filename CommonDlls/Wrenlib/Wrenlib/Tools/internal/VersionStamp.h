// Internal to Wrenlib: the rewrite of one version block.
#ifndef WRENLIB_TOOLS_INTERNAL_VERSIONSTAMP_H_
#define WRENLIB_TOOLS_INTERNAL_VERSIONSTAMP_H_

#include <string>

#include "Wrenlib/Tools/VersionStamp.h"

namespace Wrenlib {
namespace Check {

// The rewrite of one block: `name` is looked for after the
// block's first "[assembly:" (or "#define"); false with the message when a
// text is missing, `block` then unchanged.
bool modifyAssemblyAttribute(std::string& block, const std::string& name, int year, int edition,
                             int build, std::string& message);
bool modifyDefineValue(std::wstring& block, const std::wstring& name, int year, int edition,
                       int build, std::string& message);

}  // namespace Check
}  // namespace Wrenlib

#endif  // WRENLIB_TOOLS_INTERNAL_VERSIONSTAMP_H_
