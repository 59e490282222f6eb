#include "Types/Elements/FamilyTree.h"

namespace TypesDll {
namespace Family {

FamilyTreeNode::FamilyTreeNode(FamilyTreeNodeData* data) : data(data) {}

FamilyTreeNode::~FamilyTreeNode() {
  // Every node waiting to be freed sits in one chain through nextSibling.
  // Before a node is freed its children join the front of the chain, so
  // each node's own destructor finds no children and the depth of the tree
  // never reaches the stack.
  FamilyTreeNode* pending = firstChild;
  firstChild = nullptr;
  while (pending != nullptr) {
    FamilyTreeNode* node = pending;
    pending = node->nextSibling;
    if (node->firstChild != nullptr) {
      FamilyTreeNode* last = node->firstChild;
      while (last->nextSibling != nullptr) last = last->nextSibling;
      last->nextSibling = pending;
      pending = node->firstChild;
      node->firstChild = nullptr;
    }
    delete node;
  }
  delete data;
}

FamilyTreeNode* FamilyTreeNode::addChildNode(FamilyTreeNode* node) {
  FamilyTreeNode* last = nullptr;
  for (FamilyTreeNode* child = firstChild; child != nullptr; child = child->nextSibling) {
    if (child->data->distinct == 0 && child->data->name == node->data->name) return child;
    last = child;
  }
  node->parent = this;
  if (last == nullptr) {
    firstChild = node;
  } else {
    last->nextSibling = node;
  }
  return node;
}

}  // namespace Family
}  // namespace TypesDll
