#include <boost/test/unit_test.hpp>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "Types/Elements/ITMLElement.h"
#include "Types/MEP/ConnectorElement.h"
#include "Types/MEP/ConnectorElementParams.h"
#include "Wrenlib/Stream/Stream.h"
#include "support/DoubleBits.h"
#include "support/ElementFixtures.h"
#include "support/FailingAllocations.h"

namespace {

using tessaron_test::Bits;
using TypesDll::ITMLElement;
using TypesDll::VELGUID;
using TypesDll::MEP::CableTrayConnector;
using TypesDll::MEP::ConduitConnector;
using TypesDll::MEP::ConnectorElement;
using TypesDll::MEP::Domain;
using TypesDll::MEP::DuctConnector;
using TypesDll::MEP::ElectricalConnector;
using TypesDll::MEP::ElectricalLoadClassification;
using TypesDll::MEP::PipeConnector;
using Wrenlib::TML::Stream;

// Counts the occurrences of `part` in `text`.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

std::string Record(const std::string& key, const std::string& value) {
  return "{" + key + ":" + std::to_string(value.size()) + "}" + value;
}

ConnectorElement& AsConnector(const std::shared_ptr<ITMLElement>& element) {
  auto* connector = dynamic_cast<ConnectorElement*>(element.get());
  BOOST_REQUIRE(connector != nullptr);
  return *connector;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(ConnectorStreamTest)

BOOST_AUTO_TEST_CASE(RecordsInOrder) {
  PipeConnector pipe{VELGUID()};
  pipe.domain = TypesDll::MEP::DomainPiping;
  BOOST_TEST(pipe.toStream().GetText() ==
             "{T:1}2{TS:1}0{CP:5}0 0 0{X:5}0 0 0{Y:5}0 0 0{W:1}0{H:1}0{PT:2}-1{SC:1}0{D:1}0"
             "{N:1}0{CH:1}0{P_PP:0}");

  DuctConnector duct{tessaron_test::GuidStartingWith(1)};
  duct.domain = TypesDll::MEP::DomainMechanical;
  duct.NL = 3;
  duct.name = L"";
  duct.hvac.X_U = true;
  const std::string text = duct.toStream().GetText();
  BOOST_TEST(text.find("{T:1}1" + Record("I", duct.guid.ToCompactString()) + "{TS:1}0") == 0u);
  BOOST_TEST(text.find("{N:1}0{NL:1}3{CH:1}0{P_HP:8}{X_U:1}1") != std::string::npos);
  BOOST_TEST(Count(text, "{r:") == 0u);   // no radius set
  BOOST_TEST(Count(text, "{NP:") == 0u);  // -1
  BOOST_TEST(Count(text, "{d:") == 0u);   // an empty name
  BOOST_TEST(Count(text, "{PS:") == 0u);  // no property sets
}

BOOST_AUTO_TEST_CASE(RadiusWrittenOnlyWhenSet) {
  DuctConnector duct{VELGUID()};
  duct.width = 0.3;
  BOOST_TEST(Count(duct.toStream().GetText(), "{r:") == 0u);
  duct.setRadius(0.05);
  const std::string text = duct.toStream().GetText();
  BOOST_TEST(Count(text, "{r:") == 1u);
  DuctConnector read{VELGUID()};
  BOOST_TEST(read.fromStream(Stream(text)));
  BOOST_TEST(read.hasRadius());
  BOOST_TEST(Bits(read.getRadius()) == Bits(0.05));
  BOOST_TEST(read.NL == -1);
  BOOST_TEST(read.NP == -1);
}

BOOST_AUTO_TEST_CASE(OneTradeRecordByDomain) {
  const struct {
    int domain;
    const char* record;  // null: none
  } rows[] = {
      {0, "{P_EP:"}, {1, "{P_HP:"},   {2, "{P_PP:"}, {3, "{P_CP:0}"},
      {4, nullptr},  {5, "{P_CO:0}"}, {-1, nullptr}, {9, nullptr},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("domain " << row.domain) {
      ConnectorElement c{VELGUID()};
      c.domain = Domain(row.domain);
      const std::string text = c.toStream().GetText();
      BOOST_TEST(Count(text, "{P_") == (row.record ? 1u : 0u));
      if (row.record) BOOST_TEST(Count(text, row.record) == 1u);
    }
  }
}

BOOST_AUTO_TEST_CASE(RoundTripEveryClass) {
  const struct {
    const char* name;
    int domain;
    std::type_index type;
  } rows[] = {
      {"electrical", 0, typeid(ElectricalConnector)},
      {"duct", 1, typeid(DuctConnector)},
      {"pipe", 2, typeid(PipeConnector)},
      {"cable tray", 3, typeid(CableTrayConnector)},
      {"conduit", 5, typeid(ConduitConnector)},
      {"analytical", 4, typeid(ConnectorElement)},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      ConnectorElement written{VELGUID()};
      tessaron_test::FillConnector(written, Domain(row.domain));
      const std::string text = written.toStream().GetText();

      // As an element list reads it: the class from the text, then the
      // record into the fresh element.
      const std::shared_ptr<ITMLElement> made = ITMLElement::clone(VELGUID(), text);
      const ITMLElement& element = *made;
      BOOST_TEST((std::type_index(typeid(element)) == row.type));
      BOOST_TEST(made->fromStream(Stream(text)));
      ConnectorElement& read = AsConnector(made);
      tessaron_test::CheckSameConnector(written, read);
      BOOST_TEST(made->toStream().GetText() == text);
      // Not streamed: the state flag and the connection keep their reset
      // values.
      BOOST_TEST(!read.getStateFlag());
      BOOST_TEST(read.connectedItem == 0);
      BOOST_TEST(read.connectedPort == -1);
    }
  }
}

// A connector written or read where memory runs out lets it out: its name
// and property sets are never left empty in their place.
BOOST_AUTO_TEST_CASE(RunningOutOfMemoryLeavesNoTextEmpty) {
  ConnectorElement written{VELGUID()};
  tessaron_test::FillConnector(written, TypesDll::MEP::DomainPiping);
  const std::string text = written.toStream().GetText();
  std::string got;
  tessaron_test::FailEachAllocationLettingOut([] {}, [&] { got = written.toStream().GetText(); },
                                              [&](bool threw) {
                                                if (!threw) BOOST_TEST(got == text);
                                              });
  ConnectorElement read{VELGUID()};
  tessaron_test::FailEachAllocationLettingOut([&] { read = ConnectorElement{VELGUID()}; },
                                              [&] { read.fromStream(Stream(text)); },
                                              [&](bool threw) {
                                                if (!threw)
                                                  BOOST_TEST(read.toStream().GetText() == text);
                                              });
}

BOOST_AUTO_TEST_CASE(EmptyNameIsNotWritten) {
  ConnectorElement written{VELGUID()};
  tessaron_test::FillConnector(written, TypesDll::MEP::DomainPiping);
  written.name = L"";
  ConnectorElement read{VELGUID()};
  BOOST_TEST(read.fromStream(written.toStream()));
  BOOST_TEST(!read.name.has_value());
  BOOST_TEST(read.fromStream(Stream("{d:0}")));
  BOOST_TEST(read.name.has_value());  // present from a record, also empty
}

BOOST_AUTO_TEST_CASE(ReaderResetsPart) {
  // clear resets what the record always carries; the radius, number, NL,
  // NP, property sets and the electrical load classification are kept
  // when their keys are absent.
  ElectricalConnector c{VELGUID()};
  tessaron_test::FillConnector(c, TypesDll::MEP::DomainElectrical);
  c.connectedItem = 5;
  c.connectedPort = 2;
  BOOST_TEST(c.fromStream(Stream("{T:1}0{W:19}4607182418800017408" + Record("P_EP", "{X_V:1}0"))));
  BOOST_TEST(c.domain == 0);
  BOOST_TEST(c.guid.empty());
  BOOST_TEST(c.stamp.value == 0);
  BOOST_TEST(c.width == 1.0);  // stored as read, although electrical
  BOOST_TEST(c.height == 0.0);
  BOOST_TEST(c.profileType == -1);
  BOOST_TEST(c.systemType == 0);
  BOOST_TEST(!c.name.has_value());
  BOOST_TEST(c.connectedItem == 0);
  BOOST_TEST(c.connectedPort == -1);
  BOOST_TEST(!c.piping.X_D.has_value());
  BOOST_TEST(!c.cableTray.X_A.has_value());
  BOOST_TEST((c.electrical.X_V == 0.0));
  BOOST_TEST(!c.electrical.X_B.has_value());
  BOOST_TEST(c.hasRadius());
  BOOST_TEST(c.number == 4);
  BOOST_TEST(c.NL == 0);
  BOOST_TEST(c.NP == 12);
  BOOST_TEST(!c.propertySets.Empty());
  tessaron_test::CheckSame(c.electrical.X_CL, tessaron_test::FilledClassification());
}

BOOST_AUTO_TEST_CASE(KeysAndTheirRecords) {
  ConnectorElement c{VELGUID()};
  // "ST" is read like "SC" and the later one wins; "VP" and "FL" at
  // connector level are read without effect; the HVAC record's own "SC",
  // "PT", "CH" and "X_D" stay inside it; every trade record is read
  // whatever the domain, each keeping its own keys.
  BOOST_TEST(c.fromStream(
      Stream("{T:1}2{SC:1}4{ST:1}7{PT:1}1{VP:1}5{FL:1}6{CH:1}0" +
             Record("P_HP", "{SC:1}9{PT:1}8{CH:1}0{X_D:1}0") + Record("P_PP", "{X_A:2}10{FL:0}") +
             Record("P_CO", "{X_A:2}11{X_U:4}true") + Record("P_CP", "{X_PT:2} 5"))));
  BOOST_TEST(c.systemType == 7);
  BOOST_TEST(c.profileType == 1);
  BOOST_TEST(c.CH == 0.0);
  BOOST_TEST((c.hvac.SC == 9));
  BOOST_TEST((c.hvac.PT == 8));
  BOOST_TEST((c.hvac.X_D == 0.0));
  BOOST_TEST(!c.hvac.X_A.has_value());
  BOOST_TEST(Bits(*c.piping.X_A) == 10u);
  BOOST_TEST((c.piping.FL == 0.0));  // an empty number reads 0
  BOOST_TEST(Bits(*c.conduit.X_A) == 11u);
  BOOST_TEST(*c.conduit.X_U);
  BOOST_TEST(!c.cableTray.X_A.has_value());
  BOOST_TEST((c.cableTray.X_PT == 5));

  BOOST_TEST(c.fromStream(Stream("{SC:1}4{ST:1}7{SC:1}3" + Record("P_PP", "{X_U:1}2"))));
  BOOST_TEST(c.systemType == 3);
  BOOST_TEST(!*c.piping.X_U);  // bool: only "1" and "true" are set
}

BOOST_AUTO_TEST_CASE(LoadClassificationFlags) {
  // "XC_M" is read as a number, "XC_T" as a bool.
  ElectricalLoadClassification c;
  BOOST_TEST(c.fromStream(
      Stream("{XC_M:1}2" + Record("XC_ASLPE", "{XC_T:1}2") + Record("XC_DFP", "{XC_T:1}1"))));
  BOOST_TEST(c.XC_M);
  BOOST_TEST(!c.XC_ASLPE.XC_T);
  BOOST_TEST(c.XC_DFP.XC_T);
  BOOST_TEST(c.fromStream(Stream("{XC_M:4}true")));
  BOOST_TEST(!c.XC_M);

  const ElectricalLoadClassification filled = tessaron_test::FilledClassification();
  const std::string text = filled.toStream().GetText();
  BOOST_TEST(Count(text, "{XC_V:") == 3u);
  ElectricalLoadClassification read;
  BOOST_TEST(read.fromStream(Stream(text)));
  tessaron_test::CheckSame(filled, read);
  BOOST_TEST(read.toStream().GetText() == text);

  // The demand factor values are read in stream order, each from zero.
  TypesDll::MEP::ElectricalDemandFactorDefinition d;
  BOOST_TEST(d.fromStream(
      Stream(Record("XC_V", "{XC_F:1}1") + "{XC_V:0}" + Record("XC_V", "{XC_MI:1}3"))));
  BOOST_TEST_REQUIRE(d.values.size() == 3u);
  BOOST_TEST(Bits(d.values[0].XC_F) == 1u);
  BOOST_TEST(Bits(d.values[1].XC_F) == 0u);
  BOOST_TEST(Bits(d.values[2].XC_MI) == 3u);
  BOOST_TEST(Bits(d.values[2].XC_F) == 0u);
}

BOOST_AUTO_TEST_SUITE_END()
