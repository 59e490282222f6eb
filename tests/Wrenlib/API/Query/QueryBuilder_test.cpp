/*
 * Checks how QueryBuilder shapes its expression tree. Each where call appends one Leaf with a
 * fixed or caller-given cost, and a node's cost is the cheapest of its children. The Or and Not
 * groups nest whatever their callable adds. A fill that fails adds nothing, and Build hands out
 * the builder's own tree rather than a copy.
 */
#include "Wrenlib/API/Query/QueryBuilder.h"

#include <boost/test/unit_test.hpp>
#include <climits>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using DBQuery::ConditionType;
using DBQuery::ExprNode;
using DBQuery::NodeType;
using DBQuery::QueryBuilder;
using DBQuery::ValueType;

BOOST_AUTO_TEST_SUITE(QueryBuilderTest)

BOOST_AUTO_TEST_CASE(LeavesGetTheirKindAndCost) {
  QueryBuilder builder;
  // A fresh builder's root is an empty And group with cost 0, before any condition is added.
  BOOST_TEST((builder.node->type == NodeType::And));
  BOOST_TEST(builder.node->children.empty());
  BOOST_TEST(builder.node->cost == 0);

  // Each call returns the builder, so the chain appends its leaves to the root in call order; the
  // table below relies on that order.
  builder.whereLevel(7)
      .whereKindIn({3, 4})
      .WherePropertyEquals(L"a", 1)
      .WherePropertyEquals(L"b", 1.5)
      .WherePropertyEquals(L"c", std::wstring(L"x"))
      .WherePropertyInRange(L"d", 1.0, 2.0)
      .WherePropertyContains(L"e", L"y")
      .whereBuilding(9)
      .WhereHook(4, [](const DBQuery::Element&) { return true; });

  struct Row {
    ConditionType type;
    int32_t cost;
    ValueType value;
  };
  // The builder sets the cost from the condition type: kind 1, level and building 2, every
  // property test 10. The hook's cost is the argument 4. The value type follows the overload used
  // (int, double, wstring), so a range carries no value and a contains test carries a String.
  const std::vector<Row> expected = {
      {ConditionType::LevelEquals, 2, ValueType::None},
      {ConditionType::KindIn, 1, ValueType::None},
      {ConditionType::PropertyEquals, 10, ValueType::Int},
      {ConditionType::PropertyEquals, 10, ValueType::Double},
      {ConditionType::PropertyEquals, 10, ValueType::String},
      {ConditionType::PropertyInRange, 10, ValueType::None},
      {ConditionType::PropertyContains, 10, ValueType::String},
      {ConditionType::BuildingEquals, 2, ValueType::None},
      {ConditionType::Hook, 4, ValueType::None},
  };
  const auto& children = builder.node->children;
  BOOST_TEST_REQUIRE(children.size() == expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    BOOST_TEST_CONTEXT("child " << i) {
      BOOST_TEST((children[i]->type == NodeType::Leaf));
      BOOST_TEST((children[i]->condition.type == expected[i].type));
      BOOST_TEST(children[i]->condition.cost == expected[i].cost);
      BOOST_TEST(children[i]->cost == expected[i].cost);
      BOOST_TEST((children[i]->condition.value.type == expected[i].value));
    }
  }
  // The root takes the smallest child cost, here the kind leaf's 1.
  BOOST_TEST(builder.node->cost == 1);
  BOOST_TEST(children[0]->condition.levelId == 7);
  BOOST_TEST(children[1]->condition.kinds == (std::vector<ElemTipusa>{3, 4}),
             boost::test_tools::per_element());
  BOOST_TEST(children[5]->condition.min == 1.0);
  BOOST_TEST(children[5]->condition.max == 2.0);
  BOOST_TEST((children[6]->condition.value.stringValue == L"y"));
  BOOST_TEST(children[7]->condition.buildingId == 9);
}

BOOST_AUTO_TEST_CASE(GroupCostIsTheCheapestChild) {
  // The hook always passes; only the costs given to it matter here.
  const auto always = [](const DBQuery::Element&) { return true; };
  struct Row {
    const char* name;
    std::function<void(QueryBuilder&)> fill;
    int32_t cost;
  };
  // An empty group and a group whose only child costs INT_MAX both report 0. A negative hook cost
  // of -5 undercuts the level's 2. Property (10) then level (2) gives 2 whatever the order.
  const std::vector<Row> rows = {
      {"nothing", [](QueryBuilder&) {}, 0},
      {"only INT_MAX", [&](QueryBuilder& b) { b.WhereHook(INT_MAX, always); }, 0},
      {"negative", [&](QueryBuilder& b) { b.whereLevel(1).WhereHook(-5, always); }, -5},
      {"property then level",
       [](QueryBuilder& b) { b.WherePropertyInRange(L"x", 0, 1).whereLevel(1); }, 2},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      QueryBuilder builder;
      row.fill(builder);
      BOOST_TEST(builder.node->cost == row.cost);
      QueryBuilder outer;
      // The same fill runs inside an Or and a Not; each wrapper reports the fill's cost, so the
      // outer root's minimum is that cost too.
      outer.WhereGroupOr(row.fill).WhereNot(row.fill);
      BOOST_TEST(outer.node->children[0]->cost == row.cost);
      BOOST_TEST(outer.node->children[1]->cost == row.cost);
      BOOST_TEST(outer.node->cost == row.cost);
    }
  }
}

BOOST_AUTO_TEST_CASE(GroupsNestWhatTheirCallableAdds) {
  QueryBuilder builder;
  // The Or takes the callable's leaves as its own children. The Not wraps them in one And child,
  // and the last Not's callable adds nothing.
  builder.WhereGroupOr([](QueryBuilder& b) { b.whereKindIn({1}).whereLevel(2); })
      .WhereNot([](QueryBuilder& b) { b.whereBuilding(3); })
      .WhereNot([](QueryBuilder&) {});
  const auto& children = builder.node->children;
  BOOST_TEST_REQUIRE(children.size() == 3u);
  BOOST_TEST((children[0]->type == NodeType::Or));
  BOOST_TEST(children[0]->children.size() == 2u);
  // min(kind 1, level 2) = 1.
  BOOST_TEST(children[0]->cost == 1);

  const ExprNode& negation = *children[1];
  BOOST_TEST((negation.type == NodeType::Not));
  BOOST_TEST_REQUIRE(negation.children.size() == 1u);
  BOOST_TEST((negation.children[0]->type == NodeType::And));
  BOOST_TEST(negation.children[0]->children.size() == 1u);
  // The Not takes the cost of its And, which holds only the building leaf at 2.
  BOOST_TEST(negation.cost == 2);

  BOOST_TEST((children[2]->type == NodeType::Not));
  BOOST_TEST(children[2]->children[0]->children.empty());
  BOOST_TEST(children[2]->cost == 0);
  // The root is the minimum of 1, 2 and the empty Not's 0.
  BOOST_TEST(builder.node->cost == 0);
}

BOOST_AUTO_TEST_CASE(FailedFillLeavesTheGroupOut) {
  QueryBuilder builder;
  builder.whereLevel(1);
  // An empty Fill and a null pointer both fail when called, with std::bad_function_call.
  BOOST_CHECK_THROW(builder.WhereGroupOr(QueryBuilder::Fill()), std::bad_function_call);
  BOOST_CHECK_THROW(builder.WhereNot(nullptr), std::bad_function_call);
  // This fill appends a leaf and then throws; the exception passes out of WhereGroupOr unchanged.
  BOOST_CHECK_THROW(builder.WhereGroupOr([](QueryBuilder& b) {
    b.whereKindIn({1});
    throw std::runtime_error("host");
  }),
                    std::runtime_error);
  // None of the three failed groups left a node behind: only the level leaf remains, and the root
  // cost stays 2.
  BOOST_TEST(builder.node->children.size() == 1u);
  BOOST_TEST(builder.node->cost == 2);
}

BOOST_AUTO_TEST_CASE(BuildSharesTheTree) {
  QueryBuilder builder;
  // Build is taken before any condition exists.
  const DBQuery::QueryExpression before = builder.Build();
  builder.whereKindIn({1});
  // The expression's root is the builder's own node, so a condition added after Build still shows
  // in it.
  BOOST_TEST(before.root == builder.node);
  BOOST_TEST(before.root->children.size() == 1u);
}

BOOST_AUTO_TEST_SUITE_END()
