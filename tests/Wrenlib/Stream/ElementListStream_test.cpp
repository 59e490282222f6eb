/*
 * Checks how an element list and an element identifier are written to and read from the keyword
 * stream. A list is one "EL" record that wraps one "E" record per element, each holding that
 * element's own record, in key order. Reading picks each element's class from its text and fills a
 * fresh element of that class. The List subclass exposes the protected loaded flag and element
 * map, so the tests can see whether a list record was found and what was read.
 */
#include <boost/test/unit_test.hpp>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "Types/Base/ElementID.h"
#include "Types/Elements/ElementList.h"
#include "Types/Elements/LightingPlan.h"
#include "Types/Elements/Openers.h"
#include "Types/MEP/ConnectorElement.h"
#include "Wrenlib/Stream/Stream.h"
#include "support/ElementFixtures.h"

namespace {

using tessaron_test::GuidStartingWith;
using TypesDll::ElementID;
using TypesDll::ITMLElement;
using TypesDll::TMLElementList;
using TypesDll::VELGUID;
using TypesDll::MEP::ConnectorElement;
using Wrenlib::TML::Stream;

// A list whose loaded flag and elements the test can see.
class List : public TMLElementList {
 public:
  using TMLElementList::get;
  // The flag is set when a list record, under the new or the older name, was found. A stream
  // without one reads with it false.
  bool isLoaded() const { return loaded; }
  const Elements& entries() const { return elements; }
};

// Builds one record as the stream writes it: the key, the byte length of the value, then the value
// unescaped.
std::string Record(const std::string& key, const std::string& value) {
  return "{" + key + ":" + std::to_string(value.size()) + "}" + value;
}

// Makes a connector of class T under the given identifier and sets only its domain.
template <class T>
std::shared_ptr<T> Connector(const VELGUID& id, TypesDll::MEP::Domain domain) {
  auto c = std::make_shared<T>(id);
  c->domain = domain;
  return c;
}

// One element of every class, each with every streamed member set.
std::vector<std::shared_ptr<ITMLElement>> OneOfEveryClass() {
  using namespace TypesDll::MEP;
  std::vector<std::shared_ptr<ITMLElement>> all;
  // Domains 0 to 5 each get a plain ConnectorElement. The first identifier byte counts up from
  // 0x10, so no two keys collide.
  const int domains[] = {0, 1, 2, 3, 4, 5};
  unsigned char first = 0x10;
  for (int domain : domains) {
    auto c = std::make_shared<ConnectorElement>(VELGUID());
    tessaron_test::FillConnector(*c, Domain(domain));
    c->guid = GuidStartingWith(first++);
    all.push_back(c);
  }
  // A lighting plan connector and an opener add the two element classes outside the MEP
  // connectors.
  auto lighting = std::make_shared<TypesDll::LightingPlan::ConnectorElement>();
  tessaron_test::FillLightingConnector(*lighting);
  all.push_back(lighting);
  auto opener = std::make_shared<TypesDll::Openers::OpenerElement>();
  tessaron_test::FillOpener(*opener);
  all.push_back(opener);
  return all;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(ElementListStreamTest)

BOOST_AUTO_TEST_CASE(ElementIdRecord) {
  ElementID id;
  id.index = 7;
  // An empty guid is left out, so only the index record is written.
  BOOST_TEST(id.toStream().GetText() == "{i:1}7");
  id.guid = GuidStartingWith(3);
  const std::string text = id.toStream().GetText();
  // The compact guid text is 22 characters, so its record length is 22.
  BOOST_TEST(text == "{I:22}" + id.guid.ToCompactString() + "{i:1}7");

  ElementID read;
  BOOST_TEST(read.fromStream(Stream(text)));
  BOOST_TEST((read.guid == id.guid));
  BOOST_TEST(read.index == 7);
  BOOST_TEST(read.toStream().GetText() == text);

  // Reading again without "I" empties the guid set by the earlier read.
  BOOST_TEST(read.fromStream(Stream("{i:1}7")));
  BOOST_TEST(read.guid.empty());
  // A guid text that does not parse leaves the guid empty, and the index "x" reads as 0.
  BOOST_TEST(read.fromStream(Stream("{I:4}nope{i:1}x")));
  BOOST_TEST(read.guid.empty());
  BOOST_TEST(read.index == 0);
}

BOOST_AUTO_TEST_CASE(EmptyList) {
  // Even an empty list writes its list record.
  BOOST_TEST(List().toStream().GetText() == "{EL:0}");
  const struct {
    const char* name;
    std::string text;
    bool loaded;
  } rows[] = {
      {"empty list record", "{EL:0}", true},
      {"empty text", "", true},
      {"no list record", "{E:0}{xyz:1}a", false},
      {"older name", "{cel:0}", true},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      List list;
      // Each row starts with one element. This shows that reading always drops the earlier
      // entries, even when no list record is found and loaded stays false.
      list.add(Connector<ConnectorElement>(GuidStartingWith(1), TypesDll::MEP::DomainPiping));
      BOOST_TEST(list.fromStream(Stream(row.text)));
      BOOST_TEST(list.entries().empty());
      BOOST_TEST(list.isLoaded() == row.loaded);
    }
  }
}

BOOST_AUTO_TEST_CASE(EveryClassRoundTrip) {
  List written;
  for (const auto& element : OneOfEveryClass()) written.add(element);
  const std::string text = written.toStream().GetText();

  // "EL" holds exactly the "E" records, one per element in key order.
  std::string entries;
  for (const auto& entry : written.entries()) {
    entries += Record("E", entry.second->toStream().GetText());
  }
  BOOST_TEST(text == Record("EL", entries));

  List read;
  BOOST_TEST(read.fromStream(Stream(text)));
  BOOST_TEST(read.isLoaded());
  BOOST_TEST_REQUIRE(read.entries().size() == written.entries().size());
  // Entries are kept in key order, so walking both maps together pairs each written element with
  // the one read under the same key.
  auto a = written.entries().begin();
  for (auto b = read.entries().begin(); b != read.entries().end(); ++a, ++b) {
    const ITMLElement& before = *a->second;
    const ITMLElement& after = *b->second;
    BOOST_TEST_CONTEXT(typeid(before).name()) {
      BOOST_TEST((a->first == b->first));
      BOOST_TEST((after.getGUID() == before.getGUID()));
      BOOST_TEST(after.toStream().GetText() == before.toStream().GetText());
      // Connectors are compared member by member; the other classes by their exact class and their
      // rewritten text.
      if (const auto* c = dynamic_cast<const ConnectorElement*>(&before)) {
        tessaron_test::CheckSameConnector(*c, dynamic_cast<const ConnectorElement&>(after));
      } else {
        BOOST_TEST((std::type_index(typeid(after)) == std::type_index(typeid(before))));
      }
    }
  }
  // Writing the read list gives back the same text.
  BOOST_TEST(read.toStream().GetText() == text);
}

// Names and other text values that hold the records the class choice looks
// for: every element comes back in its own class with all its data.
BOOST_AUTO_TEST_CASE(TextValuesNeverChooseTheClass) {
  using namespace TypesDll::MEP;
  // Domains 4, -1 and 10 name no trade class, so those connectors read back as a plain
  // ConnectorElement.
  const struct {
    int domain;
    std::type_index type;
  } connectors[] = {
      {0, typeid(ElectricalConnector)}, {1, typeid(DuctConnector)},
      {2, typeid(PipeConnector)},       {3, typeid(CableTrayConnector)},
      {5, typeid(ConduitConnector)},    {4, typeid(ConnectorElement)},
      {-1, typeid(ConnectorElement)},   {10, typeid(ConnectorElement)},
  };
  // Each marker looks like the records the class choice reads. It is put into the name, the
  // property set texts and the classification name of every connector.
  const char* const markers[] = {
      "{RAS:{RAE:", "{RAS:1}0{RAE:1}0", "{RAE:",  "{T:1}",  "{T:1}0", "{T:1}1",  "{T:1}2",
      "{T:1}3",     "{T:1}4",           "{T:1}5", "{T:1}9", "{T:1}x", "{T:2}10",
  };
  for (const char* marker : markers) {
    BOOST_TEST_CONTEXT("marker " << marker) {
      const std::string narrow = marker;
      // The markers are plain ASCII, so widening each byte gives the same text as a wide string.
      const std::wstring text(narrow.begin(), narrow.end());
      List written;
      std::map<VELGUID, std::type_index> expected;
      unsigned char first = 0x10;
      for (const auto& row : connectors) {
        auto c = std::make_shared<ConnectorElement>(VELGUID());
        tessaron_test::FillConnector(*c, Domain(row.domain));
        c->guid = GuidStartingWith(first++);
        c->name = text;
        c->propertySets.Add(tessaron_test::MakeSet(L"2ABCDEFGHIJKLMNOPQRSTU", text, 0,
                                                   {tessaron_test::Prop(text, text)}));
        c->electrical.X_CL.XC_N = narrow;
        written.add(c);
        expected.emplace(c->guid, row.type);
      }
      auto lighting = std::make_shared<TypesDll::LightingPlan::ConnectorElement>();
      tessaron_test::FillLightingConnector(*lighting);
      written.add(lighting);
      expected.emplace(lighting->guid, typeid(TypesDll::LightingPlan::ConnectorElement));
      auto opener = std::make_shared<TypesDll::Openers::OpenerElement>();
      tessaron_test::FillOpener(*opener);
      written.add(opener);
      expected.emplace(opener->guid, typeid(TypesDll::Openers::OpenerElement));

      List read;
      BOOST_TEST(read.fromStream(written.toStream()));
      BOOST_TEST_REQUIRE(read.entries().size() == written.entries().size());
      for (const auto& [id, element] : read.entries()) {
        const ITMLElement& after = *element;
        BOOST_TEST_CONTEXT("element " << id.ToCompactString()) {
          // at throws for an identifier that was never written, so an invented entry also fails
          // the test.
          BOOST_TEST((std::type_index(typeid(after)) == expected.at(id)));
          std::shared_ptr<ITMLElement> before;
          BOOST_TEST_REQUIRE(written.get(id, before));
          BOOST_TEST(after.toStream().GetText() == before->toStream().GetText());
          if (const auto* c = dynamic_cast<const ConnectorElement*>(&after)) {
            tessaron_test::CheckSameConnector(dynamic_cast<const ConnectorElement&>(*before), *c);
          }
        }
      }
    }
  }
}

BOOST_AUTO_TEST_CASE(KeyOrderIsByteOrder) {
  List list;
  VELGUID high = GuidStartingWith(0xF0);
  VELGUID low = GuidStartingWith(0x0F);
  list.add(Connector<ConnectorElement>(high, TypesDll::MEP::DomainAnalytical));
  list.add(Connector<ConnectorElement>(low, TypesDll::MEP::DomainAnalytical));
  const std::string text = list.toStream().GetText();
  // Keys compare as unsigned bytes: 0x0F sorts before 0xF0. If bytes were compared as signed char,
  // 0xF0 would come first.
  BOOST_TEST(text.find(low.ToCompactString()) < text.find(high.ToCompactString()));
}

BOOST_AUTO_TEST_CASE(ReadingRules) {
  const VELGUID id = GuidStartingWith(5);
  const std::string pipe =
      Connector<ConnectorElement>(id, TypesDll::MEP::DomainPiping)->toStream().GetText();
  auto later = Connector<ConnectorElement>(id, TypesDll::MEP::DomainPiping);
  later->number = 9;
  const std::string pipe9 = later->toStream().GetText();
  const std::string other =
      Connector<ConnectorElement>(GuidStartingWith(6), TypesDll::MEP::DomainConduit)
          ->toStream()
          .GetText();

  // The older names, the same identifier twice (the later wins), records
  // other than entries inside the list and a second list record (skipped).
  List list;
  // Had the second list record been read, its pipe without number 9 would replace the entry. The
  // number check below would then fail.
  BOOST_TEST(list.fromStream(Stream(
      "{x:1}y" +
      Record("cel", Record("ce", pipe) + "{I:1}z" + Record("E", other) + Record("ce", pipe9)) +
      Record("EL", Record("E", pipe)))));
  BOOST_TEST(list.isLoaded());
  BOOST_TEST_REQUIRE(list.entries().size() == 2u);
  std::shared_ptr<ITMLElement> found;
  BOOST_TEST_REQUIRE(list.get(id, found));
  BOOST_TEST(dynamic_cast<ConnectorElement&>(*found).number == 9);
  const ITMLElement* element = found.get();
  // The class comes from each element's domain: piping reads as PipeConnector and conduit as
  // ConduitConnector.
  BOOST_TEST((typeid(*element) == typeid(TypesDll::MEP::PipeConnector)));
  BOOST_TEST_REQUIRE(list.get(GuidStartingWith(6), found));
  element = found.get();
  BOOST_TEST((typeid(*element) == typeid(TypesDll::MEP::ConduitConnector)));

  // A list cut inside its last entry keeps the entries before the damage.
  const std::string whole = Record("EL", Record("E", other) + Record("E", pipe));
  // Cutting half of the last entry off leaves the list record incomplete. Reading still returns
  // true, sets loaded and keeps the first entry.
  BOOST_TEST(list.fromStream(Stream(whole.substr(0, whole.size() - pipe.size() / 2))));
  BOOST_TEST(list.isLoaded());
  BOOST_TEST(list.get(GuidStartingWith(6), found));
}

BOOST_AUTO_TEST_SUITE_END()
