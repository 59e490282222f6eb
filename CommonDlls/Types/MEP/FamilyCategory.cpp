/*
 * Holds the 39 building-services categories as constant rows and serves them through one map from
 * category number to row, built on first use. getOSTlist and find read that map, while
 * hasLossMethodTypeParameter compares numbers directly without it.
 */
#include "Types/MEP/FamilyCategory.h"

#include <cstddef>

namespace TypesDll {
namespace MEP {

namespace {

// Plain pointers and integers let the source rows be a constexpr array; Categories converts each
// one to the exported row type.
struct Row {
  int64_t id;
  const char* name;
  const wchar_t* group;
};

constexpr const wchar_t* kContent = L"MEP_CONTENT";
constexpr const wchar_t* kFittings = L"MEP_FITTINGS";
constexpr const wchar_t* kNone = L"";

// Named once so that the table rows and hasLossMethodTypeParameter use the same numbers.
constexpr int64_t kDuctFittings = -2008010;
constexpr int64_t kDuctAccessories = -2008016;
constexpr int64_t kPipeFittings = -2008049;
constexpr int64_t kPipeAccessories = -2008055;

constexpr Row kRows[] = {
    {-2001140, "Mechanical Equipment", kContent},
    {-2001040, "Electrical Equipment", kContent},
    {-2001060, "Electrical Fixtures", kContent},
    {-2001350, "Specialty Equipment", kContent},
    {kDuctFittings, "Duct Fittings", kFittings},
    {-2008013, "Air Terminals", kContent},
    {-2008000, "Ducts", kContent},
    {kDuctAccessories, "Duct Accessories", kContent},
    {-2008020, "Flex Ducts", kContent},
    {-2001120, "Lighting Fixtures", kContent},
    {-2001121, "Light Source", kContent},
    {-2008087, "Lighting Devices", kContent},
    {-2001160, "Plumbing Fixtures", kContent},
    {-2008044, "Pipes", kContent},
    {kPipeFittings, "Pipe Fittings", kFittings},
    {-2008050, "Flex Pipes", kContent},
    {kPipeAccessories, "Pipe Accessories", kContent},
    {-2008122, "Pipe Insulations", kNone},
    {-2008123, "Duct Insulations", kNone},
    {-2008130, "Cable Trays", kContent},
    {-2008126, "Cable Tray Fittings", kFittings},
    {-2008132, "Conduits", kContent},
    {-2008128, "Conduit Fittings", kFittings},
    {-2008099, "Sprinklers", kContent},
    {-2000023, "Doors", kNone},
    {-2000014, "Windows", kNone},
    {-2000011, "Walls", kNone},
    {-2000100, "Columns", kNone},
    {-2008081, "Communication Devices", kNone},
    {-2008075, "Telephone Devices", kNone},
    {-2008085, "Fire Alarm Devices", kNone},
    {-2008083, "Data Devices", kNone},
    {-2008077, "Nurse Call Devices", kNone},
    {-2008079, "Security Devices", kNone},
    {-2000170, "Curtain Panels", kNone},
    {-2002000, "Detail Items", kNone},
    {-2008101, "Switch System", kNone},
    {-2000151, "Generic Models", kNone},
    {-2001000, "Casework", kNone},
};
constexpr std::size_t kRowCount = sizeof kRows / sizeof kRows[0];
// Adding or removing a row fails the build until this count, and the count stated in the header,
// change with it.
static_assert(kRowCount == 39, "39 family categories");

// The rows as the exported type and the table that points at them, built
// together in place so the pointers never see a copy.
struct Categories {
  Categories() {
    for (std::size_t i = 0; i < kRowCount; ++i) {
      rows[i] = {kRows[i].id, kRows[i].name, kRows[i].group};
      // A repeated id would overwrite the earlier pointer and leave the map with fewer rows than
      // the array.
      table[rows[i].id] = &rows[i];
    }
  }
  Categories(const Categories&) = delete;
  Categories& operator=(const Categories&) = delete;

  FamilyCategory::FamilyCategoryData rows[kRowCount];
  FamilyCategory::Table table;
};

const Categories& TheCategories() {
  // Built once under C++ thread-safe static initialisation and kept until the library unloads, so
  // the row pointers in the table stay valid.
  static const Categories categories;
  return categories;
}

}  // namespace

const FamilyCategory::Table& FamilyCategory::getOSTlist() { return TheCategories().table; }

const FamilyCategory::FamilyCategoryData* FamilyCategory::find(int64_t id) {
  const Table& table = getOSTlist();
  const auto found = table.find(id);
  // find(-2008049) gives the "Pipe Fittings" row; a number not in kRows, such as 0, gives null.
  return found == table.end() ? nullptr : found->second;
}

bool hasLossMethodTypeParameter(int64_t id) {
  return id == kPipeFittings || id == kPipeAccessories || id == kDuctFittings ||
         id == kDuctAccessories;
}

}  // namespace MEP
}  // namespace TypesDll
