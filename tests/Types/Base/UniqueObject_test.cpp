/*
 * Checks the identity types. TimeStamp is a four-byte count of seconds with a bracketed text form.
 * ElementID is an identifier plus an index, and its equality and order use the index alone.
 * UniqueObject holds an identifier and a stamp: init sets both, generateGUID renews the stamp and
 * replaces the identifier when forced or empty, and fillEmptyGUID fills only an empty identifier
 * and counts it. Swapping the platform's generator shows what happens when generation fails.
 */
#include "Types/Base/UniqueObject.h"

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <ctime>
#include <limits>
#include <string>

#include "Types/Base/ElementID.h"
#include "Types/Base/GuidConvert.h"
#include "Types/Base/TimeStamp.h"
#include "Types/Platform/internal/GuidGenerator.h"

namespace {

using TypesDll::ElementID;
using TypesDll::TimeStamp;
using TypesDll::UniqueObject;
using TypesDll::VELGUID;

// Example parses this compact text and Compact writes an identifier back in the same form, so
// matching text shows the identifier was kept.
const char kExampleCompact[] = "0p8X40LKHtPeYPghlCtUx$";

VELGUID Example() { return VELGUID::generate(kExampleCompact); }

std::string Compact(const VELGUID& guid) {
  return TypesDll::Convert::GUID::GUIDToString(guid, TypesDll::Convert::GUID::eGuidCompact);
}

// Whole seconds of the system clock, cut to 32 bits like TimeStamp's value.
int32_t Now32() { return static_cast<int32_t>(std::time(nullptr)); }

// A stamp is "now" when it lies within the seconds around the call.
bool IsNow(const TimeStamp& stamp, int32_t before) {
  // Both bounds are inclusive, since the stamp and both readings have one-second resolution and
  // can fall in the same second.
  return stamp.value >= before && stamp.value <= Now32();
}

// Reports failure without writing the 16 bytes; it is installed below as the platform's generator.
bool FailingGenerator(uint8_t (&)[16]) { return false; }

class Derived : public UniqueObject {
 public:
  std::string toString() const override { return "derived:" + UniqueObject::toString(); }
};

}  // namespace

BOOST_AUTO_TEST_SUITE(UniqueObjectTest)

BOOST_AUTO_TEST_CASE(TimeStampText) {
  const struct {
    int32_t value;
    const char* text;
  } rows[] = {
      {0, "{TypesDll::TimeStamp:0}"},
      {-5, "{TypesDll::TimeStamp:-5}"},
      {std::numeric_limits<int32_t>::max(), "{TypesDll::TimeStamp:2147483647}"},
      {std::numeric_limits<int32_t>::min(), "{TypesDll::TimeStamp:-2147483648}"},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("value " << row.value) {
      // Negative values and both int32 limits are written as plain decimal inside the braces.
      BOOST_TEST(TimeStamp(row.value).toString() == row.text);
    }
  }
  BOOST_TEST(TimeStamp().value == 0);
}

BOOST_AUTO_TEST_CASE(TimeStampUpdateTakesTheCurrentSeconds) {
  const int32_t before = Now32();
  TimeStamp stamp;
  stamp.update();
  BOOST_TEST(IsNow(stamp, before));
  BOOST_TEST(sizeof(TimeStamp) == 4u);
}

BOOST_AUTO_TEST_CASE(ElementIdComparesByIndexOnly) {
  const ElementID a{VELGUID::generate(), 7};
  const ElementID b{VELGUID::generate(), 7};
  // Different identifiers with the same index 7 compare equal, and neither is less than the other.
  BOOST_TEST((a == b));
  BOOST_TEST(!(a < b));
  BOOST_TEST(!(b < a));

  // The index compares signed; the identifiers do not take part.
  const ElementID negative{Example(), -1};
  const ElementID zero{VELGUID(), 0};
  // The index is signed, so -1 sorts before 0 even though the zero element has an empty
  // identifier.
  BOOST_TEST((negative < zero));
  BOOST_TEST(!(zero < negative));
  BOOST_TEST(!(negative == zero));
}

BOOST_AUTO_TEST_CASE(ElementIdEmptyAndClear) {
  BOOST_TEST(ElementID().empty());
  // Either a nonzero index or a non-empty identifier makes an ElementID non-empty.
  BOOST_TEST(!(ElementID{VELGUID(), 3}.empty()));
  BOOST_TEST(!(ElementID{Example(), 0}.empty()));

  ElementID id{Example(), 42};
  id.clear();
  BOOST_TEST(id.guid.empty());
  BOOST_TEST(id.index == 0);
  BOOST_TEST(id.empty());
}

BOOST_AUTO_TEST_CASE(UniqueObjectText) {
  UniqueObject empty;
  BOOST_TEST(empty.toString() == "{TypesDll::UniqueObject:, {TypesDll::TimeStamp:0}}");

  UniqueObject object;
  const unsigned int stamp = 7;
  // init reads the stamp through the pointer; a null pointer, below, takes the current time
  // instead.
  object.init(Example(), &stamp);
  BOOST_TEST(object.toString() == "{TypesDll::UniqueObject:" + std::string(kExampleCompact) +
                                      ", {TypesDll::TimeStamp:7}}");

  // toString is virtual: a derived class's text is found through the base.
  Derived derived;
  const UniqueObject& base = derived;
  BOOST_TEST(base.toString() == "derived:{TypesDll::UniqueObject:, {TypesDll::TimeStamp:0}}");
}

BOOST_AUTO_TEST_CASE(InitTakesTheGivenStampOrNow) {
  UniqueObject object;
  const unsigned int stamp = 1234567;
  object.init(Example(), &stamp);
  BOOST_TEST(Compact(object.getGUID()) == kExampleCompact);
  BOOST_TEST(object.stamp.value == 1234567);

  const int32_t before = Now32();
  object.init(VELGUID(), nullptr);
  BOOST_TEST(object.getGUID().empty());
  BOOST_TEST(IsNow(object.stamp, before));
}

BOOST_AUTO_TEST_CASE(GenerateGuidKeepsOrReplaces) {
  const int32_t before = Now32();
  UniqueObject object;
  object.guid = Example();
  object.stamp = 5;

  object.generateGUID(false);  // keeps the identifier, renews the stamp
  BOOST_TEST(Compact(object.guid) == kExampleCompact);
  BOOST_TEST(IsNow(object.stamp, before));

  object.stamp = 5;
  object.generateGUID(true);  // always a new identifier
  BOOST_TEST(Compact(object.guid) != kExampleCompact);
  BOOST_TEST(!object.guid.empty());
  BOOST_TEST(IsNow(object.stamp, before));

  UniqueObject empty;
  empty.generateGUID(false);  // an empty identifier is replaced
  BOOST_TEST(!empty.guid.empty());
}

BOOST_AUTO_TEST_CASE(FillEmptyGuidCountsWhatItFills) {
  int counter = 10;
  UniqueObject filled;
  filled.guid = Example();
  filled.stamp = 5;
  // An identifier already present is left as it is: false is returned, and neither the counter nor
  // the stamp changes.
  BOOST_TEST(!filled.fillEmptyGUID(&counter));
  BOOST_TEST(counter == 10);
  BOOST_TEST(Compact(filled.guid) == kExampleCompact);
  BOOST_TEST(filled.stamp.value == 5);

  const int32_t before = Now32();
  UniqueObject empty;
  // An empty identifier is filled, the stamp renewed and the counter raised from 10 to 11.
  BOOST_TEST(empty.fillEmptyGUID(&counter));
  BOOST_TEST(counter == 11);
  BOOST_TEST(!empty.guid.empty());
  BOOST_TEST(IsNow(empty.stamp, before));

  UniqueObject no_counter;
  // A null counter is allowed; the identifier is still filled.
  BOOST_TEST(no_counter.fillEmptyGUID(nullptr));
  BOOST_TEST(!no_counter.guid.empty());
}

BOOST_AUTO_TEST_CASE(FailingGeneratorLeavesTheIdentifierEmpty) {
  platform::SetGuidGeneratorForTesting(&FailingGenerator);
  UniqueObject object;
  object.guid = Example();
  object.generateGUID(true);
  const bool forced_empty = object.guid.empty();
  int counter = 0;
  UniqueObject empty;
  const bool filled = empty.fillEmptyGUID(&counter);
  // The normal generator is restored before any check, so later tests get it back whatever these
  // results are.
  platform::SetGuidGeneratorForTesting(nullptr);

  BOOST_TEST(forced_empty);
  BOOST_TEST(filled);  // the failure is not detected
  BOOST_TEST(counter == 1);
  // With generation failing, fillEmptyGUID still returns true and counts one, yet the identifier
  // stays empty.
  BOOST_TEST(empty.guid.empty());
}

BOOST_AUTO_TEST_SUITE_END()
