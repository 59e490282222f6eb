// Building-services systems with every stored member away from its reset
// value, member-by-member checks, and the bytes of single records, for the
// tests of the system records.
#ifndef TESTS_SUPPORT_SYSTEMFIXTURES_H_
#define TESTS_SUPPORT_SYSTEMFIXTURES_H_

#include <boost/test/unit_test.hpp>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "Types/Base/Guid.h"
#include "Types/MEP/ConnectorID.h"
#include "Types/MEP/System.h"
#include "support/ConnectorFixtures.h"
#include "support/DoubleBits.h"
#include "support/ElementFixtures.h"
#include "support/PropertyFixtures.h"

namespace tessaron_test {

// The bytes of one record: "{" key ":" length "}" value.
inline std::string Record(const std::string& key, const std::string& value) {
  return "{" + key + ":" + std::to_string(value.size()) + "}" + value;
}

// A system of `model` whose every stored member is set: texts beyond ASCII
// (a surrogate pair included), doubles that need all their bits, sections
// with each flag, profile, list and double on or off, and base connectors.
inline TypesDll::MEP::System FilledSystem(int32_t model) {
  using TypesDll::MEP::ConnectorID;
  using TypesDll::MEP::System;
  System system(model);
  system.guid = GuidStartingWith(0x21);
  system.stamp.value = 1700000000;
  system.name = L"Zuluft \x00e4\xd83d\xde00 1";
  system.description = L"{d:3}\x20ac";
  system.domain = TypesDll::MEP::Domain(1);
  system.systemType = TypesDll::MEP::SystemTypes::Type(2);
  system.systemTypeID = GuidStartingWith(0x42);
  system.propertySets.Add(MakeSet(L"s1", L"Set one", 5, {Prop(L"RCD", L"5.000000", L"IfcReal")}));
  system.ne = -3;
  system.nen = 12;
  system.ss = 2147483647;
  system.nextSectionIndex = 4;
  system.inT = 0.1 + 0.2;
  system.outT = -std::numeric_limits<double>::infinity();

  System::Section first;
  first.connectors = {ConnectorID(model, 1, 0), ConnectorID(model, 2, 0), ConnectorID(model, 2, 1)};
  first.secondList = {ConnectorID(model, 7, 3)};
  first.fe = 1.0 / 3.0;
  first.fu = -2.5e-5;
  first.width = 0.355;
  first.height = 1e300;
  first.index = 0;
  first.profile = TypesDll::MEP::ProfileType(1);
  first.hl = true;
  first.startsAtBase = true;

  System::Section second;
  second.connectors = {ConnectorID(model, 2, 2), ConnectorID(model, 3, 0)};
  second.fu = 0.0;
  second.width = 6e-6;
  second.index = 3;
  second.wl = true;

  system.sections = {first, second};
  system.baseConnectors = {ConnectorID(model, 1, 0), ConnectorID(model, 9, 65535)};
  return system;
}

inline void CheckSameSection(const TypesDll::MEP::System::Section& read,
                             const TypesDll::MEP::System::Section& written) {
  BOOST_TEST(read.connectors == written.connectors, boost::test_tools::per_element());
  BOOST_TEST(read.secondList == written.secondList, boost::test_tools::per_element());
  BOOST_TEST(Bits(read.fe) == Bits(written.fe));
  BOOST_TEST(Bits(read.fu) == Bits(written.fu));
  BOOST_TEST(Bits(read.width) == Bits(written.width));
  BOOST_TEST(Bits(read.height) == Bits(written.height));
  BOOST_TEST(read.index == written.index);
  BOOST_TEST(read.profile == written.profile);
  BOOST_TEST(read.hl == written.hl);
  BOOST_TEST(read.wl == written.wl);
  BOOST_TEST(read.startsAtBase == written.startsAtBase);
}

// Every stored member equal, doubles bit for bit, and the same model.
inline void CheckSameSystem(const TypesDll::MEP::System& read,
                            const TypesDll::MEP::System& written) {
  BOOST_TEST(read.model == written.model);
  BOOST_TEST(read.guid == written.guid);
  BOOST_TEST(read.stamp.value == written.stamp.value);
  BOOST_TEST(Narrow(read.name) == Narrow(written.name));
  BOOST_TEST(Narrow(read.description) == Narrow(written.description));
  BOOST_TEST(read.domain == written.domain);
  BOOST_TEST(read.systemType == written.systemType);
  BOOST_TEST(read.systemTypeID == written.systemTypeID);
  BOOST_TEST(Narrow(read.propertySets.ToString()) == Narrow(written.propertySets.ToString()));
  BOOST_TEST(read.ne == written.ne);
  BOOST_TEST(read.nen == written.nen);
  BOOST_TEST(read.ss == written.ss);
  BOOST_TEST(read.nextSectionIndex == written.nextSectionIndex);
  BOOST_TEST(Bits(read.inT) == Bits(written.inT));
  BOOST_TEST(Bits(read.outT) == Bits(written.outT));
  BOOST_TEST(read.baseConnectors == written.baseConnectors, boost::test_tools::per_element());
  BOOST_TEST_REQUIRE(read.sections.size() == written.sections.size());
  for (std::size_t i = 0; i < read.sections.size(); ++i) {
    BOOST_TEST_CONTEXT("section " << i) { CheckSameSection(read.sections[i], written.sections[i]); }
  }
}

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_SYSTEMFIXTURES_H_
