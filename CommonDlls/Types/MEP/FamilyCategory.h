// The host model's categories of building-services items: the 39 built-in
// category numbers (negative 64-bit identifiers) that the building-services
// features know, each with its English display name and its content group.
//
// The rows are constant data of this library, and the table maps each
// category number to its row. Pointers from find and the table stay valid
// while this library is loaded, whatever other library loads or unloads.
//
// Threads: the table is built on its first use under the thread-safe
// initialisation of a function-local static and only read afterwards; any
// thread may look up at any time.
#ifndef TYPES_MEP_FAMILYCATEGORY_H_
#define TYPES_MEP_FAMILYCATEGORY_H_

#include <cstdint>
#include <map>
#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace MEP {

class TYPES_API FamilyCategory {
 public:
  // One category.
  struct FamilyCategoryData {
    int64_t id;          // the built-in category number, the table's key
    std::string name;    // English display name, such as "Pipe Fittings"
    std::wstring group;  // "MEP_CONTENT", "MEP_FITTINGS" or empty
  };

  // Category number to row, ascending by number; exactly the 39 rows.
  using Table = std::map<int64_t, const FamilyCategoryData*>;

  // The table, built on the first call.
  static const Table& getOSTlist();

  // The row of `id`, or null when the table has no such category.
  static const FamilyCategoryData* find(int64_t id);
};

// True for the categories whose items carry a loss-method parameter: "Pipe
// Fittings", "Pipe Accessories", "Duct Fittings" and "Duct Accessories"
// (-2008049, -2008055, -2008010, -2008016); false for every other number.
TYPES_API bool hasLossMethodTypeParameter(int64_t id);

}  // namespace MEP
}  // namespace TypesDll

#endif  // TYPES_MEP_FAMILYCATEGORY_H_
