// Elements and records with every stored member away from its reset value,
// and member-by-member checks, for the tests of the element records: a
// record written and read back must give the same members.
#ifndef TESTS_SUPPORT_ELEMENTFIXTURES_H_
#define TESTS_SUPPORT_ELEMENTFIXTURES_H_

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "Types/Base/Geometry.h"
#include "Types/Base/Guid.h"
#include "Types/Elements/ElementList.h"
#include "Types/Elements/LightingPlan.h"
#include "Types/Elements/Openers.h"
#include "Types/Elements/Parameters.h"
#include "Types/Elements/PropertySet.h"
#include "Types/MEP/ConnectorElement.h"
#include "support/DoubleBits.h"
#include "support/PropertyFixtures.h"

namespace tessaron_test {

// An identifier whose bytes are `first`, then 1, 2, ... 15.
inline TypesDll::VELGUID GuidStartingWith(unsigned char first) {
  // Only the first byte varies, so identifiers made from different `first` values differ in that
  // byte alone.
  TypesDll::VELGUID id;
  id.data[0] = first;
  for (int i = 1; i < 16; ++i) id.data[i] = static_cast<unsigned char>(i);
  return id;
}

// A parameter of value kind `kind` (0, 1 or 2) with every text set and the
// three flags away from their reset values.
inline TypesDll::Parameters::Entity FilledEntity(int32_t kind) {
  TypesDll::Parameters::Entity e;
  e.name = "Power";
  e.description = "Rated {power}: W";
  e.group = "Electrical";
  e.valueType = kind;
  e.parameterType = "W";
  e.intValue = -17;
  // The sum 0.1 + 0.2 is not exactly 0.3 in binary, so a text form that rounds would read back
  // with other bits, which SameBits in CheckSame catches.
  e.doubleValue = 0.1 + 0.2;
  // Split into two literals so that the hex escape ends before the digit 3, which would otherwise
  // be read as one more hex digit.
  e.stringValue =
      "2\xC3\xB7"
      "3";
  e.readOnly = 1;
  e.visible = 0;
  e.flagAV = 1;
  return e;
}

inline TypesDll::Parameters::MacroParameter FilledMacro(int32_t kind) {
  TypesDll::Parameters::MacroParameter m;
  // Assigns through a base reference, so only the Entity part is replaced and the macro members
  // below start from their defaults.
  static_cast<TypesDll::Parameters::Entity&>(m) = FilledEntity(kind);
  m.macroType = -3;
  m.macroFlags = 0x7FFFFFFFu;
  // Values near the ends of the double range, so a text form with too few digits or a narrow
  // exponent would change them.
  m.minimum = -1.5e-300;
  m.maximum = 1e300;
  m.macroName = "Macro one";
  return m;
}

// The electrical load classification with every text and number set.
inline TypesDll::MEP::ElectricalLoadClassification FilledClassification() {
  using TypesDll::MEP::ParamElemElectricalLoadClassification;
  // Distinct one-letter texts, so a reader that swaps any two of these fields fails CheckSame.
  TypesDll::MEP::ElectricalLoadClassification c;
  c.XC_AEL = "a";
  c.XC_LSDFL = "b";
  c.XC_N = "c";
  c.XC_PCCL = "d";
  c.XC_PCL = "e";
  c.XC_PECL = "f";
  c.XC_PEL = "g";
  c.XC_A = "h";
  // The counter n runs from 1 to 6 over the six members, so each gets its own name and T, the
  // value kind cycles 1, 2, 0, 1, 2, 0, and XC_E and XC_T alternate in opposite phase.
  int n = 1;
  for (ParamElemElectricalLoadClassification* p :
       {&c.XC_ASLPE, &c.XC_DFP, &c.XC_ECP, &c.XC_ELP, &c.XC_TCP, &c.XC_TLP}) {
    p->name = "element " + std::to_string(n);
    p->parameter = FilledEntity(n % 3);
    p->XC_I = 1;
    p->XC_E = static_cast<uint8_t>(n % 2);
    p->T = 100 + n;
    p->XC_T = n % 2 == 0;
    ++n;
  }
  c.XC_DF.name = "demand";
  // Three values: XC_F 0.25, 0.5, 0.75; XC_MA 1000, 2000, 3000; XC_MI -0.0, -1, -2. For i = 0,
  // -1.0 * 0 is negative zero, which SameBits tells apart from +0.
  for (int i = 0; i < 3; ++i) {
    TypesDll::MEP::ElectricalDemandFactorValue v;
    v.XC_F = 0.25 * (i + 1);
    v.XC_MA = 1000.0 * (i + 1);
    v.XC_MI = -1.0 * i;
    c.XC_DF.values.push_back(v);
  }
  c.XC_DF.XC_AL = 3.75;
  c.XC_DF.XC_R = 4;
  c.XC_DF.XC_IAL = true;
  c.XC_SLC = -9;
  c.XC_M = true;
  return c;
}

// Every trade record of `p` with every optional set.
inline void FillTradeRecords(TypesDll::MEP::ConnectorElementParams& p) {
  auto& pp = p.piping;
  // The running value d carries on through the piping, HVAC and electrical loops, so no two stored
  // doubles are equal; piping gets 13 successive thirds (1/3, 1/9, ...), none of which has an
  // exact decimal form.
  double d = 1.0;
  for (auto* o : {&pp.X_D, &pp.X_ID, &pp.X_L, &pp.X_AD, &pp.X_FF, &pp.X_PF, &pp.X_PD, &pp.X_DL,
                  &pp.X_A, &pp.X_FU, &pp.X_EL, &pp.FL, &pp.X_SP}) {
    *o = d /= 3.0;
  }
  // The counter i carries on into HVAC: piping's six integers get -1 to -6 and HVAC's six get 7 to
  // 12.
  int i = 1;
  for (auto* o : {&pp.X_FC, &pp.X_FD, &pp.X_FL, &pp.X_J, &pp.X_G, &pp.X_CR}) *o = -(i++);
  pp.X_U = true;
  pp.X_AC = false;

  auto& h = p.hvac;
  // Each value is seven times the one before, starting from the last piping value.
  for (auto* o : {&h.X_PF, &h.X_FF, &h.X_PD, &h.X_LC, &h.X_A, &h.X_CW, &h.CH, &h.X_D}) {
    *o = d *= 7.0;
  }
  for (auto* o : {&h.SC, &h.PT, &h.X_FC, &h.X_FD, &h.X_LM, &h.X_CR}) *o = i++;
  h.X_U = false;

  auto& e = p.electrical;
  // Adds 0.1 to the running d each time, giving six different inexact values.
  for (auto* o : {&e.X_V, &e.X_AL, &e.X_AL1, &e.X_AL2, &e.X_AL3, &e.X_PFA}) *o = d += 0.1;
  e.X_NP = 3;
  e.X_PFS = 2;
  e.X_U = true;
  e.X_SCM = true;
  e.X_B = 7;
  // The classification sits inside the electrical record, so it is compared only for an electrical
  // connector.
  e.X_CL = FilledClassification();

  // Cable tray and conduit differ in every field, so a record read into the other one fails.
  p.cableTray.X_A = 0.03;
  p.cableTray.X_PT = 2;
  p.cableTray.X_U = true;
  p.conduit.X_A = 0.004;
  p.conduit.X_PT = 1;
  p.conduit.X_U = false;
}

// A connector with every streamed member set (domain `domain`), the radius
// given, NL and NP set, a name and one property set.
inline void FillConnector(TypesDll::MEP::ConnectorElement& c, TypesDll::MEP::Domain domain) {
  c.guid = GuidStartingWith(0x30);
  c.stamp.value = 1700000000;
  c.origin = {1.25, -2.5, 1e-9};
  c.xAxisPoint = {0.1, 0.2, 0.3};
  // The x of yAxisPoint is negative zero, which the bit comparison in SamePoint distinguishes from
  // +0.
  c.yAxisPoint = {-0.0, 5.0, 7.5};
  c.width = 0.2;
  c.height = 0.1;
  // CheckSameConnector compares radiusSet as well as radius.
  c.setRadius(0.05);
  c.domain = domain;
  c.profileType = TypesDll::MEP::ProfileType(1);
  c.systemType = TypesDll::MEP::SystemTypes::Type(6);
  c.direction = TypesDll::MEP::Direction(2);
  // The second property name holds a non-ASCII character, so the wide text goes through the
  // record.
  c.propertySets.Add(MakeSet(L"1ABCDEFGHIJKLMNOPQRSTU", L"Pset_Flow", 0,
                             {Prop(L"Rate", L"12.5"), Prop(L"Na\u00efve", L"yes")}));
  c.number = 4;
  c.NL = 0;
  c.NP = 12;
  c.CH = 2.75;
  c.name = L"Supply \u00e9\u4e2d";
  // The connector binds to the ConnectorElementParams reference, so all five trade records are
  // filled whatever `domain` is. CheckSameConnector compares only the record of that domain.
  FillTradeRecords(c);
}

// An opener whose numbers are exact in their six-digit text forms.
inline void FillOpener(TypesDll::Openers::OpenerElement& o) {
  o.guid = GuidStartingWith(0x70);
  o.stamp.value = -5;
  // The fractions 0.125, 0.375, 0.25 and 0.5 are sums of halves, quarters and eighths, exact in
  // binary and within six digits, so the text round trip gives the same bits.
  o.initialize({1.5, 2.0, -3.25}, {100.125, -0.5, 0.0}, 2.375, false,
               TypesDll::Openers::OpenerElement::Type(12), 90.5, 3, true);
}

inline void FillLightingConnector(TypesDll::LightingPlan::ConnectorElement& c) {
  c.guid = GuidStartingWith(0x90);
  c.stamp.value = 1234567;
  c.number = 3;
}

// The stream text of an element list holding elements of several classes,
// in this key order: a piping connector, two openers (identifiers starting
// 0x70 and 0x71), two lighting-plan connectors (numbers 3 and 4) and an
// electrical connector.
inline std::string MixedListText() {
  using namespace TypesDll;
  // The first bytes 0x10, 0x70, 0x71, 0x90, 0x91 and 0xF0 rise in the order the comment above
  // lists, while the elements are added in a different order.
  TMLElementList list;
  for (const auto& [first, domain] :
       {std::pair(0x10, MEP::DomainPiping), std::pair(0xF0, MEP::DomainElectrical)}) {
    auto connector = std::make_shared<MEP::ConnectorElement>(VELGUID());
    FillConnector(*connector, domain);
    // Set after FillConnector, which stores identifier 0x30; setting it earlier would be
    // overwritten.
    connector->guid = GuidStartingWith(static_cast<unsigned char>(first));
    list.add(connector);
  }
  for (int i = 0; i < 2; ++i) {
    auto opener = std::make_shared<Openers::OpenerElement>();
    FillOpener(*opener);
    opener->guid = GuidStartingWith(static_cast<unsigned char>(0x70 + i));
    list.add(opener);
    auto lighting = std::make_shared<LightingPlan::ConnectorElement>();
    FillLightingConnector(*lighting);
    lighting->guid = GuidStartingWith(static_cast<unsigned char>(0x90 + i));
    // Replaces the 3 that FillLightingConnector stores, giving the numbers 3 and 4.
    lighting->number = 3 + i;
    list.add(lighting);
  }
  // Only the stream text leaves; the list and its elements are destroyed on return.
  return list.toStream().GetText();
}

// Compares all 64 bits, so -0.0 differs from +0.0, and a NaN equals itself when the payloads
// match, unlike ==.
inline bool SameBits(double a, double b) { return Bits(a) == Bits(b); }

inline bool SamePoint(const TypesDll::Point_base& a, const TypesDll::Point_base& b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

// Checks every member that the parameter records carry: the texts, the
// kind, the value slot of that kind and the flags.
inline void CheckSame(const TypesDll::Parameters::Entity& a,
                      const TypesDll::Parameters::Entity& b) {
  BOOST_TEST(a.name == b.name);
  BOOST_TEST(a.description == b.description);
  BOOST_TEST(a.group == b.group);
  BOOST_TEST(a.valueType == b.valueType);
  BOOST_TEST(a.parameterType == b.parameterType);
  // Only the value slot named by a's kind is compared; the other two may differ, and a kind
  // outside 0 to 2 compares none.
  if (a.valueType == 0) BOOST_TEST(a.intValue == b.intValue);
  if (a.valueType == 1) BOOST_TEST(SameBits(a.doubleValue, b.doubleValue));
  if (a.valueType == 2) BOOST_TEST(a.stringValue == b.stringValue);
  BOOST_TEST(a.readOnly == b.readOnly);
  BOOST_TEST(a.visible == b.visible);
  BOOST_TEST(a.flagAV == b.flagAV);
}

inline void CheckSame(const TypesDll::Parameters::MacroParameter& a,
                      const TypesDll::Parameters::MacroParameter& b) {
  // Checks the Entity part first, then the macro members.
  CheckSame(static_cast<const TypesDll::Parameters::Entity&>(a),
            static_cast<const TypesDll::Parameters::Entity&>(b));
  BOOST_TEST(a.macroType == b.macroType);
  BOOST_TEST(a.macroFlags == b.macroFlags);
  BOOST_TEST(SameBits(a.minimum, b.minimum));
  BOOST_TEST(SameBits(a.maximum, b.maximum));
  BOOST_TEST(a.macroName == b.macroName);
}

inline void CheckSame(const TypesDll::MEP::ParamElemElectricalLoadClassification& a,
                      const TypesDll::MEP::ParamElemElectricalLoadClassification& b) {
  BOOST_TEST(a.name == b.name);
  CheckSame(a.parameter, b.parameter);
  BOOST_TEST(a.XC_I == b.XC_I);
  BOOST_TEST(a.XC_E == b.XC_E);
  BOOST_TEST(a.T == b.T);
  BOOST_TEST(a.XC_T == b.XC_T);
}

inline void CheckSame(const TypesDll::MEP::ElectricalLoadClassification& a,
                      const TypesDll::MEP::ElectricalLoadClassification& b) {
  BOOST_TEST(a.XC_AEL == b.XC_AEL);
  BOOST_TEST(a.XC_LSDFL == b.XC_LSDFL);
  BOOST_TEST(a.XC_N == b.XC_N);
  BOOST_TEST(a.XC_PCCL == b.XC_PCCL);
  BOOST_TEST(a.XC_PCL == b.XC_PCL);
  BOOST_TEST(a.XC_PECL == b.XC_PECL);
  BOOST_TEST(a.XC_PEL == b.XC_PEL);
  CheckSame(a.XC_ASLPE, b.XC_ASLPE);
  BOOST_TEST(a.XC_DF.name == b.XC_DF.name);
  // REQUIRE ends the test case on a size mismatch, so the loop below never indexes past the
  // shorter vector.
  BOOST_TEST_REQUIRE(a.XC_DF.values.size() == b.XC_DF.values.size());
  for (std::size_t i = 0; i < a.XC_DF.values.size(); ++i) {
    BOOST_TEST(SameBits(a.XC_DF.values[i].XC_F, b.XC_DF.values[i].XC_F));
    BOOST_TEST(SameBits(a.XC_DF.values[i].XC_MA, b.XC_DF.values[i].XC_MA));
    BOOST_TEST(SameBits(a.XC_DF.values[i].XC_MI, b.XC_DF.values[i].XC_MI));
  }
  BOOST_TEST(SameBits(a.XC_DF.XC_AL, b.XC_DF.XC_AL));
  BOOST_TEST(a.XC_DF.XC_R == b.XC_DF.XC_R);
  BOOST_TEST(a.XC_DF.XC_IAL == b.XC_DF.XC_IAL);
  CheckSame(a.XC_DFP, b.XC_DFP);
  CheckSame(a.XC_ECP, b.XC_ECP);
  CheckSame(a.XC_ELP, b.XC_ELP);
  BOOST_TEST(a.XC_SLC == b.XC_SLC);
  CheckSame(a.XC_TCP, b.XC_TCP);
  CheckSame(a.XC_TLP, b.XC_TLP);
  BOOST_TEST(a.XC_M == b.XC_M);
  BOOST_TEST(a.XC_A == b.XC_A);
}

// The optionals compare by value: the fixtures hold neither not-a-number
// nor zeros of both signs.
inline void CheckSame(const TypesDll::MEP::ConnectorElementPipingParams& a,
                      const TypesDll::MEP::ConnectorElementPipingParams& b) {
  // The extra parentheses make BOOST_TEST check a single bool, because it cannot decompose an &&
  // chain. A failure then marks the whole group without naming the member.
  BOOST_TEST((a.X_D == b.X_D && a.X_ID == b.X_ID && a.X_L == b.X_L && a.X_AD == b.X_AD &&
              a.X_FF == b.X_FF && a.X_PF == b.X_PF && a.X_PD == b.X_PD && a.X_DL == b.X_DL &&
              a.X_A == b.X_A && a.X_FU == b.X_FU && a.X_EL == b.X_EL));
  BOOST_TEST((a.X_FC == b.X_FC && a.X_FD == b.X_FD && a.X_FL == b.X_FL && a.X_J == b.X_J &&
              a.X_G == b.X_G && a.X_CR == b.X_CR));
  BOOST_TEST((a.X_U == b.X_U && a.X_AC == b.X_AC && a.FL == b.FL && a.X_SP == b.X_SP));
}

inline void CheckSame(const TypesDll::MEP::ConnectorElementHvacParams& a,
                      const TypesDll::MEP::ConnectorElementHvacParams& b) {
  BOOST_TEST((a.X_PF == b.X_PF && a.X_FF == b.X_FF && a.X_PD == b.X_PD && a.X_LC == b.X_LC &&
              a.X_A == b.X_A && a.X_CW == b.X_CW && a.CH == b.CH && a.X_D == b.X_D));
  BOOST_TEST((a.SC == b.SC && a.PT == b.PT && a.X_FC == b.X_FC && a.X_FD == b.X_FD &&
              a.X_LM == b.X_LM && a.X_CR == b.X_CR && a.X_U == b.X_U));
}

inline void CheckSame(const TypesDll::MEP::ConnectorElementElectricalParams& a,
                      const TypesDll::MEP::ConnectorElementElectricalParams& b) {
  BOOST_TEST((a.X_V == b.X_V && a.X_AL == b.X_AL && a.X_AL1 == b.X_AL1 && a.X_AL2 == b.X_AL2 &&
              a.X_AL3 == b.X_AL3 && a.X_PFA == b.X_PFA));
  BOOST_TEST((a.X_NP == b.X_NP && a.X_PFS == b.X_PFS && a.X_U == b.X_U && a.X_SCM == b.X_SCM &&
              a.X_B == b.X_B));
  CheckSame(a.X_CL, b.X_CL);
}

inline void CheckSame(const TypesDll::MEP::ConnectorElementCableTrayConduitParams& a,
                      const TypesDll::MEP::ConnectorElementCableTrayConduitParams& b) {
  BOOST_TEST((a.X_A == b.X_A && a.X_PT == b.X_PT && a.X_U == b.X_U));
}

// The members a connector record carries; of the trade records only the one
// of the connector's domain, the one its record holds.
inline void CheckSameConnector(const TypesDll::MEP::ConnectorElement& a,
                               const TypesDll::MEP::ConnectorElement& b) {
  using TypesDll::MEP::Domain;
  BOOST_TEST(a.domain == b.domain);
  // Parenthesised so that BOOST_TEST checks the bool alone and never needs to print the operands.
  BOOST_TEST((a.guid == b.guid));
  BOOST_TEST(a.stamp.value == b.stamp.value);
  BOOST_TEST(SamePoint(a.origin, b.origin));
  BOOST_TEST(SamePoint(a.xAxisPoint, b.xAxisPoint));
  BOOST_TEST(SamePoint(a.yAxisPoint, b.yAxisPoint));
  BOOST_TEST(SameBits(a.width, b.width));
  BOOST_TEST(SameBits(a.height, b.height));
  BOOST_TEST(a.radiusSet == b.radiusSet);
  BOOST_TEST(SameBits(a.radius, b.radius));
  BOOST_TEST(a.profileType == b.profileType);
  BOOST_TEST(a.systemType == b.systemType);
  BOOST_TEST(a.direction == b.direction);
  // Compared two ways: by logical equality and by the printed text, narrowed so that BOOST_TEST
  // can show it.
  BOOST_TEST(a.propertySets.IsLogicallyEqual(b.propertySets));
  BOOST_TEST(Narrow(a.propertySets.ToString()) == Narrow(b.propertySets.ToString()));
  BOOST_TEST(a.number == b.number);
  BOOST_TEST(a.NL == b.NL);
  BOOST_TEST(a.NP == b.NP);
  BOOST_TEST(SameBits(a.CH, b.CH));
  BOOST_TEST((a.name == b.name));
  // Only a's domain picks the record; a different domain in b has already failed the first check.
  // A domain outside the five compares no trade record.
  switch (a.domain) {
    case TypesDll::MEP::DomainElectrical:
      CheckSame(a.electrical, b.electrical);
      break;
    case TypesDll::MEP::DomainMechanical:
      CheckSame(a.hvac, b.hvac);
      break;
    case TypesDll::MEP::DomainPiping:
      CheckSame(a.piping, b.piping);
      break;
    case TypesDll::MEP::DomainCableTray:
      CheckSame(a.cableTray, b.cableTray);
      break;
    case TypesDll::MEP::DomainConduit:
      CheckSame(a.conduit, b.conduit);
      break;
    default:
      break;
  }
}

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_ELEMENTFIXTURES_H_
