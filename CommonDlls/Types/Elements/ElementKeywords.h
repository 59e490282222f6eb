// The keyword tables whose keyword lists Types holds: element lists,
// inter-process command records, lighting-plan symbol replacements, opener
// elements and the network client's installer records. Each overrides Init
// only; its keywords and their indices are fixed (see the .cpp), so records
// written by any version read back the same.
//
// The table objects the stream readers use are Wrenlib's (and Vorezuz's for
// the network table); Types keeps a few unread objects of its own, built at
// load. Threads and failure: see KeywordTable.h.
#ifndef TYPES_ELEMENTS_ELEMENTKEYWORDS_H_
#define TYPES_ELEMENTS_ELEMENTKEYWORDS_H_

#include "Types/Elements/KeywordTable.h"
#include "Types/TypesExport.h"

namespace LinkerElement {

// 117 keywords. The element-list stream uses "cel" (0), "ce" (1), "EL" (2)
// and "E" (3); the others hold their positions for the host.
class TYPES_API Keywords : public Wrenlib::TML::KeywordsA {
 public:
  void Init() const override;
};

}  // namespace LinkerElement

namespace TypesDll {

namespace Ipc {
// 17 keywords of the inter-process command record, "I" (0) to "PID" (16).
class TYPES_API Keywords : public Wrenlib::TML::KeywordsA {
 public:
  void Init() const override;
};
}  // namespace Ipc

namespace LightingPlan {
// 15 keywords of the lamp-symbol replacements, "E" (0) to "LETS" (14).
class TYPES_API Keywords : public Wrenlib::TML::KeywordsA {
 public:
  void Init() const override;
};
}  // namespace LightingPlan

namespace Openers {
// 10 keywords of the opener element, "RAS" (0) to "WCA" (9).
class TYPES_API Keywords : public Wrenlib::TML::KeywordsA {
 public:
  void Init() const override;
};
}  // namespace Openers

}  // namespace TypesDll

namespace Wrenlib {
namespace Net {
// 17 keywords of the installer-package and web-form answer records, "PWD"
// (0) to "V" (16).
class TYPES_API Keywords : public Wrenlib::TML::KeywordsA {
 public:
  void Init() const override;
};
}  // namespace Net
}  // namespace Wrenlib

#endif  // TYPES_ELEMENTS_ELEMENTKEYWORDS_H_
