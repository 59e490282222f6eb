#include "Types/Base/UniqueObject.h"

namespace TypesDll {

void UniqueObject::init(const VELGUID& new_guid, const unsigned int* new_stamp) {
  guid = new_guid;
  if (new_stamp != nullptr) {
    // A stamp above the int32 range becomes negative through this cast.
    stamp.value = static_cast<int32_t>(*new_stamp);
  } else {
    stamp.update();
  }
}

void UniqueObject::generateGUID(bool force) {
  if (force || guid.empty()) guid = VELGUID::generate();
  // The stamp is renewed even when the identifier is kept.
  stamp.update();
}

bool UniqueObject::fillEmptyGUID(int* counter) {
  if (!guid.empty()) return false;
  guid = VELGUID::generate();
  stamp.update();
  if (counter != nullptr) ++*counter;
  return true;
}

std::string UniqueObject::toString() const {
  return "{TypesDll::UniqueObject:" + guid.ToCompactString() + ", " + stamp.toString() + "}";
}

}  // namespace TypesDll
