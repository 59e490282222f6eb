// The host's element kind. The host owns the enumeration and its names; the
// libraries carry a kind as a signed 32-bit number and pass it through
// unchanged. 0 stands for "no kind".
#ifndef WRENLIB_API_ELEMTIPUSA_H_
#define WRENLIB_API_ELEMTIPUSA_H_

#include <cstdint>

using ElemTipusa = int32_t;

#endif  // WRENLIB_API_ELEMTIPUSA_H_
