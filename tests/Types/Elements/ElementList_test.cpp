#include "Types/Elements/ElementList.h"

#include <boost/test/unit_test.hpp>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "Wrenlib/Stream/Stream.h"

namespace {

using TypesDll::ITMLElement;
using TypesDll::TMLElementList;
using TypesDll::Transf_base;
using TypesDll::VELGUID;

// An element with an identifier of our choosing that counts its transforms.
class Element : public ITMLElement {
 public:
  explicit Element(const VELGUID& id) : id_(id) {}
  void transform(const Transf_base& t) override {
    if (throw_on_transform) throw std::runtime_error("transform");
    ++transforms;
    last_translation = t.m[3];
  }
  const VELGUID& getGUID() const override { return id_; }
  void regenrateGUID() override { id_ = VELGUID::generate(); }
  Wrenlib::TML::Stream toStream() const override { return Wrenlib::TML::Stream(); }
  bool fromStream(const Wrenlib::TML::Stream&) override { return false; }

  int transforms = 0;
  double last_translation = 0.0;
  bool throw_on_transform = false;

 private:
  VELGUID id_;
};

// The identifier whose first byte is `first` and whose other bytes are 0,
// so identifiers order by `first`.
VELGUID Id(unsigned char first) {
  VELGUID id;
  id.data[0] = first;
  id.data[15] = 1;  // never the empty identifier
  return id;
}

std::shared_ptr<Element> Make(unsigned char first) { return std::make_shared<Element>(Id(first)); }

// The elements in walk order.
std::vector<const ITMLElement*> Walk(const TMLElementList& list) {
  std::vector<const ITMLElement*> seen;
  list.for_each([&](const std::shared_ptr<ITMLElement>& e) { seen.push_back(e.get()); });
  return seen;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(ElementListTest)

BOOST_AUTO_TEST_CASE(AddReplacesUnderTheSameIdentifier) {
  TMLElementList list;
  auto first = Make(7);
  auto second = Make(7);
  BOOST_TEST(list.add(first));
  BOOST_TEST(first.use_count() == 2);
  BOOST_TEST(list.add(second));
  BOOST_TEST(first.use_count() == 1);  // released by the list
  BOOST_TEST(Walk(list) == std::vector<const ITMLElement*>{second.get()});

  BOOST_TEST(list.add(second));  // the same object again: one entry
  BOOST_TEST(Walk(list).size() == 1u);
  BOOST_TEST(second.use_count() == 2);
}

BOOST_AUTO_TEST_CASE(EmptyPointerIsRefused) {
  TMLElementList list;
  BOOST_TEST(!list.add(nullptr));
  BOOST_TEST(Walk(list).empty());
}

BOOST_AUTO_TEST_CASE(EraseAndGet) {
  TMLElementList list;
  auto element = Make(3);
  list.add(element);
  const TMLElementList& view = list;

  auto sentinel = Make(9);
  std::shared_ptr<ITMLElement> out = sentinel;
  BOOST_TEST(!view.get(Id(4), out));
  BOOST_TEST(out == sentinel);  // untouched, not reset
  BOOST_TEST(!list.erase(Id(4)));
  BOOST_TEST(Walk(list).size() == 1u);

  BOOST_TEST(view.get(Id(3), out));
  BOOST_TEST(out == element);
  BOOST_TEST(list.erase(Id(3)));
  BOOST_TEST(!view.get(Id(3), out));
  BOOST_TEST(element.use_count() == 2);  // `element` and `out`
}

BOOST_AUTO_TEST_CASE(WalksInByteOrder) {
  TMLElementList list;
  auto high = Make(0xF0);  // above 0x7F: bytes compare unsigned
  auto low = Make(0x01);
  auto middle = Make(0x42);
  list.add(high);
  list.add(low);
  list.add(middle);
  BOOST_TEST(Walk(list) == (std::vector<const ITMLElement*>{low.get(), middle.get(), high.get()}));

  // Each call gets a pointer of its own: the element outlives its removal
  // inside the call.
  list.for_each([&](const std::shared_ptr<ITMLElement>& e) { BOOST_TEST(e.use_count() >= 3); });
}

BOOST_AUTO_TEST_CASE(EmptyFunction) {
  TMLElementList list;
  const std::function<void(const std::shared_ptr<ITMLElement>&)> none;
  BOOST_CHECK_NO_THROW(list.for_each(none));
  list.add(Make(1));
  BOOST_CHECK_THROW(list.for_each(none), std::bad_function_call);
}

BOOST_AUTO_TEST_CASE(TransformVisitsEachInOrderAndStopsAtAThrow) {
  TMLElementList list;
  auto a = Make(1), b = Make(2), c = Make(3);
  list.add(c);
  list.add(a);
  list.add(b);
  Transf_base t;
  t.m[3] = 5.0;
  list.transform(t);
  for (const auto& e : {a, b, c}) {
    BOOST_TEST(e->transforms == 1);
    BOOST_TEST(e->last_translation == 5.0);
  }
  b->throw_on_transform = true;
  BOOST_CHECK_THROW(list.transform(t), std::runtime_error);
  BOOST_TEST(a->transforms == 2);  // visited before the throw
  BOOST_TEST(c->transforms == 1);  // never reached
}

BOOST_AUTO_TEST_CASE(AppendSharesAndReplaces) {
  TMLElementList list, other;
  auto mine = Make(1), replaced = Make(2);
  auto shared = Make(2), extra = Make(3);
  list.add(mine);
  list.add(replaced);
  other.add(shared);
  other.add(extra);
  list.append(other);
  BOOST_TEST(Walk(list) ==
             (std::vector<const ITMLElement*>{mine.get(), shared.get(), extra.get()}));
  BOOST_TEST(replaced.use_count() == 1);
  BOOST_TEST(shared.use_count() == 3);  // both lists and the test
  BOOST_TEST(Walk(other).size() == 2u);

  const auto before = Walk(list);
  list.append(list);
  BOOST_TEST(Walk(list) == before);
}

BOOST_AUTO_TEST_CASE(StoredUnderTheIdentifierItHadWhenAdded) {
  TMLElementList list;
  auto element = Make(5);
  list.add(element);
  element->regenrateGUID();
  const TMLElementList& view = list;
  std::shared_ptr<ITMLElement> out;
  BOOST_TEST(view.get(Id(5), out));
  BOOST_TEST(!view.get(element->getGUID(), out));
  // Removing and adding again files it under its new identifier.
  list.erase(Id(5));
  list.add(element);
  BOOST_TEST(view.get(element->getGUID(), out));
}

BOOST_AUTO_TEST_SUITE_END()
