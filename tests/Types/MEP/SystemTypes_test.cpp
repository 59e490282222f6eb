/*
 * Checks the fixed classification tables of SystemTypes and the host hooks that supply its display
 * names. The tests read tables and static maps that SystemTypes exposes. They also read hook
 * pointers that the host is expected to fill in. The last test installs name hooks through a
 * scoped helper and checks the fake host's call log, so it relies on no earlier test leaving those
 * hooks set. The two helpers turn integer literals into enum sets, so expected values can be
 * written as plain numbers.
 */
#include "Types/MEP/SystemTypes.h"

#include <boost/test/unit_test.hpp>
#include <set>
#include <string>
#include <vector>

#include "Types/MEP/StaticFunctions.h"
#include "support/FakeHost.h"

namespace {

using tessaron_test::FakeHost;
using tessaron_test::SystemTypeNameHooks;
using TypesDll::MEP::Domain;
using TypesDll::MEP::DomainWithOrder;
using TypesDll::MEP::ProfileType;
using TypesDll::MEP::StaticFunctions;
using TypesDll::MEP::SystemTypes;
using Type = SystemTypes::Type;

// Builds the set through insertion, so duplicates and input order don't matter to the comparisons
// below.
std::set<Type> Types(std::initializer_list<int> values) {
  std::set<Type> out;
  for (const int v : values) out.insert(Type(v));
  return out;
}

std::set<Domain> Domains(std::initializer_list<int> values) {
  std::set<Domain> out;
  for (const int v : values) out.insert(Domain(v));
  return out;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(SystemTypesTest)

BOOST_AUTO_TEST_CASE(NamesAndAbbreviationsOfEveryType) {
  // Each row pairs a raw enum value with its expected name and abbreviation. An empty abbreviation
  // means the type has none, and both strings empty means the value is unknown.
  const struct {
    int type;
    std::wstring name;
    std::wstring abbreviation;
  } rows[] = {
      {0, L"Undefined", L""},
      {1, L"SupplyAir", L"SA"},
      {2, L"ReturnAir", L"RA"},
      {3, L"ExhaustAir", L"EA"},
      {4, L"OtherAir", L"OA"},
      {5, L"DataCircuit", L"DC"},
      {6, L"PowerCircuit", L"PC"},
      {7, L"Supply Hydronic", L"SH"},
      {8, L"Return Hydronic", L"RH"},
      {9, L"Telephone", L""},
      {10, L"Security", L""},
      {11, L"FireAlarm", L""},
      {12, L"NurseCall", L""},
      {13, L"Controls", L""},
      {14, L"Communication", L""},
      {15, L"Condensate Drain", L""},
      {16, L"Sanitary", L""},
      {17, L"Vent", L""},
      {18, L"Storm", L""},
      {19, L"Domestic Hot Water", L"HW"},
      {20, L"Domestic Cold Water", L"CW"},
      {21, L"Recirculation", L""},
      {22, L"Other Pipe", L""},
      {23, L"Fire Protect Wet", L"FPW"},
      {24, L"Fire Protect Dry", L"FPD"},
      {25, L"Fire Protect Preaction", L"FPP"},
      {26, L"Fire Protect Other", L"FPO"},
      {27, L"Switch Topology", L""},
      {28, L"Fitting", L""},
      {29, L"Global", L""},
      {30, L"PowerBalanced", L"PB"},
      {31, L"PowerUnBalanced", L"PU"},
      {32, L"CableTrayConduit", L"CTC"},
      {33, L"LowVoltageCableTray", L"LVCT"},
      {34, L"HighVoltageCableTray", L"HVCT"},
      {35, L"PowerCableTray", L"PCT"},
      {36, L"TelecomCableTray", L"TCT"},
      // Outside the enumeration: no name.
      {37, L"", L""},
      {-1, L"", L""},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("type " << row.type) {
      // Values 37 and -1 are cast into the enum even though no enumerator has them. The lookups
      // must then return empty strings rather than fail.
      BOOST_TEST(SystemTypes::getClassificationName(Type(row.type)) == row.name);
      BOOST_TEST(SystemTypes::getClassificationAbbreviation(Type(row.type)) == row.abbreviation);
    }
  }
  // The exported map holds exactly the 37 types once a query has run.
  BOOST_TEST(SystemTypes::_mapClassificationName.size() == 37u);
}

BOOST_AUTO_TEST_CASE(DomainRowsInListingOrder) {
  // The returned vector is sorted by the order field, not by the domain value. Domain 2 comes
  // first because its order is 0, and domain 5 is last with order 5, since no domain has order 4.
  const std::vector<DomainWithOrder> domains = SystemTypes::GetAllowedDomains_Ordered();
  std::vector<int> kinds, orders;
  for (const DomainWithOrder& d : domains) {
    kinds.push_back(d.domain);
    orders.push_back(d.order);
  }
  BOOST_TEST(kinds == (std::vector<int>{2, 1, 3, 0, 5}));
  BOOST_TEST(orders == (std::vector<int>{0, 1, 2, 3, 5}));

  // The stored order of each row, as the host reads the exported map.
  std::vector<std::vector<int>> rows;
  // A map iterates in key order, so rows[0] is domain 2's list, matching the first entry in kinds
  // above. Each list keeps its stored order, not sorted order, which is why Fitting (28) can sit
  // in the middle or at the end.
  for (const auto& row : SystemTypes::_mapDomainType) {
    rows.emplace_back(row.second.begin(), row.second.end());
  }
  BOOST_TEST(rows.size() == 5u);
  BOOST_TEST(rows[0] == (std::vector<int>{0, 7, 8, 16, 17, 19, 20, 22, 23, 24, 25, 26, 28, 29}));
  BOOST_TEST(rows[1] == (std::vector<int>{0, 1, 2, 3, 4, 28, 29}));
  // rows[2] and rows[4] are identical, so domains 3 and 5 share the same cable-tray types.
  BOOST_TEST(rows[2] == (std::vector<int>{0, 33, 34, 35, 36, 28}));
  BOOST_TEST(rows[3] == (std::vector<int>{0, 5, 6, 9, 10, 11, 12, 13, 14, 30, 31, 28}));
  BOOST_TEST(rows[4] == (std::vector<int>{0, 33, 34, 35, 36, 28}));

  // Ordered by the order alone: another domain with the same order is the
  // same key.
  BOOST_TEST(SystemTypes::_mapDomainType.count(DomainWithOrder{Domain(4), 3}) == 1u);
}

BOOST_AUTO_TEST_CASE(TypesByDomain) {
  // Passing false drops Undefined (0) from domain 1's set; passing true adds it back.
  BOOST_TEST(SystemTypes::GetTypesByDomain(Domain(1), false) == Types({1, 2, 3, 4, 28, 29}));
  BOOST_TEST(SystemTypes::GetTypesByDomain(Domain(1), true) == Types({0, 1, 2, 3, 4, 28, 29}));
  BOOST_TEST(SystemTypes::GetTypesByDomain(Domain(5), false) == Types({33, 34, 35, 36, 28}));
  // Domain 4 has no row in the domain map, and 9 and -1 are outside it. For these, both flag
  // values yield an empty set rather than a default set.
  for (const int none : {4, 9, -1}) {
    BOOST_TEST_CONTEXT("domain " << none) {
      BOOST_TEST(SystemTypes::GetTypesByDomain(Domain(none), true).empty());
      BOOST_TEST(SystemTypes::GetTypesByDomain(Domain(none), false).empty());
    }
  }
}

BOOST_AUTO_TEST_CASE(DomainsOfAType) {
  // Fitting belongs to all five domains.
  BOOST_TEST(SystemTypes::GetDomainsThatHasClassificationType(Type(28)) ==
             Domains({0, 1, 2, 3, 5}));
  BOOST_TEST(SystemTypes::GetDomainsThatHasClassificationType(Type(29)) == Domains({1, 2}));
  BOOST_TEST(SystemTypes::GetDomainsThatHasClassificationType(Type(33)) == Domains({3, 5}));
  // Type 0 heads every stored row, so it belongs to all five listed domains, just like Fitting.
  BOOST_TEST(SystemTypes::GetDomainsThatHasClassificationType(Type(0)) == Domains({0, 1, 2, 3, 5}));
  // None of these types appear in any of the five rows, so they map to no domain at all.
  for (const int orphan : {15, 18, 21, 27, 32}) {
    BOOST_TEST_CONTEXT("type " << orphan) {
      BOOST_TEST(SystemTypes::GetDomainsThatHasClassificationType(Type(orphan)).empty());
    }
  }
}

BOOST_AUTO_TEST_CASE(DomainWordsForSystemNames) {
  const std::wstring words[] = {L"Electrical", L"Mechanical", L"Piping",
                                L"Cable tray", L"Analitycal", L"Conduit"};
  // Domain 4 has a word here even though it has no row in the domain map. The word table covers
  // values 0 through 5, and any other value yields an empty string.
  for (int d = 0; d < 6; ++d) BOOST_TEST(SystemTypes::getDomainWord(Domain(d)) == words[d]);
  for (const int other : {-1, 6, 9}) BOOST_TEST(SystemTypes::getDomainWord(Domain(other)).empty());
}

BOOST_AUTO_TEST_CASE(EveryHostHookIsNullUntilTheHostSetsIt) {
  // The pointers are cast to const void* so hooks with different signatures fit in one array and
  // can be compared to nullptr the same way.
  const void* hooks[] = {
      reinterpret_cast<const void*>(StaticFunctions::_fnLoadConnectorElementList),
      reinterpret_cast<const void*>(StaticFunctions::_fnLoadConnectorElementListKey),
      reinterpret_cast<const void*>(StaticFunctions::_fnIsEquipment),
      reinterpret_cast<const void*>(StaticFunctions::_fnIsMEPLink),
      reinterpret_cast<const void*>(StaticFunctions::_fnGetNextConnectorOnMEP_Link),
      reinterpret_cast<const void*>(StaticFunctions::_fnIsValidID2D),
      reinterpret_cast<const void*>(StaticFunctions::_fnSetMEPSystemID),
      reinterpret_cast<const void*>(StaticFunctions::_fnReportSystemManagerUndo),
      reinterpret_cast<const void*>(StaticFunctions::_fnShowMessage),
      reinterpret_cast<const void*>(StaticFunctions::_fnId2DToIndex2D),
      reinterpret_cast<const void*>(StaticFunctions::_fnLoadConnectorElementList2),
      reinterpret_cast<const void*>(SystemTypes::_fnIsFitting),
      reinterpret_cast<const void*>(SystemTypes::_fnIsItemExists),
      reinterpret_cast<const void*>(SystemTypes::_fnUpdateSystem),
      reinterpret_cast<const void*>(SystemTypes::_fnGetFirstSystemTypeIDByType),
      reinterpret_cast<const void*>(SystemTypes::_fnGetSystemTypeBySystemTypeID),
      reinterpret_cast<const void*>(SystemTypes::_fnIsSystemTypeExists),
      reinterpret_cast<const void*>(SystemTypes::_fnGetGetNameBySystemTypeID),
      reinterpret_cast<const void*>(SystemTypes::_fnGetSystemTypeWithNamesAndGUIDsByType),
      reinterpret_cast<const void*>(SystemTypes::_fnGetSystemTypeWithNamesAndGUIDsByDomain),
      reinterpret_cast<const void*>(SystemTypes::_fnGetDomainName),
      reinterpret_cast<const void*>(SystemTypes::_fnGetProfileTypeName),
  };
  // The element count comes from the array's size, so a hook added to the array is checked without
  // editing the loop. The context index tells which hook was non-null.
  for (std::size_t i = 0; i < sizeof(hooks) / sizeof(hooks[0]); ++i) {
    BOOST_TEST_CONTEXT("hook " << i) { BOOST_TEST(hooks[i] == nullptr); }
  }
}

BOOST_AUTO_TEST_CASE(DisplayNamesComeFromTheHost) {
  // Unset hooks: empty names for every domain and profile.
  for (const int d : {-1, 0, 1, 2, 3, 4, 5, 9})
    BOOST_TEST(SystemTypes::getDomainName(Domain(d)).empty());
  BOOST_TEST(SystemTypes::getProfileTypeName(ProfileType(1)).empty());

  {
    // The helper installs the name hooks for this block only. The fake host then answers with the
    // value it received, for example "domain 3".
    SystemTypeNameHooks hooks;
    BOOST_TEST(SystemTypes::getDomainName(Domain(3)) == L"domain 3");
    BOOST_TEST(SystemTypes::getProfileTypeName(ProfileType(64)) == L"profile 64");
    // The log holds exactly these two calls. So the earlier lookups made while the hooks were
    // unset never reached the host.
    BOOST_TEST(FakeHost::Get().Calls() ==
               (std::vector<std::string>{"GetDomainName 3", "GetProfileTypeName 64"}));
  }
  // Once the helper is destroyed the hooks are unset again, so the same query falls back to an
  // empty name.
  BOOST_TEST(SystemTypes::getDomainName(Domain(3)).empty());
}

BOOST_AUTO_TEST_SUITE_END()
