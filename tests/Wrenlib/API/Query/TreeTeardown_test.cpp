// Query trees and filter trees built in code can be far deeper than any
// request allows; dropping them must not recurse once per level. Each case
// builds a long chain and destroys it on a thread with a small stack.
#include <pthread.h>

#include <atomic>
#include <boost/test/unit_test.hpp>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "Wrenlib/API/ApiRecords.h"
#include "Wrenlib/API/Query/ExprNode.h"

using DBQuery::ExprNode;
using DBQuery::NodeType;

namespace {

constexpr int kLevels = 100000;

// Runs `body` on a new thread with a 256 KiB stack: recursion per level
// overflows it long before the chain's end.
void RunOnSmallStack(std::function<void()> body) {
  pthread_attr_t attr;
  BOOST_REQUIRE_EQUAL(pthread_attr_init(&attr), 0);
  BOOST_REQUIRE_EQUAL(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
  };
  BOOST_REQUIRE_EQUAL(pthread_create(&thread, &attr, run, &body), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// A filter tree in one line: type, name, the listed operands in brackets
// and the single operand after "!".
std::string Describe(const API::FilterDto& filter) {
  std::string text = filter.type + ":" + filter.name + "[";
  for (const API::FilterDto& operand : filter.children) text += Describe(operand) + ",";
  text += "]";
  if (filter.child) text += "!" + Describe(*filter.child);
  return text;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(TreeTeardown)

BOOST_AUTO_TEST_CASE(DeepNodeChainsAreDestroyedWithoutRecursion) {
  // A chain of Not nodes, and an And chain whose groups also hold a leaf
  // before the next level, each dropped through its root.
  for (bool with_leaves : {false, true}) {
    ExprNode::Ptr root = ExprNode::create();
    ExprNode* tail = root.get();
    for (int i = 0; i < kLevels; ++i) {
      tail->type = with_leaves ? NodeType::And : NodeType::Not;
      if (with_leaves) tail->children.push_back(ExprNode::create());
      tail->children.push_back(ExprNode::create());
      tail = tail->children.back().get();
    }
    RunOnSmallStack([&root] { root.reset(); });
    BOOST_TEST(!root);
  }
}

BOOST_AUTO_TEST_CASE(SharedSubtreeOutlivesItsDroppedParent) {
  // A node held elsewhere stays whole, children included, when the tree
  // above it goes.
  ExprNode::Ptr root = ExprNode::create();
  ExprNode::Ptr kept = ExprNode::create();
  kept->type = NodeType::Or;
  kept->children.push_back(ExprNode::create());
  kept->children.push_back(ExprNode::create());
  root->type = NodeType::Not;
  root->children.push_back(ExprNode::create());
  root->children.front()->type = NodeType::And;
  root->children.front()->children.push_back(kept);
  root.reset();
  BOOST_TEST(kept.use_count() == 1);
  BOOST_TEST(kept->children.size() == 2u);
  BOOST_TEST(kept->children[0] != nullptr);
}

BOOST_AUTO_TEST_CASE(DeepFilterTreesAreDestroyedWithoutRecursion) {
  // Through "Not" children, through "And" lists, and a record moved over
  // (the old tree goes by assignment).
  for (int shape = 0; shape < 3; ++shape) {
    auto root = std::make_unique<API::FilterDto>();
    API::FilterDto* tail = root.get();
    for (int i = 0; i < kLevels; ++i) {
      if (shape == 0) {
        tail->type = "Not";
        tail->child = std::make_unique<API::FilterDto>();
        tail = tail->child.get();
      } else {
        tail->type = "And";
        tail->children.emplace_back();
        tail->children.back().type = "KindIn";
        tail->children.emplace_back();
        tail = &tail->children.back();
      }
    }
    if (shape == 2) {
      RunOnSmallStack([&root] { *root = API::FilterDto(); });
      BOOST_TEST(root->children.empty());
    } else {
      RunOnSmallStack([&root] { root.reset(); });
    }
  }
}

// A node that takes over one of its own branches holds that branch,
// although the branch lies inside the operands the assignment replaces.
BOOST_AUTO_TEST_CASE(NodesTakeOverTheirOwnBranches) {
  const auto make = [] {
    API::FilterDto root;
    root.type = "And";
    root.children.resize(2);
    root.children[0].type = "Or";
    root.children[0].name = "a property name longer than a short text";
    root.children[0].children.resize(2);
    root.children[0].children[0].type = "KindIn";
    root.children[0].children[1].type = "PropertyEquals";
    root.children[1].type = "Not";
    root.children[1].child = std::make_unique<API::FilterDto>();
    root.children[1].child->type = "LevelEquals";
    root.children[1].child->name = "another name longer than a short text";
    root.child = std::make_unique<API::FilterDto>();
    root.child->type = "Not";
    root.child->child = std::make_unique<API::FilterDto>();
    root.child->child->type = "BuildingEquals";
    return root;
  };
  using Branch = std::function<API::FilterDto&(API::FilterDto&)>;
  const struct {
    const char* what;
    Branch branch;
  } rows[] = {
      {"a listed operand", [](API::FilterDto& f) -> API::FilterDto& { return f.children[0]; }},
      {"the last listed operand",
       [](API::FilterDto& f) -> API::FilterDto& { return f.children[1]; }},
      {"the single operand", [](API::FilterDto& f) -> API::FilterDto& { return *f.child; }},
      {"an operand of an operand",
       [](API::FilterDto& f) -> API::FilterDto& { return *f.children[1].child; }},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("filter moved from " << row.what) {
      API::FilterDto tree = make();
      const std::string expected = Describe(row.branch(tree));
      tree = std::move(row.branch(tree));
      BOOST_TEST(Describe(tree) == expected);
      // Given itself, the node stays as it is.
      API::FilterDto& same = tree;
      tree = std::move(same);
      BOOST_TEST(Describe(tree) == expected);
    }
  }

  // A query node assigned from the child that only it holds.
  ExprNode::Ptr root = ExprNode::create();
  root->type = NodeType::Not;
  root->children.push_back(ExprNode::create());
  ExprNode& child = *root->children[0];
  child.type = NodeType::Or;
  child.cost = 7;
  child.condition.propertyName = L"a property name longer than a short text";
  child.children = {ExprNode::create(), ExprNode::create()};
  const ExprNode::Ptr grandchild = child.children[1];
  *root = child;
  BOOST_TEST((root->type == NodeType::Or));
  BOOST_TEST(root->cost == 7);
  BOOST_TEST((root->condition.propertyName == L"a property name longer than a short text"));
  BOOST_REQUIRE(root->children.size() == 2u);
  BOOST_TEST(root->children[1] == grandchild);
  // Given itself, the node stays as it is, its list of children too.
  const ExprNode& same = *root;
  const ExprNode::Ptr* const listed = root->children.data();
  *root = same;
  BOOST_TEST(root->cost == 7);
  BOOST_REQUIRE(root->children.size() == 2u);
  BOOST_TEST(root->children[1] == grandchild);
  BOOST_TEST(root->children.data() == listed);
}

// A subtree held elsewhere, read and dropped on another thread while the
// tree above it goes: its children are taken apart only after the other
// thread's last use of them (ThreadSanitizer checks the order).
BOOST_AUTO_TEST_CASE(SubtreeDroppedOnAnotherThreadWhileItsTreeGoes) {
  for (int round = 0; round < 50; ++round) {
    ExprNode::Ptr root = ExprNode::create();
    ExprNode::Ptr kept = ExprNode::create();
    kept->children = {ExprNode::create(), ExprNode::create()};
    root->children.push_back(kept);
    // Relaxed on purpose: the handshake itself must not order the threads.
    std::atomic<bool> dropped{false};
    std::size_t seen = 0;
    std::thread reader([&] {
      for (const ExprNode::Ptr& child : kept->children) seen += child ? 1 : 0;
      kept.reset();
      dropped.store(true, std::memory_order_relaxed);
    });
    while (!dropped.load(std::memory_order_relaxed)) std::this_thread::yield();
    root.reset();
    reader.join();
    BOOST_TEST(seen == 2u);
  }
}

BOOST_AUTO_TEST_SUITE_END()
