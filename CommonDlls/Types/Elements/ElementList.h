// TypesDll::TMLElementList: the stream-capable elements of one host item,
// keyed by the identifier each reported when it was added. Keys order by
// their 16 bytes in memory order as unsigned bytes; every walk goes in that
// order. The list holds shared pointers and never an empty one; an element
// may sit in several lists and in callers' hands at once.
//
// An element whose identifier changes after it was added stays under its old
// key until it is removed and added again.
//
// The stream form (one "EL" record holding one "E" record per element) is
// defined with the stream code in Wrenlib; it alone sets the loaded flag.
//
// Threads: the list does not lock. Concurrent readers are safe; add, erase,
// append and transform need exclusive access, which the list's owner
// provides. The function given to a walk must not change the list.
#ifndef TYPES_ELEMENTS_ELEMENTLIST_H_
#define TYPES_ELEMENTS_ELEMENTLIST_H_

#include <functional>
#include <iterator>
#include <map>
#include <memory>

#include "Types/Base/Guid.h"
#include "Types/Elements/ITMLElement.h"
#include "Types/Elements/Transform.h"
#include "Types/TypesExport.h"

namespace TypesDll {

class TYPES_API TMLElementList {
 public:
  using Elements = std::map<VELGUID, std::shared_ptr<ITMLElement>>;

  TMLElementList();
  TMLElementList(const TMLElementList& other);
  TMLElementList& operator=(const TMLElementList& other);
  virtual ~TMLElementList();

  // Stores `element` under the identifier it reports now, replacing (and
  // releasing) an element stored under that identifier. Adding an element
  // that is already stored only refreshes its entry. True; false and nothing
  // stored when `element` is empty.
  bool add(std::shared_ptr<ITMLElement> element);

  // Removes the element stored under `id` and releases the list's reference
  // to it. False when none was stored.
  bool erase(const VELGUID& id);

  // True when an element is stored under `id`; `element` then shares it.
  // Otherwise `element` is left as it was.
  bool get(const VELGUID& id, std::shared_ptr<ITMLElement>& element) const;

  // Calls `fn` once per element in key order, each time with a shared
  // pointer of its own. An empty `fn` throws std::bad_function_call at the
  // first element (never on an empty list). Exceptions of `fn` end the walk.
  void for_each(const std::function<void(const std::shared_ptr<ITMLElement>&)>& fn) const;

  // Calls each element's transform with `t`, in key order.
  void transform(const Transf_base& t);

  // Adds each element of `other`, in its key order, with add: the elements
  // are then shared by both lists. Appending a list to itself changes
  // nothing.
  void append(const TMLElementList& other);

  // The stream form of the list (defined with the stream code).
  Wrenlib::TML::Stream toStream() const;
  bool fromStream(const Wrenlib::TML::Stream& stream);

 protected:
  // The same as the public get, for derived lists.
  bool get(const VELGUID& id, std::shared_ptr<ITMLElement>& element);

  // The walk of the derived lists' for_each: calls `fn` with each element,
  // as a T, in key order. Every element of the list must be a T. An empty
  // std::function throws std::bad_function_call at the first element.
  template <class T, class Fn>
  TYPES_NO_VPTR_CHECK void walk(const Fn& fn) const {
    for (const auto& entry : elements) fn(static_cast<T&>(*entry.second));
  }

  // Removes every element that is not a T, so that a derived list that
  // read a text naming other classes holds only its own. Only the stream
  // code, which holds the element classes' type information, uses it.
  template <class T>
  void keepOnly() {
    for (auto it = elements.begin(); it != elements.end();) {
      it = dynamic_cast<const T*>(it->second.get()) != nullptr ? std::next(it) : elements.erase(it);
    }
  }

  Elements elements;
  bool loaded = false;
};

}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_ELEMENTLIST_H_
