#include "Types/Elements/FamilyTree.h"

#include <boost/test/unit_test.hpp>
#include <string>
#include <vector>

#include "Types/Elements/Brep.h"

namespace {

using TypesDll::Point_base;
using TypesDll::Family::FamilyTreeNode;
using TypesDll::Family::FamilyTreeNodeData;
using TypesDll::Geometry::Brep;

FamilyTreeNode* Node(const std::string& name, bool distinct = false) {
  return new FamilyTreeNode(new FamilyTreeNodeData{name, static_cast<uint8_t>(distinct)});
}

std::vector<std::string> Children(const FamilyTreeNode& node) {
  std::vector<std::string> names;
  for (FamilyTreeNode* child = node.firstChild; child; child = child->nextSibling) {
    names.push_back(child->data->name);
  }
  return names;
}

// Exposes the host-only operations.
struct TestBrep : Brep {
  using Brep::fillPointList;
  using Brep::getPointCount;
};

Point_base P(double x) { return Point_base{x, 0.0, 0.0}; }

}  // namespace

BOOST_AUTO_TEST_SUITE(FamilyTreeTest)

BOOST_AUTO_TEST_CASE(AddChildMergesByName) {
  FamilyTreeNode root(new FamilyTreeNodeData{"root", 0});
  FamilyTreeNode* a = Node("a");
  BOOST_TEST(root.addChildNode(a) == a);
  BOOST_TEST(root.firstChild == a);
  BOOST_TEST(a->parent == &root);

  FamilyTreeNode* b = root.addChildNode(Node("b"));
  FamilyTreeNode* c = root.addChildNode(Node("c"));
  BOOST_TEST(Children(root) == (std::vector<std::string>{"a", "b", "c"}));

  // A match at the first, a middle and the last position answers the
  // existing child; the new node stays the caller's.
  for (FamilyTreeNode* existing : {a, b, c}) {
    FamilyTreeNode* duplicate = Node(existing->data->name);
    BOOST_TEST(root.addChildNode(duplicate) == existing);
    BOOST_TEST(duplicate->parent == nullptr);
    delete duplicate;
  }
  BOOST_TEST(Children(root) == (std::vector<std::string>{"a", "b", "c"}));

  // A distinct child is passed over.
  FamilyTreeNode* d = root.addChildNode(Node("d", true));
  FamilyTreeNode* second_d = Node("d");
  BOOST_TEST(root.addChildNode(second_d) == second_d);
  BOOST_TEST(d != second_d);
  BOOST_TEST(Children(root) == (std::vector<std::string>{"a", "b", "c", "d", "d"}));
  // Names compare byte for byte.
  FamilyTreeNode* upper = Node("A");
  BOOST_TEST(root.addChildNode(upper) == upper);
}

BOOST_AUTO_TEST_CASE(DestroyingARootFreesADeepTree) {
  // Under the address sanitizer any node or data left behind is a leak.
  auto* root = Node("root");
  FamilyTreeNode* at = root;
  for (int i = 0; i < 200000; ++i) {
    at = at->addChildNode(Node("n" + std::to_string(i % 3)));
    at->addChildNode(Node("leaf"));
  }
  delete root;
}

BOOST_AUTO_TEST_CASE(BrepPointLists) {
  TestBrep brep;
  for (int i = 0; i < 10; ++i) brep.vertices.push_back(P(i));
  BOOST_TEST(brep.getPointCount() == 0u);
  Point_base untouched = P(-1);
  Point_base* none = &untouched;
  brep.fillPointList(none);
  BOOST_TEST(untouched.x == -1.0);

  // Groups only: every group's faces in order.
  brep.faceGroups.resize(2);
  brep.faceGroups[0].faces.push_back({{{1, 2}}});
  brep.faceGroups[1].faces.push_back({{{3}}, {{4, 5}}});
  BOOST_TEST(brep.getPointCount() == 5u);
  std::vector<Point_base> out(5);
  Point_base* points = out.data();
  brep.fillPointList(points);
  BOOST_TEST(points == out.data());
  for (int i = 0; i < 5; ++i) BOOST_TEST(out[i].x == i + 1.0);

  // Direct faces win over groups: a face of two loops, four and three
  // indices, gives seven points, the first loop's first.
  brep.faces.push_back({{{9, 8, 7, 6}}, {{0, 0, 1}}});
  BOOST_TEST(brep.getPointCount() == 7u);
  out.assign(7, P(-1));
  points = out.data();
  brep.fillPointList(points);
  const double expected[] = {9, 8, 7, 6, 0, 0, 1};
  for (int i = 0; i < 7; ++i) BOOST_TEST(out[i].x == expected[i]);
}

BOOST_AUTO_TEST_SUITE_END()
