#include "Wrenlib/bSDD/ClassTree.h"

#include <mutex>
#include <type_traits>
#include <utility>

#include "Wrenlib/bSDD/ClassRecords.h"
#include "Wrenlib/bSDD/DictionaryList.h"
#include "Wrenlib/bSDD/Downloads.h"
#include "Wrenlib/bSDD/internal/ClassPropertySets.h"
#include "Wrenlib/bSDD/internal/ClassTree.h"
#include "Wrenlib/bSDD/internal/DictionaryList.h"

namespace bSDD {
namespace Interface {
namespace {

struct ClassTreeState {
  std::mutex lock;
  Class root;
  std::map<std::wstring, DictionaryClassesResponseContract_v1_Classes> classLists;
};

ClassTreeState& State() {
  static ClassTreeState state;
  return state;
}

// The node search of find_uri, taking the text by reference so the walk
// copies nothing.
const Class* FindUri(const Class& node, const std::wstring& text) {
  if (node.uri == text) return &node;
  if (node.children.empty()) return nullptr;
  // Classes of a dictionary begin with its URI; nested classes need not
  // begin with their parent's, so only dictionary nodes prune.
  const bool dictionary_node = !node.uri.empty() && node.uri == node.dictionary_uri;
  if (dictionary_node && text.compare(0, node.uri.size(), node.uri) != 0) return nullptr;
  for (const auto& child : node.children) {
    if (const Class* found = FindUri(child.second, text)) return found;
  }
  return nullptr;
}

// find_uri on the shared tree, which the caller holds under the class lock
// and may change.
Class* FindNode(ClassTreeState& state, const std::wstring& uri) {
  return const_cast<Class*>(FindUri(state.root, uri));
}

// Downloads the class list requested under `request` into the table's
// record, fills the root's child of that key from it and finds `uri` again;
// the caller holds the class lock.
Class* LoadAndFind(ClassTreeState& state, const std::wstring& request, const std::wstring& uri) {
  DictionaryClassesResponseContract_v1_Classes& record = state.classLists[request];
  // A fresh record: reading appends, so a second download of a kept list
  // would otherwise read its classes twice and fail the reply's count.
  record = DictionaryClassesResponseContract_v1_Classes();
  if (!downloadClassList(request, Filter(), record)) return nullptr;
  fillDictionaryNode(record, state.root.children[request]);
  return FindNode(state, uri);
}

// The node of `uri`, loading the class list requested under `request` when
// the tree does not hold it yet.
Class* FindOrLoad(ClassTreeState& state, const std::wstring& request, const std::wstring& uri) {
  Class* node = FindNode(state, uri);
  return node != nullptr ? node : LoadAndFind(state, request, uri);
}

}  // namespace

// Both assignments build the new value apart before they swap it in:
// `other` may lie in the children that the swap hands over to the local,
// and would go with them. Given itself, the copy does nothing, so its nodes
// stay where they are.
static_assert(std::is_nothrow_move_constructible<Class>::value,
              "the move assignment takes its source out without throwing");

Class& Class::operator=(const Class& other) {
  if (this == &other) return *this;
  Class copy(other);
  swap(copy);
  return *this;
}

Class& Class::operator=(Class&& other) noexcept {
  Class taken(std::move(other));
  swap(taken);
  return *this;
}

void Class::swap(Class& other) noexcept {
  uri.swap(other.uri);
  code.swap(other.code);
  name.swap(other.name);
  dictionary_uri.swap(other.dictionary_uri);
  children.swap(other.children);
  properties.swap(other.properties);
  std::swap(visible, other.visible);
}

Class& Class::operator=(const ClassListItemContract_v1_Classes& item) {
  uri = item.uri;
  code = item.code;
  name = item.name;
  for (const ClassListItemContract_v1_Classes& nested : item.children) {
    Class& child = children[nested.uri];
    child.dictionary_uri = dictionary_uri;
    child = nested;
  }
  return *this;
}

Class* Class::find_code(std::wstring code) {
  const auto found = children.find(code);
  return found != children.end() ? &found->second : nullptr;
}

const Class* Class::find_uri(std::wstring uri) const { return FindUri(*this, uri); }

const TypesDll::Property::Sets& Class::get_properties() const {
  // Neither a failed download nor sets that could not be made for want of
  // memory are kept: empty sets would hide the class's properties for the
  // rest of the process.
  static const TypesDll::Property::Sets kNone;
  if (!properties) {
    ClassPropertiesContract_v1 reply;
    if (!downloadClassProperties(uri, Filter(), reply)) return kNone;
    properties = classPropertySets(reply.classProperties);
    if (!properties) return kNone;
  }
  return *properties;
}

void Class::set_visible(bool visible) {
  this->visible = visible;
  for (auto& child : children) child.second.set_visible(visible);
}

bool Class::set_visible(const std::wstring& uri) {
  if (this->uri == uri) visible = true;
  for (auto& child : children) {
    if (child.second.set_visible(uri)) visible = true;
  }
  return visible;
}

bool getListOfClasses(const std::wstring& uri, const Filter& filter,
                      std::map<std::wstring, ClassNode>& classes) {
  // Read before `classes` is emptied: the URI may be one of its nodes'.
  const std::wstring listed_uri = uri;
  classes.clear();
  ClassTreeState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  Class* node = FindOrLoad(state, dictionaryUriOf(listed_uri), listed_uri);
  if (node == nullptr) return false;

  if (!filter.search_texts.empty()) {
    const std::wstring& text = *filter.search_texts.begin();
    if (text.empty()) {
      node->set_visible(true);
    } else {
      TextSearchResponseContract_v1 answer;
      // A failed search says nothing about the classes: keep the level as
      // it was rather than hiding everything below it.
      if (!searchText(text, listed_uri, answer)) return false;
      node->set_visible(false);
      for (const SearchClass& found : answer.classes) node->set_visible(found.uri);
    }
  }

  for (const auto& child : node->children) {
    if (!child.second.visible) continue;
    classes.emplace(child.second.name, ClassNode{child.second.uri, !child.second.children.empty()});
  }
  return true;
}

bool getClass(const std::wstring& uri, Class& node) {
  std::map<std::wstring, ClassNode> scratch;
  if (!getListOfClasses(uri, Filter(), scratch)) return false;
  ClassTreeState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  const Class* found = FindUri(state.root, uri);
  if (found == nullptr) return false;
  node = *found;
  return true;
}

bool getListOfClassProperties(const std::wstring& uri, TypesDll::Property::Sets& sets) {
  // Read before `sets` is emptied: the URI may be a text the sets hold.
  const std::wstring class_uri = uri;
  sets = TypesDll::Property::Sets();
  ClassTreeState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  const Class* node = FindOrLoad(state, class_uri, class_uri);
  if (node == nullptr) return false;
  const TypesDll::Property::Sets& found = node->get_properties();
  if (!node->properties) return false;
  sets = found;
  return true;
}

std::wstring dictionaryUriOf(const std::wstring& uri) {
  const std::size_t scheme = uri.find(L"://");
  if (scheme == std::wstring::npos || uri.size() <= 4 || scheme + 5 > uri.size()) return uri;
  const std::size_t marker = uri.find(L"/uri/", scheme);
  if (marker == std::wstring::npos) return uri;
  std::size_t slash = marker + 4;  // the "/" that ends "/uri/"
  for (int i = 0; i < 3; ++i) {
    slash = uri.find(L'/', slash + 1);
    if (slash == std::wstring::npos) return uri;
  }
  return uri.substr(0, slash);
}

void fillDictionaryNode(const DictionaryClassesResponseContract_v1_Classes& reply, Class& node) {
  node.uri = reply.uri;
  node.code = reply.code;
  node.name = reply.name;
  node.dictionary_uri = reply.uri;
  for (const ClassListItemContract_v1_Classes& item : reply.classes) {
    Class& child = node.children[item.code];
    child.dictionary_uri = reply.uri;
    child = item;
  }
}

}  // namespace Interface

void release_database() {
  {
    Interface::ClassTreeState& state = Interface::State();
    std::lock_guard<std::mutex> hold(state.lock);
    state.classLists.clear();
    state.root.uri.clear();
    state.root.code.clear();
    state.root.name.clear();
    state.root.children.clear();
  }
  Interface::internal::releaseDictionaries();
}

}  // namespace bSDD
