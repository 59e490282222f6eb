// Internal to Wrenlib: the catalogue names that the library uses but does not
// export; they still name rows of the type catalogue.
#ifndef WRENLIB_IFC_INTERNAL_IFCNAMES_H_
#define WRENLIB_IFC_INTERNAL_IFCNAMES_H_

#include <string>

#include "Wrenlib/IFC/IfcNames.h"

namespace IFC_Type {

// Catalogue names that the library uses but does not export.
extern const std::wstring SoundPowerLevelMeasure;
extern const std::wstring SoundPressureLevelMeasure;
extern const std::wstring CalendarDate;
extern const std::wstring LocalTime;

}  // namespace IFC_Type

#endif  // WRENLIB_IFC_INTERNAL_IFCNAMES_H_
