// TypesDll::MEP::Error::FilterParameters: which entries of a list of
// connection errors are shown or copied, by level and type, and whether
// entries of equal key count once. The host's error display receives it
// through StaticFunctions::_fnShowMessage.
//
// A plain value: any thread may use its own values.
#ifndef TYPES_MEP_ERRORFILTER_H_
#define TYPES_MEP_ERRORFILTER_H_

#include <set>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace MEP {

class TYPES_API Error {
 public:
  struct FilterParameters {
    bool unique = false;
    std::set<int> levelsToInclude;
    std::set<int> typesToInclude;
    std::set<int> levelsToExclude;
    std::set<int> typesToExclude;
  };
};

}  // namespace MEP
}  // namespace TypesDll

#endif  // TYPES_MEP_ERRORFILTER_H_
