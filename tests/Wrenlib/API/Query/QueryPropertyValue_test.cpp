/*
 * Checks PropertyValue, a value tagged with the kind of payload it holds: each constructor sets
 * the matching tag and field, a copy keeps the text in both values, and a move hands the text over
 * and leaves its source tagged None.
 */
#include <boost/test/unit_test.hpp>
#include <string>
#include <utility>

#include "Wrenlib/API/Query/PropertyValue.h"

using DBQuery::PropertyValue;
using DBQuery::ValueType;

BOOST_AUTO_TEST_SUITE(QueryPropertyValueTest)

BOOST_AUTO_TEST_CASE(ConstructorsTagThePayload) {
  BOOST_TEST((PropertyValue().type == ValueType::None));
  PropertyValue i(7);
  BOOST_TEST((i.type == ValueType::Int));
  BOOST_TEST(i.intValue == 7);
  PropertyValue d(2.5);
  BOOST_TEST((d.type == ValueType::Double));
  BOOST_TEST(d.doubleValue == 2.5);
  PropertyValue s(std::wstring(L"abc"));
  BOOST_TEST((s.type == ValueType::String));
  BOOST_TEST((s.stringValue == L"abc"));
}

BOOST_AUTO_TEST_CASE(MoveLeavesTheSourceEmptyAndCopyKeepsBoth) {
  // Long enough to live on the heap: a lost or double-freed buffer shows
  // under the sanitizers.
  const std::wstring text(100, L'x');
  PropertyValue source(text);
  PropertyValue copy(source);
  BOOST_TEST((copy.stringValue == text));
  BOOST_TEST((source.stringValue == text));

  PropertyValue moved(std::move(source));
  BOOST_TEST((moved.type == ValueType::String));
  BOOST_TEST((moved.stringValue == text));
  // After the move the source reports None rather than a second String holding the same text.
  BOOST_TEST((source.type == ValueType::None));

  PropertyValue target(5);
  target = std::move(moved);
  BOOST_TEST((target.stringValue == text));
  BOOST_TEST((moved.type == ValueType::None));

  // Assignment over a text, across types, and onto itself.
  target = PropertyValue(1.5);
  BOOST_TEST((target.type == ValueType::Double));
  target = copy;
  BOOST_TEST((target.stringValue == text));
  // self is target under another name, so the next two assignments are a self move and a self
  // copy; each must leave the text readable instead of releasing it before it is read.
  PropertyValue& self = target;
  target = std::move(self);
  BOOST_TEST((target.stringValue == text));
  target = self;
  BOOST_TEST((target.stringValue == text));
}

BOOST_AUTO_TEST_SUITE_END()
