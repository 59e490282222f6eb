// The number type of the IFC value-type catalogue, defined with the catalogue
// in Wrenlib (Wrenlib/IFC/IfcTypeCatalogue.h). Property classes of Types
// declare their IFC-type members with it; only the code that defines those
// members needs the catalogue.
#ifndef TYPES_ELEMENTS_IFCTYPEFORWARD_H_
#define TYPES_ELEMENTS_IFCTYPEFORWARD_H_

#include <cstdint>

namespace IFC_Type {
enum eType : int32_t;
}  // namespace IFC_Type

#endif  // TYPES_ELEMENTS_IFCTYPEFORWARD_H_
