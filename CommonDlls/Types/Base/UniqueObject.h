// TypesDll::UniqueObject: the base of persistent objects, giving each its
// identifier and the time stamp of its last change. Derived classes read and
// write both fields directly.
//
// The destructor is not virtual: objects are never destroyed through a
// UniqueObject pointer. Not locked: one thread at a time per object.
#ifndef TYPES_BASE_UNIQUEOBJECT_H_
#define TYPES_BASE_UNIQUEOBJECT_H_

#include <string>

#include "Types/Base/Guid.h"
#include "Types/Base/TimeStamp.h"
#include "Types/TypesExport.h"

namespace TypesDll {

class TYPES_API UniqueObject {
 public:
  // Sets the identifier, and the stamp to `*stamp`, or to the current time
  // when `stamp` is null.
  void init(const VELGUID& guid, const unsigned int* stamp);

  const VELGUID& getGUID() const { return guid; }

  // With `force` false and an identifier already set, only renews the stamp.
  // Otherwise draws a new identifier from the platform generator (empty when
  // it fails) and renews the stamp.
  void generateGUID(bool force);

  // When the identifier is set: returns false and changes nothing.
  // Otherwise draws a new identifier, renews the stamp, adds one to
  // `*counter` when `counter` is not null, and returns true.
  bool fillEmptyGUID(int* counter);

  // "{TypesDll::UniqueObject:" + the compact form of the identifier (nothing
  // for the empty one) + ", " + the stamp's text + "}".
  virtual std::string toString() const;

  VELGUID guid;
  TimeStamp stamp;
};

}  // namespace TypesDll

#endif  // TYPES_BASE_UNIQUEOBJECT_H_
