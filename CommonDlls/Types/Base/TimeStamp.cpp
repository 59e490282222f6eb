/*
 * Reads the C clock into a 32-bit stamp and writes the stamp as tagged text.
 */
#include "Types/Base/TimeStamp.h"

#include <ctime>
#include <limits>

namespace TypesDll {

void TimeStamp::update() {
  const std::time_t now = std::time(nullptr);
  // Times outside the 32-bit range store -1.
  value = (now < 0 || now > std::numeric_limits<int32_t>::max()) ? -1 : static_cast<int32_t>(now);
}

std::string TimeStamp::toString() const {
  return "{TypesDll::TimeStamp:" + std::to_string(value) + "}";
}

}  // namespace TypesDll
