/*
 * Tests QueryEngine::execute against QueryBuilder trees run on a store. A table of small queries
 * over the fixture's sample store pins down the exact ids, their order, and the lastErrorCode left
 * behind. Further tests cover parsing numbers from text, lazy property loading, exceptions from
 * hooks and providers, and the depth limit. A randomised test compares the engine on 1000 seeded
 * stores and queries with Reference, a literal evaluator, and tallies tree shapes and store
 * layouts to prove each one was reached.
 */
#include "Wrenlib/API/Query/QueryEngine.h"

#include <algorithm>
#include <boost/test/unit_test.hpp>
#include <cmath>
#include <cwchar>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "QueryFixture.h"
#include "Wrenlib/API/Query/QueryBuilder.h"

using DBQuery::ConditionType;
using DBQuery::Element;
using DBQuery::ElementStore;
using DBQuery::ExprNode;
using DBQuery::NodeType;
using DBQuery::PropertyValue;
using DBQuery::QueryBuilder;
using DBQuery::QueryEngine;
using DBQuery::QueryExpression;
using DBQuery::ValueType;
using query_test::Show;
using Ids = std::vector<int32_t>;

namespace {

// A query fills a fresh builder. Its ids are the exact expected output, order included, and its
// code is the lastErrorCode expected after execute.
struct Case {
  const char* name;
  std::function<void(QueryBuilder&)> query;
  Ids ids;
  int32_t code;
};

// In the sample store this keeps 20, 40 and 60.
bool IdIsMultipleOf20(const Element& e) { return e.id % 20 == 0; }

// Every row runs on a fresh sample store (QueryFixture.h).
const std::vector<Case>& Cases() {
  using B = QueryBuilder;
  // The table is built once on first use. A leaf that keeps nothing leaves the code of its
  // condition type: kind 10003, building 10004, level 10005, equals 10006, range 10007, contains
  // 10008. Hooks leave no code.
  static const std::vector<Case> cases = {
      {"no condition", [](B&) {}, {30, 10, 20, 40, 50, 60}, 0},
      // Field tests keep store order.
      {"kind", [](B& b) { b.whereKindIn({1}); }, {30, 20, 60}, 0},
      {"kinds",
       [](B& b) {
         // The order of the kinds list does not matter; the output follows store order, 30, 10,
         // 20, 50, 60.
         b.whereKindIn({2, 1});
       },
       {30, 10, 20, 50, 60},
       0},
      {"kind missing", [](B& b) { b.whereKindIn({9}); }, {}, 10003},
      {"no kinds", [](B& b) { b.whereKindIn({}); }, {}, 10003},
      {"building", [](B& b) { b.whereBuilding(2); }, {20, 40}, 0},
      {"building missing", [](B& b) { b.whereBuilding(7); }, {}, 10004},
      {"level", [](B& b) { b.whereLevel(20); }, {20, 40}, 0},
      {"level missing", [](B& b) { b.whereLevel(99); }, {}, 10005},
      {"kind and level", [](B& b) { b.whereLevel(11).whereKindIn({1}); }, {60}, 0},
      // Cost order: the kind runs first and ends the And, so the level that
      // would also keep nothing leaves no code.
      {"cheapest empty leaf wins", [](B& b) { b.whereLevel(99).whereKindIn({9}); }, {}, 10003},
      {"equal costs in order",
       [](B& b) { b.whereKindIn({1}).whereLevel(99).whereBuilding(7); },
       {},
       10005},
      {"equal costs in order 2",
       [](B& b) { b.whereKindIn({1}).whereLevel(11).whereBuilding(2); },
       {},
       10004},
      // Equality is strictly typed.
      {"equals int", [](B& b) { b.WherePropertyEquals(L"h", 10); }, {30}, 0},
      {"int is not double", [](B& b) { b.WherePropertyEquals(L"h", 10.0); }, {}, 10006},
      {"int 5 only", [](B& b) { b.WherePropertyEquals(L"tag", 5); }, {40}, 0},
      {"double 5 only", [](B& b) { b.WherePropertyEquals(L"tag", 5.0); }, {60}, 0},
      {"text 5 only", [](B& b) { b.WherePropertyEquals(L"name", std::wstring(L"5")); }, {60}, 0},
      {"text case",
       [](B& b) { b.WherePropertyEquals(L"name", std::wstring(L"wall a")); },
       {},
       10006},
      {"NaN equals nothing", [](B& b) { b.WherePropertyEquals(L"h", std::nan("")); }, {}, 10006},
      // Inclusive bounds; texts by their leading number.
      {"range", [](B& b) { b.WherePropertyInRange(L"h", 10, 20); }, {30, 10, 20}, 0},
      {"range point", [](B& b) { b.WherePropertyInRange(L"h", 15, 15); }, {20}, 0},
      {"range reversed", [](B& b) { b.WherePropertyInRange(L"h", 20, 10); }, {}, 10007},
      {"range NaN bound", [](B& b) { b.WherePropertyInRange(L"h", std::nan(""), 100); }, {}, 10007},
      // Contains: case-sensitive, empty text in every text property.
      {"contains empty", [](B& b) { b.WherePropertyContains(L"name", L""); }, {30, 10, 20, 60}, 0},
      {"contains", [](B& b) { b.WherePropertyContains(L"name", L"all"); }, {30}, 0},
      {"contains upper", [](B& b) { b.WherePropertyContains(L"name", L"ALL"); }, {20}, 0},
      {"contains longer", [](B& b) { b.WherePropertyContains(L"name", L"Wall A+"); }, {}, 10008},
      {"contains non-text", [](B& b) { b.WherePropertyContains(L"tag", L""); }, {}, 10008},
      // Hooks.
      {"hook", [](B& b) { b.WhereHook(3, IdIsMultipleOf20); }, {20, 40, 60}, 0},
      {"empty hook", [](B& b) { b.WhereHook(3, nullptr); }, {}, 0},
      {"hook none", [](B& b) { b.WhereHook(3, [](const Element&) { return false; }); }, {}, 0},
      // Or: ascending, unique; every child runs and leaves its code.
      {"or",
       [](B& b) { b.WhereGroupOr([](B& g) { g.whereKindIn({2}).whereLevel(20); }); },
       {10, 20, 40, 50},
       0},
      {"or with empty leaf",
       [](B& b) { b.WhereGroupOr([](B& g) { g.whereKindIn({9}).whereKindIn({3}); }); },
       {40},
       10003},
      {"or last empty leaf wins",
       [](B& b) {
         // Or runs its children in insertion order over all candidates, without sorting by cost.
         // Kind 9 sets 10003, level 99 then overwrites it with 10005, and kind 1 supplies 20, 30
         // and 60 in ascending order.
         b.WhereGroupOr([](B& g) { g.whereKindIn({9}).whereLevel(99).whereKindIn({1}); });
       },
       {20, 30, 60},
       10005},
      {"or child covered by an earlier one",
       [](B& b) { b.WhereGroupOr([](B& g) {
                    // Building 2 yields 20 and 40, already in the kind result; each id is kept
                    // once and the output is ascending.
                    g.whereKindIn({1, 3}).whereBuilding(2);
                  }); },
       {20, 30, 40, 60},
       0},
      {"or of properties",
       [](B& b) {
         b.WhereGroupOr([](B& g) {
           // Each child sees the whole store: tag 5 gives 40 and the door name gives 10, merged in
           // ascending order.
           g.WherePropertyEquals(L"tag", 5).WherePropertyContains(L"name", L"door");
         });
       },
       {10, 40},
       0},
      {"empty or", [](B& b) { b.WhereGroupOr([](B&) {}); }, {}, 0},
      // Not: the candidates without the child's result, ascending.
      {"not", [](B& b) { b.WhereNot([](B& g) { g.whereKindIn({1}); }); }, {10, 40, 50}, 0},
      {"not of nothing",
       [](B& b) { b.WhereNot([](B& g) { g.whereKindIn({9}); }); },
       {10, 20, 30, 40, 50, 60},
       10003},
      {"not of two",
       [](B& b) { b.WhereNot([](B& g) { g.whereLevel(99).whereKindIn({1}); }); },
       {10, 20, 30, 40, 50, 60},
       10005},
      {"empty not", [](B& b) { b.WhereNot([](B&) {}); }, {}, 0},
      {"not of range",
       [](B& b) { b.WhereNot([](B& g) { g.WherePropertyInRange(L"h", 10, 20); }); },
       {40, 50, 60},
       0},
      {"not of hook",
       [](B& b) { b.WhereNot([](B& g) { g.WhereHook(0, IdIsMultipleOf20); }); },
       {10, 30, 50},
       0},
      // Nesting: an Or under an And works on the And's survivors.
      {"nested",
       [](B& b) {
         // The Or is evaluated on the kind test's survivors rather than the whole store, so the
         // Not inside it can only add elements of kinds 1 and 2.
         b.whereKindIn({1, 2}).WhereGroupOr(
             [](B& g) { g.whereLevel(10).WhereNot([](B& n) { n.whereBuilding(1); }); });
       },
       {20, 30, 50},
       0},
      {"not leaves a code under a result",
       [](B& b) { b.whereKindIn({1}).WhereNot([](B& n) { n.WherePropertyEquals(L"h", 1); }); },
       {20, 30, 60},
       10006},
  };
  return cases;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(QueryEngineTest)

BOOST_AUTO_TEST_CASE(SmallStoreTable) {
  // One const engine serves every row, so execute must hold no state between calls.
  const QueryEngine engine;
  for (const Case& c : Cases()) {
    BOOST_TEST_CONTEXT(c.name) {
      ElementStore store;
      query_test::FillSampleStore(store);
      // Stale error state is planted first, to show that execute resets the code (to 0 when no
      // leaf comes up empty) and clears the message.
      store.lastErrorCode = -1;
      store.lastErrorMessage = "old";
      QueryBuilder builder;
      c.query(builder);
      // Build shares the builder's tree, and the builder outlives this call.
      const Ids result = engine.execute(builder.Build(), store);
      BOOST_TEST(Show(result) == Show(c.ids));
      BOOST_TEST(store.lastErrorCode == c.code);
      BOOST_TEST(store.lastErrorMessage.empty());
    }
  }
}

BOOST_AUTO_TEST_CASE(EmptyExpressionAndEmptyStore) {
  const QueryEngine engine;
  ElementStore store;
  query_test::FillSampleStore(store);
  // An expression with no root returns every id in store order.
  BOOST_TEST(Show(engine.execute(QueryExpression{}, store)) == "[30,10,20,40,50,60]");

  ElementStore empty;
  QueryBuilder kind;
  kind.whereKindIn({1});
  // On an empty store the kind leaf keeps nothing and sets 10003.
  BOOST_TEST(engine.execute(kind.Build(), empty).empty());
  BOOST_TEST(empty.lastErrorCode == 10003);
  QueryBuilder level_and_kind;  // the cheaper kind leaf is the one evaluated
  level_and_kind.whereLevel(1).whereKindIn({1});
  // The And stops at its first empty child, so the level leaf never runs and never sets 10005.
  BOOST_TEST(engine.execute(level_and_kind.Build(), empty).empty());
  BOOST_TEST(empty.lastErrorCode == 10003);
}

BOOST_AUTO_TEST_CASE(TextNumbersFollowTheLeadingNumber) {
  struct Row {
    const wchar_t* text;
    bool in_range;  // range 10 to 20
  };
  // Texts count by their leading number, as std::wcstod reads it: leading spaces and a plus sign
  // are accepted, "1.5e1" is 15, and trailing units are ignored. "9.99" and "20.0001" fall just
  // outside the inclusive bounds. Text with no leading number, empty text, NaN and the infinities
  // ("1e999" overflows) never match.
  const std::vector<Row> rows = {
      {L"10", true},  {L"  20 m", true},   {L"1.5e1", true},  {L"12.5kg", true},
      {L"+15", true}, {L"20.0001", false}, {L"9.99", false},  {L"m 15", false},
      {L"", false},   {L"nan", false},     {L"1e999", false}, {L"inf", false},
  };
  const QueryEngine engine;
  for (const Row& row : rows) {
    // The context label narrows the wide text one character at a time, which is enough for these
    // ASCII rows.
    BOOST_TEST_CONTEXT("text '" << std::string(row.text, row.text + std::wcslen(row.text)) << "'") {
      Element element = query_test::MakeElement(1, 1, 1, 1);
      // The value is written straight into the property map, so no provider is involved.
      element.properties.values[L"h"] = PropertyValue(std::wstring(row.text));
      ElementStore store;
      store.setElements({element});
      QueryBuilder builder;
      builder.WherePropertyInRange(L"h", 10, 20);
      BOOST_TEST(engine.execute(builder.Build(), store).size() == (row.in_range ? 1u : 0u));
    }
  }
}

BOOST_AUTO_TEST_CASE(PropertiesLoadOnlyForSurvivorsOfCheaperTests) {
  // Counts provider calls per element.
  std::vector<int> loads(4, 0);
  std::vector<Element> elements;
  for (int32_t i = 0; i < 4; ++i) {
    // Kind is i % 2, so elements 1 and 3 have kind 1.
    Element e = query_test::MakeElement(i, i % 2, 0, 0);
    // The provider sets n to i, which puts every element inside the range 0 to 10; only the kind
    // test can exclude one.
    e.properties.provider = [&loads, i](DBQuery::LazyProperties::Values& v) {
      ++loads[i];
      v[L"n"] = PropertyValue(i);
    };
    elements.push_back(std::move(e));
  }
  ElementStore store;
  store.setElements(std::move(elements));
  QueryBuilder builder;  // property first, but the kind is cheaper
  builder.WherePropertyInRange(L"n", 0, 10).whereKindIn({1});
  const QueryEngine engine;
  // The kind test (cost 1) runs before the range (cost 10) despite the insertion order, so only
  // elements 1 and 3 ever load their properties.
  BOOST_TEST(Show(engine.execute(builder.Build(), store)) == "[1,3]");
  BOOST_TEST(Show(engine.execute(builder.Build(), store)) == "[1,3]");
  // The second execute loads nothing more: each element's properties are fetched at most once and
  // then kept.
  BOOST_TEST((loads == std::vector<int>{0, 1, 0, 1}));
}

BOOST_AUTO_TEST_CASE(ErrorsOfHooksAndProvidersPassOut) {
  ElementStore store;
  query_test::FillSampleStore(store);
  const QueryEngine engine;
  QueryBuilder hook;
  // The hook's exception must leave execute with its own type.
  hook.WhereHook(1, [](const Element&) -> bool { throw std::logic_error("hook"); });
  BOOST_CHECK_THROW(engine.execute(hook.Build(), store), std::logic_error);

  std::vector<Element> elements = {query_test::MakeElement(1, 1, 1, 1)};
  int calls = 0;
  elements[0].properties.provider = [&calls](DBQuery::LazyProperties::Values& v) {
    // Only the first provider call throws; every later call succeeds.
    if (++calls == 1) throw std::runtime_error("provider");
    v[L"x"] = PropertyValue(1);
  };
  store.setElements(std::move(elements));
  QueryBuilder property;
  property.WherePropertyEquals(L"x", 1);
  BOOST_CHECK_THROW(engine.execute(property.Build(), store), std::runtime_error);
  // A failed load is not remembered as done. The next execute calls the provider again (calls is
  // 2) and finds x = 1.
  BOOST_TEST(Show(engine.execute(property.Build(), store)) == "[1]");  // retried
}

BOOST_AUTO_TEST_CASE(DeepTreesRaiseInsteadOfOverflowing) {
  ElementStore store;
  query_test::FillSampleStore(store);
  const QueryEngine engine;
  // Not(And(Not(And(...)))): depth counts every node, the root included.
  const auto chain = [](int depth) {
    // The innermost node is an empty And, which keeps every candidate it receives.
    ExprNode::Ptr node = ExprNode::create();
    node->type = NodeType::And;
    for (int d = 1; d < depth; ++d) {
      ExprNode::Ptr parent = ExprNode::create();
      // Odd steps add a Not and even steps an And, so the chain alternates.
      parent->type = d % 2 ? NodeType::Not : NodeType::And;
      parent->children.push_back(node);
      node = parent;
    }
    return QueryExpression{node};
  };
  // Exactly kMaxQueryDepth nodes is accepted and evaluated; six is the whole sample store.
  BOOST_TEST(engine.execute(chain(DBQuery::kMaxQueryDepth), store).size() == 6u);
  BOOST_CHECK_THROW(engine.execute(chain(DBQuery::kMaxQueryDepth + 1), store), std::runtime_error);
  // A chain far past the limit must also end in runtime_error rather than descending through every
  // level.
  BOOST_CHECK_THROW(engine.execute(chain(100000), store), std::runtime_error);

  // A node that is its own descendant is caught the same way.
  ExprNode::Ptr loop = ExprNode::create();
  loop->type = NodeType::Or;
  // The Or lists itself as its child, which makes its depth unbounded; the depth limit must catch
  // it.
  loop->children.push_back(loop);
  BOOST_CHECK_THROW(engine.execute(QueryExpression{loop}, store), std::runtime_error);
  // Drops the self-reference once the check is done.
  loop->children.clear();
}

// --- Randomised: the engine against a plain filter ---------------------------

namespace {

// A straightforward evaluator that follows the engine's rules literally,
// child by child, without the engine's one-pass shortcuts: gives the exact
// order and error code the engine must produce.
class Reference {
 public:
  // Keeps a reference to the store, so the store must outlive the evaluator.
  explicit Reference(const ElementStore& store) : store_(store) {}
  // Mirrors the engine's lastErrorCode. It starts at 0, and each leaf that comes up empty with a
  // nonzero code overwrites it, so the last one wins.
  int32_t code = 0;

  // Returns the candidates this node keeps. Candidates may repeat ids when the store does.
  Ids eval(const ExprNode& node, const Ids& candidates) {
    switch (node.type) {
      case NodeType::Leaf: {
        Ids out;
        // A leaf filters in candidate order, which is why And results keep store order.
        for (int32_t id : candidates) {
          if (Passes(node.condition, store_.elementById(id))) out.push_back(id);
        }
        // The table is indexed by the ConditionType value, so it depends on the enum's order, from
        // KindIn through Hook. Hook's 0 means an empty hook leaf never sets a code.
        const int32_t codes[] = {10003, 10004, 10005, 10006, 10007, 10008, 0};
        if (out.empty() && codes[static_cast<int>(node.condition.type)] != 0) {
          code = codes[static_cast<int>(node.condition.type)];
        }
        return out;
      }
      case NodeType::And: {
        std::vector<const ExprNode*> order;
        for (const auto& c : node.children) order.push_back(c.get());
        // The stable sort keeps equal costs in insertion order; for example, level then building,
        // both 2, run as written.
        std::stable_sort(order.begin(), order.end(),
                         [](const ExprNode* a, const ExprNode* b) { return a->cost < b->cost; });
        Ids result = candidates;
        for (const ExprNode* c : order) {
          result = eval(*c, result);
          // After the first empty child the rest never run, so they cannot set a code.
          if (result.empty()) break;
        }
        return result;
      }
      case NodeType::Or: {
        Ids result;
        // Every child runs on the same candidates, even after an empty one, so each can set the
        // code.
        for (const auto& c : node.children) {
          Ids out = eval(*c, candidates);
          result.insert(result.end(), out.begin(), out.end());
        }
        // Sorting and then removing adjacent repeats makes the Or result ascending with no
        // repeats.
        std::sort(result.begin(), result.end());
        result.erase(std::unique(result.begin(), result.end()), result.end());
        return result;
      }
      case NodeType::Not: {
        // Only the first child is used. std::set_difference needs both ranges sorted, and with
        // repeated ids each removed copy cancels one copy.
        Ids removed = eval(*node.children[0], candidates);
        Ids left = candidates;
        std::sort(left.begin(), left.end());
        std::sort(removed.begin(), removed.end());
        Ids result;
        std::set_difference(left.begin(), left.end(), removed.begin(), removed.end(),
                            std::back_inserter(result));
        return result;
      }
    }
    return candidates;
  }

  // Plain truth of a condition for one element.
  static bool Passes(const DBQuery::Condition& c, const Element& e) {
    switch (c.type) {
      case ConditionType::KindIn:
        return std::find(c.kinds.begin(), c.kinds.end(), e.kind) != c.kinds.end();
      case ConditionType::BuildingEquals:
        return e.buildingId == c.buildingId;
      case ConditionType::LevelEquals:
        return e.levelId == c.levelId;
      case ConditionType::PropertyEquals: {
        const PropertyValue* v = e.properties.find(c.propertyName);
        // A missing property, or a stored type unlike the query's, fails; int 10 never equals
        // double 10.0.
        if (!v || v->type != c.value.type) return false;
        if (v->type == ValueType::Int) return v->intValue == c.value.intValue;
        return v->type == ValueType::String && v->stringValue == c.value.stringValue;
      }
      case ConditionType::PropertyInRange: {
        const PropertyValue* v = e.properties.find(c.propertyName);
        if (!v) return false;
        double x = 0;
        // Int values are widened to double before comparing.
        if (v->type == ValueType::Int) {
          x = v->intValue;
        } else if (v->type == ValueType::String) {
          wchar_t* end = nullptr;
          // Text counts by its leading number; wcstod skips leading whitespace and stops at the
          // first character that does not fit.
          x = std::wcstod(v->stringValue.c_str(), &end);
          // If end did not move, no number was read, as with "m 15" or empty text.
          if (end == v->stringValue.c_str()) return false;
        } else {
          // Any other value type is never in range.
          return false;
        }
        // Both bounds are inclusive. Reversed bounds match nothing, and NaN on either side makes a
        // comparison false.
        return c.min <= x && x <= c.max;
      }
      case ConditionType::PropertyContains: {
        const PropertyValue* v = e.properties.find(c.propertyName);
        // An empty needle is found in any string, so it matches every text property and no other
        // type.
        return v && v->type == ValueType::String &&
               v->stringValue.find(c.value.stringValue) != std::wstring::npos;
      }
      case ConditionType::Hook:
        // A null hook matches nothing.
        return c.hook && c.hook(e);
    }
    return false;
  }

  // Plain truth of a whole tree for one element.
  static bool Holds(const ExprNode& node, const Element& e) {
    switch (node.type) {
      case NodeType::Leaf:
        return Passes(node.condition, e);
      case NodeType::And:
        // An And with no children holds for every element, since all_of over nothing is true.
        return std::all_of(node.children.begin(), node.children.end(),
                           [&](const ExprNode::Ptr& c) { return Holds(*c, e); });
      case NodeType::Or:
        // An Or with no children holds for no element.
        return std::any_of(node.children.begin(), node.children.end(),
                           [&](const ExprNode::Ptr& c) { return Holds(*c, e); });
      case NodeType::Not:
        // A Not uses only its first child.
        return !Holds(*node.children[0], e);
    }
    return false;
  }

 private:
  const ElementStore& store_;
};

class RandomQueries {
 public:
  // The seed fixes the whole sequence, so a failing seed can be replayed exactly.
  explicit RandomQueries(uint32_t seed) : rng_(seed) {}

  // Uniform over 0 to n-1; n must be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  std::vector<Element> store(int count, bool duplicates) {
    // Distinct ids in random order, and with `duplicates` some ids reused.
    std::vector<int32_t> ids(1000);
    const int32_t stride = pick(2) == 0 ? 1 : 7;  // dense and sparse id tables
    // Stride 1 gives ids from -300 to 699 and stride 7 from -300 to 6693, negatives included.
    // count must not exceed 1000, since ids[i] indexes this table.
    for (int32_t i = 0; i < 1000; ++i) ids[i] = i * stride - 300;
    std::shuffle(ids.begin(), ids.end(), rng_);
    std::vector<Element> elements;
    for (int i = 0; i < count; ++i) {
      // With duplicates, after the first element one in five reuses the id of a random earlier
      // element; otherwise each takes the next shuffled id.
      const int32_t id = duplicates && i > 0 && pick(5) == 0 ? elements[pick(i)].id : ids[i];
      Element e = query_test::MakeElement(id, pick(5), pick(3), pick(4));
      // Three in four get an integer n from 0 to 19. One in three is then replaced by text such as
      // "7 m", which tests the leading-number parse in ranges.
      if (pick(4) != 0) e.properties.values[L"n"] = PropertyValue(pick(20));
      if (pick(3) == 0)
        e.properties.values[L"n"] = PropertyValue(std::to_wstring(pick(20)) + L" m");
      // Half the elements get t, one of "axy" to "dxy".
      if (pick(2) == 0)
        e.properties.values[L"t"] = PropertyValue(std::wstring(1, L'a' + pick(4)) + L"xy");
      elements.push_back(std::move(e));
    }
    if (pick(2) == 0) {  // hosts often list elements by ascending id
      // The stable sort keeps repeated ids in creation order.
      std::stable_sort(elements.begin(), elements.end(),
                       [](const Element& a, const Element& b) { return a.id < b.id; });
    }
    return elements;
  }

  // Adds 1 to 3 conditions at the top, 0 to 3 in nested groups.
  void fill(QueryBuilder& b, int depth) {
    // The top level (depth 3) gets 1 to 3 entries and nested groups get 0 to 3, so empty groups
    // occur.
    const int children = depth == 3 ? 1 + pick(3) : pick(4);
    for (int i = 0; i < children; ++i) {
      // At depth 0 only leaves (0 to 7) are chosen, which ends the recursion. Deeper levels can
      // also pick Or (8) or Not (9 and 10), which makes Not twice as likely as Or.
      const int what = depth > 0 ? pick(11) : pick(8);
      switch (what) {
        case 0:
          b.whereKindIn(kinds());
          break;
        case 1:
          b.whereBuilding(pick(4));
          break;
        case 2:
          b.whereLevel(pick(5));
          break;
        case 3:
          b.WherePropertyEquals(L"n", pick(20));
          break;
        case 4:
          // The bounds are picked independently, so the range can be reversed and then sets 10007.
          b.WherePropertyInRange(L"n", pick(20), pick(20));
          break;
        case 5:
          // The letter runs from 'a' to 'e', and 'e' occurs in no t value, so this test can keep
          // nothing.
          b.WherePropertyContains(L"t", std::wstring(1, L'a' + pick(5)));
          break;
        case 6:
          b.WherePropertyEquals(L"t", std::wstring(L"bxy"));
          break;
        case 7: {
          const int32_t mod = 2 + pick(3);
          // A cost from 0 to 11 lets the hook sort before, between or after the fixed costs of 1,
          // 2 and 10.
          b.WhereHook(pick(12), [mod](const Element& e) { return e.id % mod == 0; });
          break;
        }
        case 8:
          b.WhereGroupOr([&](QueryBuilder& g) { fill(g, depth - 1); });
          break;
        default:
          b.WhereNot([&](QueryBuilder& g) { fill(g, depth - 1); });
          break;
      }
    }
  }

 private:
  std::vector<ElemTipusa> kinds() {
    std::vector<ElemTipusa> k;
    // Gives 0 to 2 kinds with repeats allowed, so the list can be empty.
    for (int i = pick(3); i > 0; --i) k.push_back(pick(6));
    // One in eight lists also get a kind far above the rest, 100000.
    if (pick(8) == 0) k.push_back(100000);  // kinds far apart
    return k;
  }
  std::mt19937 rng_;
};

// Hosts may build trees by hand: a Not straight over a condition is the same
// query as a Not over an And group holding only that condition.
void UnwrapSomeNots(const ExprNode::Ptr& node, RandomQueries& random) {
  // A builder's Not always holds one And. When that And has a single child, half the time it is
  // spliced out so the Not sits directly over that child.
  if (node->type == NodeType::Not && node->children[0]->children.size() == 1 &&
      random.pick(2) == 0) {
    node->children[0] = node->children[0]->children[0];
  }
  // Recursion also walks into a child just spliced in.
  for (const ExprNode::Ptr& child : node->children) UnwrapSomeNots(child, random);
}

bool IsFieldTest(const ExprNode& node) {
  return node.type == NodeType::Leaf && (node.condition.type == ConditionType::KindIn ||
                                         node.condition.type == ConditionType::BuildingEquals ||
                                         node.condition.type == ConditionType::LevelEquals);
}

// This is true for a group with no children.
bool AllFieldTests(const ExprNode& group) {
  return std::all_of(group.children.begin(), group.children.end(),
                     [](const ExprNode::Ptr& c) { return IsFieldTest(*c); });
}

// Counts the shapes of `node` that the engine answers in one pass, so the
// randomised test can show it reached each of them.
void TallyShapes(const ExprNode& node, std::map<std::string, int>& seen) {
  // Only non-empty Or groups made entirely of field tests are counted.
  if (node.type == NodeType::Or && !node.children.empty() && AllFieldTests(node)) {
    const bool kinds_only = std::all_of(
        node.children.begin(), node.children.end(),
        [](const ExprNode::Ptr& c) { return c->condition.type == ConditionType::KindIn; });
    ++seen[kinds_only ? "or of kind tests" : "or of field tests"];
  }
  if (node.type == NodeType::Not) {
    const ExprNode& child = *node.children[0];
    // This shape arises only from UnwrapSomeNots.
    if (IsFieldTest(child)) ++seen["not over a field test"];
    if (child.type == NodeType::And && AllFieldTests(child)) {
      const std::size_t n = child.children.size();
      // n == 0 comes from a WhereNot whose fill added nothing.
      ++seen[n == 0   ? "not over an empty group"
             : n == 1 ? "not over one field test"
                      : "not over several field tests"];
    }
  }
  for (const ExprNode::Ptr& child : node.children) TallyShapes(*child, seen);
}

}  // namespace

BOOST_AUTO_TEST_CASE(RandomQueriesMatchAPlainFilter) {
  const QueryEngine engine;
  std::map<std::string, int> seen;
  for (uint32_t seed = 1; seed <= 1000; ++seed) {
    BOOST_TEST_CONTEXT("seed " << seed) {
      RandomQueries random(seed);
      // Every fourth seed allows repeated ids.
      const bool duplicates = seed % 4 == 0;
      ElementStore store;
      // The store gets 0 to 59 elements; zero gives an empty store.
      store.setElements(random.store(random.pick(60), duplicates));
      QueryBuilder builder;
      random.fill(builder, 3);
      UnwrapSomeNots(builder.node, random);
      const QueryExpression query = builder.Build();
      TallyShapes(*query.root, seen);
      // These tallies feed the coverage check at the end.
      ++seen[store.idsAreUnique() ? "unique ids" : "repeated ids"];
      ++seen[store.idsAreAscending() ? "ascending ids" : "unordered ids"];
      ++seen[store.ids().empty() ? "empty store" : "filled store"];
      if (!store.ids().empty()) {
        // Guarded because minmax_element over an empty range returns end iterators that must not
        // be read.
        const auto [low, high] = std::minmax_element(store.ids().begin(), store.ids().end());
        // Stride 1 always keeps the spread under 1000; stride 7 usually goes past it.
        ++seen[*high - *low < 1000 ? "close ids" : "ids spread widely"];
      }

      const Ids result = engine.execute(query, store);
      Reference reference(store);
      // The reference starts from all store ids in store order, as the engine does, so both order
      // and code must match exactly.
      const Ids expected = reference.eval(*query.root, store.ids());
      BOOST_TEST(Show(result) == Show(expected));
      BOOST_TEST(store.lastErrorCode == reference.code);
      ++seen["code " + std::to_string(reference.code)];

      // With repeated ids, evaluation by id and element-by-element truth need not agree, so this
      // check runs only when ids are unique.
      if (!duplicates) {  // the same set as filtering element by element
        Ids plain;
        for (const Element& e : store.elements()) {
          if (Reference::Holds(*query.root, e)) plain.push_back(e.id);
        }
        // Output order depends on the tree's shape (store order from And, ascending from Or and
        // Not), so both sides are sorted before comparing sets.
        Ids sorted = result;
        std::sort(sorted.begin(), sorted.end());
        std::sort(plain.begin(), plain.end());
        BOOST_TEST(Show(sorted) == Show(plain));
      }
    }
  }
  // Every one-pass shape, store layout and code came up.
  for (const char* shape : {"or of kind tests",
                            "or of field tests",
                            "not over a field test",
                            "not over an empty group",
                            "not over one field test",
                            "not over several field tests",
                            "unique ids",
                            "repeated ids",
                            "ascending ids",
                            "unordered ids",
                            "empty store",
                            "filled store",
                            "close ids",
                            "ids spread widely",
                            "code 0",
                            "code 10003",
                            "code 10004",
                            "code 10005",
                            "code 10006",
                            "code 10007",
                            "code 10008"}) {
    // The seeds are fixed, so this coverage is deterministic; a change to the generator that loses
    // a shape fails here.
    BOOST_TEST_CONTEXT(shape) { BOOST_TEST(seen[shape] > 0); }
  }
}

BOOST_AUTO_TEST_SUITE_END()
