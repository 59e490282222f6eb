// The classes of the data dictionary as the host browses them: one
// process-wide tree of Class nodes whose root (texts empty) holds a node per
// dictionary, keyed by the URI its class list was requested under; a
// dictionary node holds its classes keyed by "code", and every deeper node
// its nested classes keyed by "uri". A dictionary is loaded
// (downloadClassList with a default filter) at the first question about it
// and its class list kept; a node's property sets are downloaded and built
// once (ClassPropertySets.h); visibility flags set by searches narrow the
// listings until the next search.
//
// Threads: one mutex, the class lock, guards the root with the whole tree
// and the table of class lists; downloads, searches and the building of
// property sets run under it (the reply cache's lock is taken inside). It is
// never held together with the dictionary lock of DictionaryList.h. The node
// operations take no lock: the client calls them on the shared tree only
// under the class lock, and a host calls them on its own copies. Exceptions
// of the reply reader pass through with the lock released.
//
// Depth: a node is only ever made by following a reply's nesting from a
// dictionary node down, so the tree is no deeper than a reply may nest
// (kMaxReplyDepth), which bounds the recursion of the node operations, the
// copies and the destructor.
#ifndef WRENLIB_BSDD_CLASSTREE_H_
#define WRENLIB_BSDD_CLASSTREE_H_

#include <map>
#include <optional>
#include <string>

#include "Types/Elements/PropertySets.h"
#include "Wrenlib/WrenlibExport.h"
#include "Wrenlib/bSDD/DictionaryRecords.h"
#include "Wrenlib/bSDD/RequestFilter.h"

namespace bSDD {
namespace Interface {

// One node of the class tree; a plain value whose copy holds the whole
// sub-tree and the property sets.
class WRENLIB_API Class {
 public:
  Class() = default;
  Class(const Class&) = default;
  Class(Class&&) = default;
  // `other` may lie in this class's own subtree. A failed copy leaves this
  // class as it was.
  Class& operator=(const Class& other);
  Class& operator=(Class&& other) noexcept;
  // Exchanges every member with `other`.
  void swap(Class& other) noexcept;

  // Copies "uri", "code" and "name", then assigns each nested item, in
  // order, to the child stored under its "uri" (created when missing, its
  // `dictionary_uri` taken from this node). Children the item does not list
  // stay; `properties` and `visible` are not touched.
  Class& operator=(const ClassListItemContract_v1_Classes& item);

  // The child stored under `code`, or null. Classes are found by code among
  // a dictionary node's children; a class node's children are keyed by URI.
  Class* find_code(std::wstring code);

  // This node or the first node below it, in key order, whose `uri` equals
  // `uri`; null when there is none. A dictionary node (its `uri` not empty
  // and equal to its `dictionary_uri`) is entered only when `uri` begins
  // with its own; class nodes are always entered, since nested classes need
  // not share their parent's URI. An empty `uri` finds the root.
  const Class* find_uri(std::wstring uri) const;

  // The class's property sets: built at the first call from the class's
  // property list (downloadClassProperties with a default filter) and kept
  // in `properties`. When that download fails, or memory runs out while the
  // sets are made, `properties` stays unset (the next call asks again) and
  // the result is an empty set collection.
  const TypesDll::Property::Sets& get_properties() const;

  // Sets `visible` of this node and every node below it.
  void set_visible(bool visible);
  // Makes this node visible when its `uri` equals `uri` or when a node below
  // it does; every child is visited, also after a match. Returns `visible`
  // (a node that was visible stays visible). Pass a std::wstring: a
  // character literal would choose the overload above.
  bool set_visible(const std::wstring& uri);

  std::wstring uri;
  std::wstring code;
  std::wstring name;
  std::wstring dictionary_uri;
  std::map<std::wstring, Class> children;
  // Set by get_properties, which is constant.
  mutable std::optional<TypesDll::Property::Sets> properties;
  bool visible = true;
};

// One entry of a class listing.
struct WRENLIB_API ClassNode {
  std::wstring uri;
  bool has_children = false;
};

// Empties `classes`, then lists the visible children of the node with that
// URI by name, each with its URI and whether it has children (of two with
// one name the first in key order stays). A URI not in the tree loads the
// dictionary of its dictionaryUriOf first. When `filter` has search texts
// and the first is empty, the node and everything below it become visible;
// any other first text is searched for (searchText in the given URI): the
// node and everything below it become invisible, then each class found is
// made visible with the nodes above it, up to the listed node. False, with
// `classes` empty, when the class list or the search fails (visibility then
// stays as it was) or the URI is still not found. `uri` may be the URI of a
// node of `classes`.
WRENLIB_API bool getListOfClasses(const std::wstring& uri, const Filter& filter,
                                  std::map<std::wstring, ClassNode>& classes);

// Copies the node with that URI, with its sub-tree, into `node`, loading its
// dictionary as getListOfClasses does. False, with `node` untouched, when it
// cannot be found.
WRENLIB_API bool getClass(const std::wstring& uri, Class& node);

// Empties `sets`, then copies the property sets of the class with that URI
// into them (Class::get_properties). A URI not in the tree loads the class
// list requested under the URI itself first. False, with `sets` empty, when
// the class cannot be found or its property list cannot be downloaded. `uri`
// may be a text of `sets`.
WRENLIB_API bool getListOfClassProperties(const std::wstring& uri, TypesDll::Property::Sets& sets);

}  // namespace Interface

// Forgets the class tree and its class lists (under the class lock), then
// the dictionary table and the shared dictionary reply's list (under the
// dictionary lock). The reply cache, the dictionary times and the registry
// values stay, so the next question is answered from the cache.
WRENLIB_API void release_database();

}  // namespace bSDD

#endif  // WRENLIB_BSDD_CLASSTREE_H_
