// TypesDll::TimeStamp: a point in time as signed 32-bit seconds since
// 1 January 1970 UTC, the value a 32-bit C run-time time function gives.
//
// A plain value: any thread may use its own stamps.
#ifndef TYPES_BASE_TIMESTAMP_H_
#define TYPES_BASE_TIMESTAMP_H_

#include <cstdint>
#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {

class TYPES_API TimeStamp {
 public:
  TimeStamp() = default;
  TimeStamp(int32_t seconds) : value(seconds) {}  // NOLINT: a stamp is its number

  // Sets the value to the current time in whole seconds. Beyond what 32 bits
  // hold (after January 2038) the value becomes -1, the 32-bit time
  // function's error value.
  void update();

  // "{TypesDll::TimeStamp:" + the value in signed decimal + "}".
  std::string toString() const;

  int32_t value = 0;
};

}  // namespace TypesDll

#endif  // TYPES_BASE_TIMESTAMP_H_
