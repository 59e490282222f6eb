// Family trees: a tree of named family entries that the host builds, each
// new child merged into an existing child of the same name unless that
// child is marked distinct.
//
// A node owns its children (through the sibling chain) and its data; the
// host makes the nodes and the data with new. Threads: nothing locks; a
// tree belongs to one thread at a time.
#ifndef TYPES_ELEMENTS_FAMILYTREE_H_
#define TYPES_ELEMENTS_FAMILYTREE_H_

#include <cstdint>
#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace Family {

// The payload of a node, as far as the tree reads it.
struct TYPES_API FamilyTreeNodeData {
  std::string name;
  // A child whose data is distinct never takes a new child's place.
  uint8_t distinct = 0;
};

class TYPES_API FamilyTreeNode {
 public:
  // Takes ownership of `data` (made with new); no children, sibling or
  // parent.
  explicit FamilyTreeNode(FamilyTreeNodeData* data);
  // Frees every node below this one and their data, then this node's data.
  // Deep trees are freed without recursion.
  ~FamilyTreeNode();
  FamilyTreeNode(const FamilyTreeNode&) = delete;
  FamilyTreeNode& operator=(const FamilyTreeNode&) = delete;

  // The first child that is not distinct and whose name equals the new
  // node's (byte for byte): it is answered and nothing changes, the new
  // node staying the caller's to free. Otherwise `node` is appended as the
  // last child, owned by this node, and answered. Both nodes must carry
  // data.
  FamilyTreeNode* addChildNode(FamilyTreeNode* node);

  FamilyTreeNode* firstChild = nullptr;
  FamilyTreeNode* nextSibling = nullptr;
  FamilyTreeNode* parent = nullptr;
  FamilyTreeNodeData* data = nullptr;
};

}  // namespace Family
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_FAMILYTREE_H_
