// A sample building handed to the host's building hooks, for tests of the
// host, and the hook interface it goes through. The host sets the hooks;
// an unset hook is skipped.
//
// Threads: the hooks are set once by the host before use and called on the
// caller's thread.
#ifndef TYPES_BASE_JUSTFORTEST_H_
#define TYPES_BASE_JUSTFORTEST_H_

#include <string>
#include <vector>

#include "Types/Base/Guid.h"
#include "Types/TypesExport.h"

namespace TypesDll {

namespace Level {

// The offset of the levels of a created building.
struct OffsetData {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

}  // namespace Level

namespace ExportImport {

struct BuildingLevel {
  VELGUID id;
  int32_t index = 0;
  std::wstring name;
  double elevation = 0.0;
};

struct Building {
  VELGUID id;
  int32_t number = 0;
  std::wstring name;
  bool flag = false;
  double value = 0.0;
  std::vector<BuildingLevel> levels;
};

TYPES_API extern void (*s_Call_Building_clearAll)();
TYPES_API extern void (*s_Call_Building_create)(const Building& building,
                                                const Level::OffsetData& offset);
TYPES_API extern void (*s_Call_Building_postCreateBuildings)();

}  // namespace ExportImport

// Builds "Building 1" (number 0, flag true, value 10000.0) with the levels
// "1. floor" (index 0, 0.0) and "2. floor" (index 1, 3000.0), each with a
// new identifier, then calls the set hooks in order: clearAll, create (with
// an all-zero offset), postCreateBuildings.
TYPES_API void JustForTest();

}  // namespace TypesDll

#endif  // TYPES_BASE_JUSTFORTEST_H_
