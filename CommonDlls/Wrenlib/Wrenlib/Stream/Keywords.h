// The keyword tables whose keyword lists Wrenlib holds, and the process-wide
// table objects that every stream reader of the element records uses.
//
// A table maps each keyword of its domain to its index, the keyword's
// position in the domain's list; the lists and indices are fixed, so records
// written by any version read back the same. Threads and failure: see
// Types/Elements/KeywordTable.h (filled once under the table's own lock on
// first use, then read without it).
#ifndef WRENLIB_STREAM_KEYWORDS_H_
#define WRENLIB_STREAM_KEYWORDS_H_

#include "Types/Elements/ElementKeywords.h"
#include "Types/Elements/KeywordTable.h"
#include "Wrenlib/WrenlibExport.h"

namespace TypesDll {

namespace MEP {
// 138 keywords of element identifiers, connector elements and their
// parameter records, building-services systems, parameters and lighting-plan
// connector elements, "T" (0) to "LMP" (137).
class WRENLIB_API Keywords : public Wrenlib::TML::KeywordsA {
 public:
  void Init() const override;
};
}  // namespace MEP

namespace ItemClassification {
// 10 keywords of classification references and their lists, "cr" (0) to
// "CN" (9).
class WRENLIB_API Keywords : public Wrenlib::TML::KeywordsA {
 public:
  void Init() const override;
};
}  // namespace ItemClassification

}  // namespace TypesDll

namespace Wrenlib {
namespace TML {

// The one table object of each domain, built empty when the library loads
// and filled on its first look-up. The network readers keep their own
// objects of the network tables.
WRENLIB_API const LinkerElement::Keywords& LinkerElementKeywords();
WRENLIB_API const TypesDll::MEP::Keywords& MEPKeywords();
WRENLIB_API const TypesDll::LightingPlan::Keywords& LightingPlanKeywords();
WRENLIB_API const TypesDll::ItemClassification::Keywords& ItemClassificationKeywords();
WRENLIB_API const TypesDll::Openers::Keywords& OpenersKeywords();
WRENLIB_API const TypesDll::Ipc::Keywords& IpcKeywords();

}  // namespace TML
}  // namespace Wrenlib

#endif  // WRENLIB_STREAM_KEYWORDS_H_
