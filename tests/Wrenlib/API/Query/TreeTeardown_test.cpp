// Query trees and filter trees built in code can be far deeper than any
// request allows; dropping them must not recurse once per level. Each case
// builds a long chain and destroys it on a thread with a small stack.
#include <pthread.h>

#include <boost/test/unit_test.hpp>
#include <functional>
#include <memory>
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

BOOST_AUTO_TEST_SUITE_END()
