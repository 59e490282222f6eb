/*
 * Checks FamilyCategory's category table against a fixed list of numbers, names and groups. It
 * also checks that unknown numbers find nothing and leave the table unchanged, and which
 * categories hasLossMethodTypeParameter accepts. The first test pairs a size check of 39 with a
 * successful lookup of each of the 39 distinct rows, so together they prove the table holds
 * exactly these entries and no others.
 */
#include "Types/MEP/FamilyCategory.h"

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <string>

using TypesDll::MEP::FamilyCategory;
using TypesDll::MEP::hasLossMethodTypeParameter;

BOOST_AUTO_TEST_SUITE(FamilyCategoryTest)

// Every category, as the host's model numbers and names it.
BOOST_AUTO_TEST_CASE(TableHoldsExactlyTheCategories) {
  // The expected number, name and group of each category; the group is wide text, and several rows
  // expect it to be empty.
  const struct {
    int64_t id;
    const char* name;
    const wchar_t* group;
  } rows[] = {
      {-2001140, "Mechanical Equipment", L"MEP_CONTENT"},
      {-2001040, "Electrical Equipment", L"MEP_CONTENT"},
      {-2001060, "Electrical Fixtures", L"MEP_CONTENT"},
      {-2001350, "Specialty Equipment", L"MEP_CONTENT"},
      {-2008010, "Duct Fittings", L"MEP_FITTINGS"},
      {-2008013, "Air Terminals", L"MEP_CONTENT"},
      {-2008000, "Ducts", L"MEP_CONTENT"},
      {-2008016, "Duct Accessories", L"MEP_CONTENT"},
      {-2008020, "Flex Ducts", L"MEP_CONTENT"},
      {-2001120, "Lighting Fixtures", L"MEP_CONTENT"},
      {-2001121, "Light Source", L"MEP_CONTENT"},
      {-2008087, "Lighting Devices", L"MEP_CONTENT"},
      {-2001160, "Plumbing Fixtures", L"MEP_CONTENT"},
      {-2008044, "Pipes", L"MEP_CONTENT"},
      {-2008049, "Pipe Fittings", L"MEP_FITTINGS"},
      {-2008050, "Flex Pipes", L"MEP_CONTENT"},
      {-2008055, "Pipe Accessories", L"MEP_CONTENT"},
      {-2008122, "Pipe Insulations", L""},
      {-2008123, "Duct Insulations", L""},
      {-2008130, "Cable Trays", L"MEP_CONTENT"},
      {-2008126, "Cable Tray Fittings", L"MEP_FITTINGS"},
      {-2008132, "Conduits", L"MEP_CONTENT"},
      {-2008128, "Conduit Fittings", L"MEP_FITTINGS"},
      {-2008099, "Sprinklers", L"MEP_CONTENT"},
      {-2000023, "Doors", L""},
      {-2000014, "Windows", L""},
      {-2000011, "Walls", L""},
      {-2000100, "Columns", L""},
      {-2008081, "Communication Devices", L""},
      {-2008075, "Telephone Devices", L""},
      {-2008085, "Fire Alarm Devices", L""},
      {-2008083, "Data Devices", L""},
      {-2008077, "Nurse Call Devices", L""},
      {-2008079, "Security Devices", L""},
      {-2000170, "Curtain Panels", L""},
      {-2002000, "Detail Items", L""},
      {-2008101, "Switch System", L""},
      {-2000151, "Generic Models", L""},
      {-2001000, "Casework", L""},
  };
  // getOSTlist gives the whole table, which is indexed by category number through at().
  const FamilyCategory::Table& table = FamilyCategory::getOSTlist();
  // 39 is the number of rows above, and every row must be found below, so no extra entry can sit
  // in the table.
  BOOST_TEST(table.size() == 39u);
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("category " << row.id << " " << row.name) {
      const FamilyCategory::FamilyCategoryData* found = FamilyCategory::find(row.id);
      BOOST_TEST_REQUIRE(found != nullptr);
      BOOST_TEST(found->id == row.id);
      BOOST_TEST(found->name == row.name);
      // The outer parentheses make Boost.Test evaluate the comparison as one value instead of
      // splitting it to print each operand.
      BOOST_TEST((found->group == row.group));
      // The table's entry for the number must be the very pointer that find returned, not an equal
      // copy.
      BOOST_TEST(table.at(row.id) == found);
    }
  }
}

BOOST_AUTO_TEST_CASE(UnknownNumbersFindNothing) {
  // The misses are zero, the positive twin of the Conduits number, a number lying between Conduits
  // (-2008132) and Cable Trays (-2008130), and both extremes of int64_t.
  for (const int64_t id : {int64_t{0}, int64_t{2008132}, int64_t{-2008131}, INT64_MIN, INT64_MAX}) {
    BOOST_TEST_CONTEXT("category " << id) { BOOST_TEST(FamilyCategory::find(id) == nullptr); }
  }
  BOOST_TEST(FamilyCategory::getOSTlist().size() == 39u);  // a miss adds nothing
}

// Only the fitting and accessory categories of pipes and ducts answer true. Plain pipes and ducts,
// cable tray and conduit fittings, an equipment category, zero and a positive number must all
// answer false.
BOOST_AUTO_TEST_CASE(LossMethodOnlyForFittingsAndAccessoriesOfPipesAndDucts) {
  const struct {
    int64_t id;
    bool expected;
  } rows[] = {
      {-2008049, true},  {-2008055, true},  {-2008010, true},  {-2008016, true},
      {-2008044, false}, {-2008000, false}, {-2008126, false}, {-2008128, false},
      {-2001140, false}, {0, false},        {2008049, false},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("category " << row.id) {
      BOOST_TEST(hasLossMethodTypeParameter(row.id) == row.expected);
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()
