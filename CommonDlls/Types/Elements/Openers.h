// Opener elements: a segment of an item given by two points, two values, a
// type and three further settings whose meaning is the host's, and the list
// of one item's openers, loaded and saved by the host through exported
// hooks (an empty hook makes load and save give false).
//
// The element's virtual table, its transform (which maps both points) and
// its stream form live with the stream code in Wrenlib.
//
// Threads: nothing locks; the hooks are filled by the host before use.
#ifndef TYPES_ELEMENTS_OPENERS_H_
#define TYPES_ELEMENTS_OPENERS_H_

#include <cstdint>
#include <string>

#include "Types/Base/Geometry.h"
#include "Types/Base/Guid.h"
#include "Types/Base/UniqueObject.h"
#include "Types/Elements/ElementList.h"
#include "Types/Elements/ITMLElement.h"
#include "Types/Elements/Transform.h"
#include "Types/TypesExport.h"

// The host's transformation class; the lists only pass pointers to it on.
class transf;

namespace TypesDll {
namespace Openers {

class TYPES_API OpenerElement : public ITMLElement, public UniqueObject {
 public:
  // The host's opener types; any 32-bit value is kept as it is.
  enum Type : int32_t {};

  // `angle` in degrees brought into [0, 360): the whole turns (the quotient
  // by 360 truncated toward zero) are taken off, a negative rest gets 360
  // added, a rest of 360 or more 360 taken off, and a result within 5e-6
  // below 360 becomes 0. Angles beyond 2^31 turns are reduced by the exact
  // remainder; a non-finite angle gives NaN. Constant time.
  static double normalizeDeg(double angle);

  // Empty identifier, time stamp 0, D flag true, every other field zero or
  // false.
  void clear();

  // Copies each argument into its field; identifier and time stamp stay.
  // The points may be this element's own, in either order.
  void initialize(const Point_base& start, const Point_base& end, double l, bool d, Type type,
                  double ao, int hl, bool wca);

  // Defined by the streaming class in Wrenlib.
  void transform(const Transf_base& t) override;
  const VELGUID& getGUID() const override { return guid; }
  Wrenlib::TML::Stream toStream() const override;
  bool fromStream(const Wrenlib::TML::Stream& stream) override;

  bool dFlag = true;      // "D"
  double aoValue = 0.0;   // "AO"
  double lValue = 0.0;    // "L"
  Point_base startPoint;  // "RAS"
  Point_base endPoint;    // "RAE"
  Type type = Type();     // "T"
  int32_t hlValue = 0;    // "HL"
  bool wcaFlag = false;   // "WCA"
};

// One item's openers: an element list of OpenerElement objects.
class TYPES_API OpenerElementList : public TMLElementList {
 public:
  using LoadFunction = bool (*)(int id, OpenerElementList& list);
  using SaveFunction = bool (*)(int id, const OpenerElementList& list);
  using HasAssignedFunction = bool (*)(int id, std::string& text);
  static LoadFunction _fnLoadOpenerElementPars;
  static SaveFunction _fnSaveOpenerElementPars;
  // Filled by the host for its own use; nothing in the libraries calls it.
  static HasAssignedFunction _fnHasAssignedOpenerElementPars;

  // The load hook's result for `id` and this list; false while it is empty.
  // `text`, `flag` and `t` are not passed on.
  virtual bool load(int id, const std::string& text, bool flag, transf* t);
  // The save hook's result for `id` and this list; false while it is empty.
  virtual bool save(int id) const;

  // Reads the stream form as the base list does, then drops every element
  // that is not an opener: the text names each element's class, and every
  // element of this list is an opener. Defined with the stream code.
  bool fromStream(const Wrenlib::TML::Stream& stream);
};

}  // namespace Openers
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_OPENERS_H_
