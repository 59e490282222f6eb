// Internal to Wrenlib: the URI rule and the filling of a dictionary node
// behind the class tree.
#ifndef WRENLIB_BSDD_INTERNAL_CLASSTREE_H_
#define WRENLIB_BSDD_INTERNAL_CLASSTREE_H_

#include <string>

#include "Wrenlib/bSDD/ClassTree.h"

namespace bSDD {
namespace Interface {

// The dictionary URI of a class URI: the text before the third "/" that
// follows the first "/uri/" after the first "://". The whole text when any
// of these is missing, or when "://" starts less than 5 characters before
// the end.
std::wstring dictionaryUriOf(const std::wstring& uri);

// Makes `node` the dictionary node of `reply`: its "uri" (also as
// `dictionary_uri`), "code" and "name", then each class assigned to the
// child stored under its "code" (created when missing). Children the reply
// does not list stay.
void fillDictionaryNode(const DictionaryClassesResponseContract_v1_Classes& reply, Class& node);

}  // namespace Interface
}  // namespace bSDD

#endif  // WRENLIB_BSDD_INTERNAL_CLASSTREE_H_
