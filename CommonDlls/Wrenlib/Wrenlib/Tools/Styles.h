// The process-wide style-driven-mode flag of the host: false at load, set by
// the host before other threads read it.
#ifndef WRENLIB_TOOLS_STYLES_H_
#define WRENLIB_TOOLS_STYLES_H_

#include "Wrenlib/WrenlibExport.h"

namespace Styles {

WRENLIB_API bool isStyleDrivenModeEnabled();
WRENLIB_API void setStyleDrivenMode(bool enabled);

}  // namespace Styles

#endif  // WRENLIB_TOOLS_STYLES_H_
