/*
 * Fixes the rules System::isConnectable applies to domains, system types and profile types,
 * checked alone, combined and between connector elements. Given an Errors list, a failure records
 * one level-0 entry whose type names the failing rule (1, 2 and 4 here) and whose text joins both
 * names with " <-> ". Domain and profile names come from SystemTypeNameHooks and are empty without
 * them, while system-type names are built in. Further cases cover fillConnInfo reading a connector
 * through the FakeHost's list, isRotatable and RotatableResult, and ConnectorFilter's == applying
 * the same rules.
 */
#include <boost/test/unit_test.hpp>
#include <string>
#include <vector>

#include "Types/MEP/ConnectorFilter.h"
#include "Types/MEP/StaticFunctions.h"
#include "Types/MEP/System.h"
#include "support/ConnectorFixtures.h"
#include "support/FakeHost.h"

namespace {

using tessaron_test::FakeHost;
using tessaron_test::MakeConnector;
using tessaron_test::MakeList;
using tessaron_test::MEPHooks;
using tessaron_test::SystemTypeNameHooks;
using TypesDll::MEP::ConnectorFilter;
using TypesDll::MEP::ConnectorID;
using TypesDll::MEP::Direction;
using TypesDll::MEP::Domain;
using TypesDll::MEP::Error;
using TypesDll::MEP::Errors;
using TypesDll::MEP::ProfileType;
using TypesDll::MEP::System;
using Type = TypesDll::MEP::SystemTypes::Type;

// Each helper keeps its values as locals because isConnectable takes pointers, where a null side
// passes.
bool Domains(int a, int b, Errors* errors = nullptr) {
  const Domain x = Domain(a);
  const Domain y = Domain(b);
  return System::isConnectable(&x, &y, errors);
}

bool Types(int a, int b, Errors* errors = nullptr) {
  const Type x = Type(a);
  const Type y = Type(b);
  return System::isConnectable(&x, &y, errors);
}

bool Profiles(int a, int b, Errors* errors = nullptr) {
  const ProfileType x = ProfileType(a);
  const ProfileType y = ProfileType(b);
  return System::isConnectable(&x, &y, errors);
}

// The type and text of the only entry, checked to be a level-0 entry
// without connectors and with its key.
void CheckOnlyEntry(const Errors& errors, int type, const std::wstring& text) {
  BOOST_REQUIRE(errors.entries.size() == 1u);
  const Error& e = errors.entries[0];
  BOOST_TEST(e.type == type);
  BOOST_TEST(e.text == text);
  BOOST_TEST(e.level == 0);
  BOOST_TEST(e.connectors.empty());
  // The key must equal that of a fresh Error built from the same text, level 0 and type.
  BOOST_TEST(e.key == Error(text, 0, type).key);
}

}  // namespace

BOOST_AUTO_TEST_SUITE(ConnectionRulesTest)

BOOST_AUTO_TEST_CASE(DomainRule) {
  // Each domain from -1 to 9 fits itself, and 5 and 0 fit in either order; 5 and 3, and 1 and 2,
  // do not.
  for (int d = -1; d <= 9; ++d) BOOST_TEST(Domains(d, d));
  BOOST_TEST(Domains(5, 0));
  BOOST_TEST(Domains(0, 5));
  BOOST_TEST(!Domains(5, 3));
  BOOST_TEST(!Domains(1, 2));

  Errors errors;
  BOOST_TEST(!Domains(5, 2, &errors));
  CheckOnlyEntry(errors, 1, L" <-> ");  // names hook unset
  errors.entries.clear();
  {
    // The hooks exist only inside this block, and while they do, domains are named "domain N".
    SystemTypeNameHooks names;
    BOOST_TEST(!Domains(1, 3, &errors));
    CheckOnlyEntry(errors, 1, L"domain 1 <-> domain 3");
  }
  // A null side passes and nothing is compared.
  const Domain one = Domain(1);
  errors.entries.clear();
  BOOST_TEST(System::isConnectable(&one, static_cast<const Domain*>(nullptr), &errors));
  BOOST_TEST(System::isConnectable(static_cast<const Domain*>(nullptr), &one, &errors));
  BOOST_TEST(errors.entries.empty());
}

BOOST_AUTO_TEST_CASE(TypeRule) {
  // Type 29 fits itself and several others, including 19 in both orders, but not 21, 0, 16 or 36,
  // nor -1 or 63. Type 16 fits itself but not 17.
  const struct {
    int a, b;
    bool fits;
  } rows[] = {
      {29, 19, true}, {29, 20, true}, {19, 29, true},  {29, 21, false}, {29, 29, true},
      {29, 1, true},  {29, 2, true},  {29, 3, true},   {29, 7, true},   {8, 29, true},
      {29, 4, false}, {29, 0, false}, {29, 16, false}, {29, 36, false}, {29, -1, false},
      {0, 1, false},  {16, 16, true}, {16, 17, false}, {36, 35, false}, {29, 63, false},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.a << " with " << row.b) { BOOST_TEST(Types(row.a, row.b) == row.fits); }
  }
  // Type 28 fits every value from -1 to 40, in either order.
  for (int t = -1; t <= 40; ++t) {
    BOOST_TEST_CONTEXT("Fitting with " << t) {
      BOOST_TEST(Types(28, t));
      BOOST_TEST(Types(t, 28));
    }
  }

  Errors errors;
  // System-type names need no hook: 0 is Undefined, 1 SupplyAir, 29 Global and 21 Recirculation.
  BOOST_TEST(!Types(0, 1, &errors));
  CheckOnlyEntry(errors, 2, L"Undefined <-> SupplyAir");
  errors.entries.clear();
  BOOST_TEST(!Types(29, 21, &errors));
  CheckOnlyEntry(errors, 2, L"Global <-> Recirculation");
  errors.entries.clear();
  BOOST_TEST(!Types(40, 1, &errors));  // no built-in name beyond 36
  CheckOnlyEntry(errors, 2, L" <-> SupplyAir");
}

BOOST_AUTO_TEST_CASE(ProfileRule) {
  // Profile 1 fits itself but not 0. With a list, failing profiles give an entry of type 4 whose
  // names stay empty until the hooks name them "profile N".
  BOOST_TEST(Profiles(1, 1));
  BOOST_TEST(!Profiles(0, 1));
  Errors errors;
  BOOST_TEST(!Profiles(64, 65, &errors));
  CheckOnlyEntry(errors, 4, L" <-> ");
  errors.entries.clear();
  SystemTypeNameHooks names;
  BOOST_TEST(!Profiles(0, 1, &errors));
  CheckOnlyEntry(errors, 4, L"profile 0 <-> profile 1");
  // Without a list a failure is only answered.
  BOOST_TEST(!Profiles(0, 1));
}

// Rules run domain, then type, then profile, and stop at the first failure, so a row where several
// rules fail records only the first rule's entry.
BOOST_AUTO_TEST_CASE(CombinedFormStopsAtTheFirstFailure) {
  const struct {
    const char* name;
    int domainB, typeB, profileB;
    bool fits;
    int errorType;  // -1: none
  } rows[] = {
      {"all fit", 1, 28, 1, true, -1},
      {"domains and types fail", 2, 16, 0, false, 1},
      {"types and profiles fail", 1, 16, 0, false, 2},
      {"profiles fail", 1, 1, 0, false, 4},
  };
  const Domain domainA = Domain(1);
  const Type typeA = Type(1);
  const ProfileType profileA = ProfileType(1);
  const Direction up = Direction(1);  // taken, never compared
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      const Domain domainB = Domain(row.domainB);
      const Type typeB = Type(row.typeB);
      const ProfileType profileB = ProfileType(row.profileB);
      Errors errors;
      BOOST_TEST(System::isConnectable(&domainA, &domainB, &typeA, &typeB, &up, &up, &errors,
                                       &profileA, &profileB) == row.fits);
      // A fit records nothing, and a failure records exactly one entry.
      BOOST_TEST(errors.entries.size() == (row.errorType < 0 ? 0u : 1u));
      if (row.errorType >= 0 && !errors.entries.empty()) {
        BOOST_TEST(errors.entries[0].type == row.errorType);
      }
    }
  }
  // Null profiles are not compared; a null list records nothing.
  const ProfileType other = ProfileType(0);
  BOOST_TEST(System::isConnectable(&domainA, &domainA, &typeA, &typeA, nullptr, nullptr, nullptr,
                                   &profileA, static_cast<const ProfileType*>(nullptr)));
  // Profiles are still compared when both sides are given, even without a list.
  BOOST_TEST(!System::isConnectable(&domainA, &domainA, &typeA, &typeA, nullptr, nullptr, nullptr,
                                    &profileA, &other));
}

BOOST_AUTO_TEST_CASE(ElementFormComparesDomainsAndTypesOnly) {
  // Fields: number, domain, type, profile, direction.
  const auto a = MakeConnector({1, 1, 1, 0, 1});
  Errors errors;
  // Profiles 0 against 1 or 64, and direction 0, do not matter here; only domain and type are
  // compared.
  BOOST_TEST(System::isConnectable(*a, *MakeConnector({2, 1, 1, 1, 1}), &errors));
  BOOST_TEST(System::isConnectable(*a, *MakeConnector({2, 1, 29, 64, 0}), &errors));
  BOOST_TEST(errors.entries.empty());
  // Domains 1 and 2 fail first, so only the domain entry appears, with empty names since no hook
  // is set.
  BOOST_TEST(!System::isConnectable(*a, *MakeConnector({2, 2, 2, 0, 1}), &errors));
  CheckOnlyEntry(errors, 1, L" <-> ");
  errors.entries.clear();
  BOOST_TEST(!System::isConnectable(*a, *MakeConnector({2, 1, 2, 0, 1}), &errors));
  CheckOnlyEntry(errors, 2, L"SupplyAir <-> ReturnAir");
  BOOST_TEST(System::isConnectable(*MakeConnector({1, 5}), *MakeConnector({2, 0}), nullptr));
}

BOOST_AUTO_TEST_CASE(ConnectionInfoFromTheHostsList) {
  Domain domain = Domain(-7);
  Type type = Type(-7);
  Direction direction = Direction(-7);
  // The host's list for the item is searched by connector number: this ID reads list 5 and finds
  // number 2, giving domain 3, type 33 and direction 2.
  const ConnectorID id(0, 5, 2);
  BOOST_TEST(!System::fillConnInfo(id, domain, type, direction));  // hook unset

  MEPHooks hooks;
  BOOST_TEST(!System::fillConnInfo(id, domain, type, direction));  // no list for item 5
  hooks.SetList(5, MakeList({{1, 1, 1, 0, 1}, {2, 3, 33, 0, 2}}));
  // There is no connector 4 in the list, so the call fails and leaves the outputs as they were,
  // still -7.
  BOOST_TEST(!System::fillConnInfo(ConnectorID(0, 5, 4), domain, type, direction));
  BOOST_TEST(domain == Domain(-7));
  BOOST_TEST(System::fillConnInfo(id, domain, type, direction));
  BOOST_TEST(domain == Domain(3));
  BOOST_TEST(type == Type(33));
  BOOST_TEST(direction == Direction(2));
  // Each call made after the hooks are set loads the list anew, failing calls included, with
  // nothing kept between them.
  BOOST_TEST(FakeHost::Get().Calls() == (std::vector<std::string>{"LoadConnectorElementList 5:2",
                                                                  "LoadConnectorElementList 5:4",
                                                                  "LoadConnectorElementList 5:2"}));

  // A host that reports success without a list.
  hooks.SetList(5, nullptr);
  BOOST_TEST(!System::fillConnInfo(id, domain, type, direction));
}

// For profile 1 the angle is 180 only for unequal width and height with allowHalf, and 90
// otherwise; a height 4e-6 off still counts as equal. Profile 0 gives 0, profile 2 gives 180 even
// without allowHalf and profile 3 gives 90. Profiles 64, 65, 4, -1 and differing profiles are not
// rotatable.
BOOST_AUTO_TEST_CASE(RotationByProfile) {
  const struct {
    int profileA, profileB;
    double width, height;
    bool allowHalf;
    bool rotatable;
    double angle;
  } rows[] = {
      {1, 1, 200, 100, true, true, 180},
      {1, 1, 200, 100, false, true, 90},
      {1, 1, 100, 100, true, true, 90},
      {1, 1, 100, 100, false, true, 90},
      {1, 1, 100, 100 + 4e-6, true, true, 90},
      {0, 0, 5, 7, true, true, 0},
      {2, 2, 5, 5, false, true, 180},
      {3, 3, 5, 5, true, true, 90},
      {64, 64, 5, 5, true, false, 0},
      {65, 65, 5, 5, true, false, 0},
      {4, 4, 5, 5, true, false, 0},
      {-1, -1, 5, 5, true, false, 0},
      {0, 1, 5, 5, true, false, 0},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("profiles " << row.profileA << "/" << row.profileB << " " << row.width << "x"
                                   << row.height << " half " << row.allowHalf) {
      auto a = MakeConnector({1, 1, 1, row.profileA});
      a->width = row.width;
      a->height = row.height;
      auto b = MakeConnector({2, 1, 1, row.profileB});
      const System::RotatableResult result = System::isRotatable(*a, *b, row.allowHalf);
      BOOST_TEST(result.rotatable == row.rotatable);
      BOOST_TEST(result.angle == row.angle);
    }
  }
}

// isQuarter, isHalfCircle and isAny need rotatable set and the angle near 90, 180 or 0
// respectively: 4e-6 from 0 still counts, but 6e-6 from 90 does not.
BOOST_AUTO_TEST_CASE(RotationKinds) {
  const struct {
    bool rotatable;
    double angle;
    bool quarter, half, any;
  } rows[] = {
      {false, 0, false, false, false},  // the default: not rotatable although its angle is 0
      {true, 0, false, false, true},   {true, 4e-6, false, false, true},
      {true, 90, true, false, false},  {true, 90 + 6e-6, false, false, false},
      {true, 180, false, true, false}, {false, 180, false, false, false},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.rotatable << " " << row.angle) {
      System::RotatableResult result;
      result.rotatable = row.rotatable;
      result.angle = row.angle;
      BOOST_TEST(result.isQuarter() == row.quarter);
      BOOST_TEST(result.isHalfCircle() == row.half);
      BOOST_TEST(result.isAny() == row.any);
    }
  }
  BOOST_TEST(!System::RotatableResult().isAny());
}

BOOST_AUTO_TEST_CASE(FilterAppliesTheSameRules) {
  // A connector of a supply-air system.
  ConnectorFilter supply;
  // A type 1 filter accepts types 29 and 28, which fit 1 by the type rule, and refuses type 2 or
  // domain 2.
  supply.domain = Domain(1);
  supply.systemType = Type(1);
  BOOST_TEST((supply == *MakeConnector({1, 1, 29})));
  BOOST_TEST((supply == *MakeConnector({1, 1, 28})));
  BOOST_TEST(!(supply == *MakeConnector({1, 1, 2})));
  BOOST_TEST(!(supply == *MakeConnector({1, 2, 1})));

  ConnectorFilter electrical;
  // A domain 0 filter accepts domain 5, as the domain rule does, and refuses domain 3.
  electrical.domain = Domain(0);
  BOOST_TEST((electrical == *MakeConnector({1, 5})));
  BOOST_TEST(!(electrical == *MakeConnector({1, 3})));

  // Nothing set lets everything through.
  BOOST_TEST((ConnectorFilter() == *MakeConnector({1, 4, 17, 65})));

  ConnectorFilter profile;
  // The filter compares profiles, which the element form of isConnectable does not.
  profile.profile = ProfileType(1);
  BOOST_TEST((profile == *MakeConnector({1, 2, 0, 1})));
  BOOST_TEST(!(profile == *MakeConnector({1, 2, 0, 0})));

  // The connection state only when tested.
  auto joined = MakeConnector({1});
  joined->connectedItem = 9;
  auto loose = MakeConnector({2});
  loose->connectedItem = -2;
  // The connection state is tested only once testConnection is set; item 9 then counts as
  // connected and item -2 as not.
  ConnectorFilter state;
  BOOST_TEST((state == *joined && state == *loose));
  state.testConnection = true;
  state.connected = true;
  BOOST_TEST((state == *joined));
  BOOST_TEST(!(state == *loose));
  state.connected = false;
  BOOST_TEST(!(state == *joined));
  BOOST_TEST((state == *loose));
}

BOOST_AUTO_TEST_SUITE_END()
