// Internal to Wrenlib: reading a name-pair list through an open handle.
#ifndef WRENLIB_TOOLS_INTERNAL_NAMEPAIRS_H_
#define WRENLIB_TOOLS_INTERNAL_NAMEPAIRS_H_

#include "Wrenlib/Tools/NamePairs.h"

namespace Wrenlib {
namespace Translat {

// readList over a handle opened for reading (a file or a memory block).
bool readList(TypesDll::VELFileID& file, NamePairW*& list, int& count);

}  // namespace Translat
}  // namespace Wrenlib

#endif  // WRENLIB_TOOLS_INTERNAL_NAMEPAIRS_H_
