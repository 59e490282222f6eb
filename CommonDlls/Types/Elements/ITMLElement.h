// TypesDll::ITMLElement: the interface of every element that an element list
// holds (building-services connectors, lighting-plan connectors, openers).
// Elements are shared: lists and callers hold them through shared pointers.
//
// Types holds only this declaration and the element classes' data; the
// concrete classes' virtual tables, their stream forms (toStream, fromStream)
// and clone, which builds the element class that a stream text names, are
// defined with the stream code in Wrenlib.
//
// Not locked: one thread at a time may change an element.
#ifndef TYPES_ELEMENTS_ITMLELEMENT_H_
#define TYPES_ELEMENTS_ITMLELEMENT_H_

#include <memory>
#include <string>

#include "Types/Base/Guid.h"
#include "Types/Elements/StreamForward.h"
#include "Types/Elements/Transform.h"
#include "Types/TypesExport.h"

// Marks code that reaches element classes whose virtual tables and type
// information live with the stream code in Wrenlib: the undefined-behaviour
// sanitizer's dynamic type check would make Types refer to that type
// information, which it does not link.
#define TYPES_NO_VPTR_CHECK __attribute__((no_sanitize("vptr")))

namespace TypesDll {

// The virtual operations keep this order; the host and both libraries are
// built against it.
class TYPES_API ITMLElement {
 public:
  ITMLElement() = default;
  ITMLElement(const ITMLElement&) = default;
  ITMLElement& operator=(const ITMLElement&) = default;
  virtual ~ITMLElement() = default;

  // Applies the affine transformation to the element's geometry.
  virtual void transform(const Transf_base& t) = 0;
  // The identifier under which lists store the element.
  virtual const VELGUID& getGUID() const = 0;
  // Renews the element's identity as its class defines it; by default
  // nothing. A list holding the element must remove and add it again when
  // its identifier changes.
  virtual void regenrateGUID() {}
  // The element's record in the keyword-tagged stream.
  virtual Wrenlib::TML::Stream toStream() const = 0;
  // Reads the element from its record; false when the record is refused.
  virtual bool fromStream(const Wrenlib::TML::Stream& stream) = 0;

  // A new, otherwise empty element of the class that `text` names, with the
  // identifier `id`; the caller then reads `text` into it with fromStream.
  static std::shared_ptr<ITMLElement> clone(const VELGUID& id, const std::string& text);
};

}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_ITMLELEMENT_H_
