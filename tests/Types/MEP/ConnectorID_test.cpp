#include "Types/MEP/ConnectorID.h"

#include <boost/test/unit_test.hpp>
#include <cstdlib>
#include <functional>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Types/MEP/ConnectorElementList.h"
#include "Types/MEP/StaticFunctions.h"
#include "support/ConnectorFixtures.h"
#include "support/FakeHost.h"

namespace {

using tessaron_test::FakeHost;
using tessaron_test::MakeList;
using tessaron_test::MEPHooks;
using TypesDll::MEP::ConnectorID;
using TypesDll::MEP::ConnectorIDChain;
using TypesDll::MEP::ConnectorIDChains;
using TypesDll::MEP::ConnectorIDTree;
using TypesDll::MEP::Domain;
using TypesDll::MEP::StaticFunctions;
using Calls = std::vector<std::string>;

const ConnectorID a(0, 1, 0);
const ConnectorID b(0, 2, 0);
const ConnectorID c(0, 3, 1);

// The path of `chain` and the position `find` gives for each of its
// identifiers, which must be its place in the path.
void CheckChain(const ConnectorIDChain& chain, const std::vector<ConnectorID>& expected) {
  BOOST_TEST(chain.getIDs() == expected);
  for (size_t i = 0; i < expected.size(); ++i) {
    int64_t position = -5;
    BOOST_TEST_CONTEXT("identifier " << i) {
      BOOST_TEST(chain.find(expected[i], position));
      BOOST_TEST(position == static_cast<int64_t>(i));
    }
  }
}

// Every node of `tree` in depth-first order, as its path and its number of
// children; gathered without recursion, so deep trees can be compared.
using Shape = std::vector<std::pair<std::vector<ConnectorID>, size_t>>;
Shape ShapeOf(const ConnectorIDTree& tree) {
  Shape shape;
  std::vector<const ConnectorIDTree*> pending{&tree};
  while (!pending.empty()) {
    const ConnectorIDTree* node = pending.back();
    pending.pop_back();
    shape.emplace_back(node->path, node->children.size());
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
      pending.push_back(&*child);
    }
  }
  return shape;
}

// A tree of `depth` levels with one child each, deep enough at 300000 to
// overflow the stack of anything that recursed per level. The node of level
// d holds the identifier of item d + 1.
ConnectorIDTree DeepTree(int depth) {
  ConnectorIDTree root;
  ConnectorIDTree* node = &root;
  for (int level = 0; level < depth; ++level) {
    node->path = {ConnectorID(0, level + 1, 0)};
    node->children.resize(1);
    node = &node->children[0];
  }
  node->path = {c};
  return root;
}

// The deepest node of a tree with one child per level.
ConnectorIDTree& Bottom(ConnectorIDTree& tree) {
  ConnectorIDTree* node = &tree;
  while (!node->children.empty()) node = &node->children.back();
  return *node;
}

// Allocations through operator new fail once this many more have been made
// (-1: never), so a test can make any allocation of one call fail.
long allocations_left = -1;

}  // namespace

// Kept out of line: the compiler would otherwise see free() inlined where
// memory came from operator new and warn of a mismatch.
__attribute__((noinline)) void* operator new(std::size_t size) {
  if (allocations_left == 0) throw std::bad_alloc();
  if (allocations_left > 0) --allocations_left;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* memory) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}

BOOST_AUTO_TEST_SUITE(ConnectorIDTest)

BOOST_AUTO_TEST_CASE(KeyPacksModelPortAndItem) {
  const struct {
    int model, item, port;
    uint64_t key;
  } rows[] = {
      {1, 5, 2, 0x0001000200000005},
      {0, 5, -1, 0x0000FFFF00000005},
      {0, 0, -1, 0x0000FFFF00000000},
      {0x7FFF, 0x7FFFFFFF, 0x12345, 0x7FFF23457FFFFFFF},  // only 16 bits of the port
      // A negative item is widened with its sign and covers model and port.
      {3, -1, 4, 0xFFFFFFFFFFFFFFFF},
      {0, -2, 0, 0xFFFFFFFFFFFFFFFE},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.model << "/" << row.item << ":" << row.port) {
      BOOST_TEST(ConnectorID::makeKey(row.model, row.item, row.port) == row.key);
      BOOST_TEST(ConnectorID(row.model, row.item, row.port).key == row.key);
    }
  }
  BOOST_TEST(ConnectorID().key == 0xFFFF00000000u);
  // A whole item: port 0.
  const ConnectorID whole(2, 9);
  BOOST_TEST(whole.port == 0);
  BOOST_TEST(whole.key == ConnectorID(2, 9, 0).key);
  ConnectorID reset(1, 1, 1);
  reset.set(0, 5, -1);
  BOOST_TEST(reset.key == 0x0000FFFF00000005u);
}

BOOST_AUTO_TEST_CASE(ValidityTextAndOrder) {
  BOOST_TEST(!ConnectorID().isValid());
  BOOST_TEST(ConnectorID(0, 1, 0).isValid());
  BOOST_TEST(!ConnectorID(0, 0, 0).isValid());
  BOOST_TEST(!ConnectorID(0, 1, -1).isValid());
  BOOST_TEST(ConnectorID().toString() == L"0:-1");
  BOOST_TEST(ConnectorID(4, 12, 0).toString() == L"12:0");

  // Equal keys are one connector; ports 1 and 0x10001 share their low bits.
  BOOST_TEST(ConnectorID(0, 5, 1) == ConnectorID(0, 5, 0x10001));
  BOOST_TEST(ConnectorID(0, 5, 1) != ConnectorID(1, 5, 1));
  BOOST_TEST(ConnectorID(0, 5, 1).isSameItem(ConnectorID(0, 5, 7)));
  BOOST_TEST(!ConnectorID(0, 5, 1).isSameItem(ConnectorID(1, 5, 1)));
  // Ordered as unsigned keys: the model counts most, a negative item last.
  const std::set<ConnectorID> ordered{ConnectorID(0, -1, 0), ConnectorID(1, 1, 0),
                                      ConnectorID(0, 9, 3), ConnectorID(0, 2, 0)};
  const std::vector<ConnectorID> expected{ConnectorID(0, 2, 0), ConnectorID(0, 9, 3),
                                          ConnectorID(1, 1, 0), ConnectorID(0, -1, 0)};
  BOOST_TEST(std::vector<ConnectorID>(ordered.begin(), ordered.end()) == expected);
}

BOOST_AUTO_TEST_CASE(HostQuestionsAreFalseWhileUnset) {
  const ConnectorID id(0, 5, 1);
  ConnectorID next(0, 9, 9);
  BOOST_TEST(!id.isEquipment(Domain(1)));
  BOOST_TEST(!id.isFitting());
  BOOST_TEST(!id.isMEPLink());
  BOOST_TEST(!id.getNextMEPLinkConnector(next, nullptr));
  BOOST_TEST(next == ConnectorID(0, 9, 9));
}

BOOST_AUTO_TEST_CASE(HostQuestionsReachTheHost) {
  MEPHooks hooks;
  FakeHost& host = FakeHost::Get();
  host.SetAnswer("IsEquipment", false);
  host.SetAnswer("IsEquipment 5", true);
  host.SetAnswer("IsFitting", false);
  hooks.SetNextOnLink(5, ConnectorID(0, 8, 2));

  BOOST_TEST(ConnectorID(0, 5, 1).isEquipment(Domain(2)));
  BOOST_TEST(!ConnectorID(0, 6, 1).isEquipment(Domain(2)));
  BOOST_TEST(!ConnectorID(0, 5, 1).isFitting());
  ConnectorID next;
  BOOST_TEST(ConnectorID(0, 5, 1).getNextMEPLinkConnector(next, nullptr));
  BOOST_TEST(next == ConnectorID(0, 8, 2));
  BOOST_TEST(host.Calls() ==
             (Calls{"IsEquipment 5:1 2", "IsEquipment 6:1 2", "IsFitting 5:1 no list",
                    "IsMEPLink 5:1", "GetNextConnectorOnMEP_Link 5:1"}));

  // Not a link: the host is not asked across it.
  host.Reset();
  host.SetAnswer("IsMEPLink", false);
  BOOST_TEST(!ConnectorID(0, 5, 1).getNextMEPLinkConnector(next, nullptr));
  BOOST_TEST(host.Calls() == Calls{"IsMEPLink 5:1"});
  // The link hook alone is not enough.
  host.Reset();
  StaticFunctions::_fnIsMEPLink = nullptr;
  BOOST_TEST(!ConnectorID(0, 5, 1).getNextMEPLinkConnector(next, nullptr));
  BOOST_TEST(host.Calls().empty());
}

BOOST_AUTO_TEST_CASE(ChainAddsAtEitherEndOnce) {
  ConnectorIDChain chain;
  BOOST_TEST(chain.add(a, true));
  BOOST_TEST(chain.add(b, true));
  BOOST_TEST(chain.add(c, false));  // prepended
  CheckChain(chain, {c, a, b});

  for (const bool append : {true, false}) {
    BOOST_TEST_CONTEXT("append " << append) {
      BOOST_TEST(!chain.add(a, append));
      BOOST_TEST(!chain.add(ConnectorID(0, 1, 0x10000), append));  // same key as a
      CheckChain(chain, {c, a, b});
    }
  }

  int64_t position = 7;
  BOOST_TEST(!chain.find(ConnectorID(0, 4, 0), position));
  BOOST_TEST(position == 7);
  chain.clear();
  BOOST_TEST(!chain.find(a, position));
  BOOST_TEST(chain.empty());

  // Assigning a path adds in order and leaves repeats out.
  chain = std::vector<ConnectorID>{b, a, b, c};
  CheckChain(chain, {b, a, c});
  // A copy has its own index.
  ConnectorIDChain copy = chain;
  copy.add(ConnectorID(0, 7, 0), false);
  CheckChain(chain, {b, a, c});
  CheckChain(copy, {ConnectorID(0, 7, 0), b, a, c});
}

BOOST_AUTO_TEST_CASE(ChainCopiesAListInIdentifierOrder) {
  auto list = MakeList({{4}, {1}, {7}});
  ConnectorIDChain chain;
  chain.add(a, true);
  chain.copyFrom(3, 20, *list);
  std::vector<ConnectorID> expected;
  for (const auto& entry : list->elements) expected.emplace_back(3, 20, entry.second->number);
  CheckChain(chain, expected);
  BOOST_TEST(chain.size() == 3u);
}

// A chain rebuilt from its own list of identifiers keeps them, although the
// assignment clears the chain first.
BOOST_AUTO_TEST_CASE(ChainAssignedItsOwnIdentifiers) {
  ConnectorIDChain chain;
  chain.add(b, true);
  chain.add(c, true);
  chain.add(a, false);
  const std::vector<ConnectorID> expected = chain.getIDs();
  chain = chain.getIDs();
  CheckChain(chain, expected);
  BOOST_TEST(chain.size() == 3u);
}

BOOST_AUTO_TEST_CASE(EquipmentAtEitherEnd) {
  ConnectorIDChain chain;
  chain = std::vector<ConnectorID>{a, b, c};
  int position = 9;
  // Hook unset.
  BOOST_TEST(!chain.findEquipment(position, Domain(1), true));
  BOOST_TEST(position == -1);

  MEPHooks hooks;
  FakeHost& host = FakeHost::Get();
  host.SetAnswer("IsEquipment", false);
  host.SetAnswer("IsEquipment 3", true);
  BOOST_TEST(!chain.findEquipment(position, Domain(1), true));
  BOOST_TEST(position == -1);
  BOOST_TEST(chain.findEquipment(position, Domain(1), false));
  BOOST_TEST(position == 2);
  BOOST_TEST(host.Calls() == (Calls{"IsEquipment 1:0 1", "IsEquipment 3:1 1"}));

  position = 9;
  BOOST_TEST(!ConnectorIDChain().findEquipment(position, Domain(1), false));
  BOOST_TEST(position == -1);

  // Chains: the first chain's start, the last chain's end.
  ConnectorIDChains chains;
  position = 4;
  BOOST_TEST(!chains.findEquipment(position, Domain(1), true));
  BOOST_TEST(position == 4);  // no chains: left alone
  ConnectorIDChain last;
  last = std::vector<ConnectorID>{ConnectorID(0, 8, 0), c};
  chains.push_back(chain);
  chains.push_back(last);
  BOOST_TEST(chains.findEquipment(position, Domain(1), false));
  BOOST_TEST(position == 1);
  host.SetAnswer("IsEquipment 1", true);
  BOOST_TEST(chains.findEquipment(position, Domain(1), true));
  BOOST_TEST(position == 0);
}

BOOST_AUTO_TEST_CASE(ReverseTurnsTheFirstChainOnly) {
  ConnectorIDChains chains;
  chains.reverse();  // nothing to turn
  BOOST_TEST(chains.empty());
  ConnectorIDChain first;
  first = std::vector<ConnectorID>{a, b, c};
  ConnectorIDChain second;
  second = std::vector<ConnectorID>{ConnectorID(0, 8, 0), ConnectorID(0, 9, 0)};
  chains.push_back(first);
  chains.push_back(second);
  chains.reverse();
  CheckChain(chains[0], {c, b, a});
  CheckChain(chains[1], {ConnectorID(0, 8, 0), ConnectorID(0, 9, 0)});
}

BOOST_AUTO_TEST_CASE(TreeVisitsLeavesDepthFirst) {
  ConnectorIDTree tree;
  tree.path = {ConnectorID(0, 10, 0)};
  ConnectorIDTree left;
  left.path = {a, b};
  ConnectorIDTree deep;
  deep.path = {ConnectorID(0, 11, 0)};
  ConnectorIDTree emptyLeaf;  // a leaf without a path hands nothing
  left.children = {deep, emptyLeaf};
  ConnectorIDTree right;
  right.path = {c};
  tree.children = {left, right};

  std::vector<ConnectorID> seen;
  tree.foreach_leafs([&](const ConnectorID& id) { seen.push_back(id); });
  BOOST_TEST(seen == (std::vector<ConnectorID>{ConnectorID(0, 11, 0), c}));

  // The example of two leaf children.
  ConnectorIDTree flat;
  flat.children.resize(2);
  flat.children[0].path = {a, b};
  flat.children[1].path = {c};
  seen.clear();
  flat.foreach_leafs([&](const ConnectorID& id) { seen.push_back(id); });
  BOOST_TEST(seen == (std::vector<ConnectorID>{b, c}));

  // A lone root is its own leaf.
  seen.clear();
  right.foreach_leafs([&](const ConnectorID& id) { seen.push_back(id); });
  BOOST_TEST(seen == std::vector<ConnectorID>{c});

  BOOST_CHECK_THROW(flat.foreach_leafs(nullptr), std::bad_function_call);
}

BOOST_AUTO_TEST_CASE(DeepTreeNeitherVisitsNorDiesRecursively) {
  // Deep enough to overflow the stack if either recursed.
  const ConnectorIDTree root = DeepTree(300000);
  int leaves = 0;
  root.foreach_leafs([&](const ConnectorID& id) {
    ++leaves;
    BOOST_TEST(id == c);
  });
  BOOST_TEST(leaves == 1);
}

BOOST_AUTO_TEST_CASE(DeepTreeCopiesWithoutRecursing) {
  ConnectorIDTree source = DeepTree(300000);
  const Shape shape = ShapeOf(source);

  const ConnectorIDTree copy(source);
  BOOST_TEST((ShapeOf(copy) == shape));
  ConnectorIDTree assigned;
  assigned.path = {a};
  assigned.children.resize(3);
  assigned = source;
  BOOST_TEST((ShapeOf(assigned) == shape));

  // The copies are the copies' own.
  Bottom(source).path = {a};
  BOOST_TEST((ShapeOf(copy) == shape));
  BOOST_TEST((ShapeOf(assigned) == shape));

  // Assigning a tree to itself, by a copy or a move, changes nothing, not
  // even where its nodes lie; assigning a branch of the tree to the tree
  // itself leaves the branch.
  ConnectorIDTree& same = assigned;
  const ConnectorIDTree* const branch = &assigned.children[0];
  assigned = same;
  BOOST_TEST((ShapeOf(assigned) == shape));
  BOOST_TEST(&assigned.children[0] == branch);
  assigned = std::move(same);
  BOOST_TEST((ShapeOf(assigned) == shape));
  BOOST_TEST(&assigned.children[0] == branch);
  assigned = assigned.children[0];
  BOOST_TEST((ShapeOf(assigned) == Shape(shape.begin() + 1, shape.end())));
  assigned = std::move(assigned.children[0]);
  BOOST_TEST((ShapeOf(assigned) == Shape(shape.begin() + 2, shape.end())));
}

// An assignment that runs out of memory throws and leaves the target as it
// was, whichever of its allocations fails.
BOOST_AUTO_TEST_CASE(FailedTreeAssignmentKeepsTheTarget) {
  const auto make_target = [] {
    ConnectorIDTree target;
    target.path = {a};
    target.children.resize(1);
    target.children[0].path = {b, c};
    return target;
  };
  ConnectorIDTree source;
  source.path = {c};
  source.children.resize(2);
  source.children[0].path = {b};
  source.children[0].children.resize(1);
  source.children[0].children[0].path = {a, b, c};
  source.children[1].path = {a};
  const Shape before = ShapeOf(make_target());

  int failures = 0;
  for (long budget = 0; budget < 100; ++budget) {
    ConnectorIDTree target = make_target();
    bool failed = false;
    allocations_left = budget;
    try {
      target = source;
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    allocations_left = -1;
    BOOST_TEST_CONTEXT("allocation " << budget << " fails") {
      BOOST_TEST((ShapeOf(target) == (failed ? before : ShapeOf(source))));
    }
    if (!failed) break;
    ++failures;
  }
  BOOST_TEST(failures > 0);
}

BOOST_AUTO_TEST_SUITE_END()
