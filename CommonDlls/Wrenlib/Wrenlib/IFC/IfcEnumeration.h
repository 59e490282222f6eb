// Word lists of the enumerated IFC value types.
//
// An Enumeration holds the items of one list in the order they were added,
// each with an English and a national name (the lists here use the English
// name for both), and optionally marks one item as the one that stands for an
// undefined value. An item is identified by its index, counted from 0.
//
// Each of the 34 classes below derives from Enumeration and only adds its
// items in its constructor. The type catalogue (IfcTypeCatalogue.h) creates
// one instance of each when it is first used and hands them out through
// IFC_Type::GetTypeData and IFC_Type::GetEnumerationByType; the instances are
// never changed afterwards and live until the library unloads, so any thread
// may read them. The members take no lock: AddItem is meant for construction.
#ifndef WRENLIB_IFC_IFCENUMERATION_H_
#define WRENLIB_IFC_IFCENUMERATION_H_

#include <cstdint>
#include <string>
#include <vector>

#include "Wrenlib/WrenlibExport.h"

namespace IFC_Type {

class WRENLIB_API Enumeration {
 public:
  // The undefined index of a list without an undefined item.
  static constexpr uint64_t kNoUndefined = ~uint64_t{0};

  Enumeration() = default;

  // Appends an item, with a copy of `name` as its national name. With
  // `isUndefined` the new item becomes the undefined one (a later such item
  // replaces it). Always returns 0.
  uint64_t AddItem(const std::wstring& name, bool isUndefined);

  // Finds the first item whose English (`english` true) or national name
  // equals `text` exactly, case included. On success writes its index through
  // `index` unless that is null; on failure leaves `*index` untouched.
  bool SearchItem(const std::wstring& text, uint64_t* index, bool english) const;

  // The English name of item `index`; empty when there is no such item.
  std::wstring operator[](uint64_t index) const;
  // The national name of item `index`; empty when there is no such item.
  std::wstring GetNationalName(uint64_t index) const;

  // False when the list has no undefined item (`*name` untouched). Otherwise
  // true, and unless `name` is null it receives the undefined item's national
  // (`national` true) or English name.
  bool GetUndefinedValue(std::wstring* name, bool national) const;

 private:
  // Declared in this order so destruction frees the national names first.
  std::vector<std::wstring> english_;
  std::vector<std::wstring> national_;
  uint64_t undefined_ = kNoUndefined;
};

class WRENLIB_API cBoxAlignment : public Enumeration {
 public:
  cBoxAlignment();
};
class WRENLIB_API cFontStyle : public Enumeration {
 public:
  cFontStyle();
};
class WRENLIB_API cFontVariant : public Enumeration {
 public:
  cFontVariant();
};
class WRENLIB_API cFontWeight : public Enumeration {
 public:
  cFontWeight();
};
class WRENLIB_API cLogical : public Enumeration {
 public:
  cLogical();
};
class WRENLIB_API cTextAlignment : public Enumeration {
 public:
  cTextAlignment();
};
class WRENLIB_API cTextDecoration : public Enumeration {
 public:
  cTextDecoration();
};
class WRENLIB_API cPEnum_LightFixtureMountingType : public Enumeration {
 public:
  cPEnum_LightFixtureMountingType();
};
class WRENLIB_API cPEnum_LightFixturePlacingType : public Enumeration {
 public:
  cPEnum_LightFixturePlacingType();
};
class WRENLIB_API cPEnum_LampMountingLocation : public Enumeration {
 public:
  cPEnum_LampMountingLocation();
};
class WRENLIB_API cPEnum_LampMountingType : public Enumeration {
 public:
  cPEnum_LampMountingType();
};
class WRENLIB_API cPEnum_LightDistribution : public Enumeration {
 public:
  cPEnum_LightDistribution();
};
class WRENLIB_API cPEnum_LightType : public Enumeration {
 public:
  cPEnum_LightType();
};
class WRENLIB_API cPEnum_ToiletType : public Enumeration {
 public:
  cPEnum_ToiletType();
};
class WRENLIB_API cPEnum_ToiletPanType : public Enumeration {
 public:
  cPEnum_ToiletPanType();
};
class WRENLIB_API cPEnum_SanitaryMounting : public Enumeration {
 public:
  cPEnum_SanitaryMounting();
};
class WRENLIB_API cPEnum_FanDischargeType : public Enumeration {
 public:
  cPEnum_FanDischargeType();
};
class WRENLIB_API cPEnum_FanApplicationType : public Enumeration {
 public:
  cPEnum_FanApplicationType();
};
class WRENLIB_API cPEnum_FanCoilPosition : public Enumeration {
 public:
  cPEnum_FanCoilPosition();
};
class WRENLIB_API cPEnum_FanMotorPosition : public Enumeration {
 public:
  cPEnum_FanMotorPosition();
};
class WRENLIB_API cPEnum_FanMountingType : public Enumeration {
 public:
  cPEnum_FanMountingType();
};
class WRENLIB_API cPEnum_CentrifugalFanDischargePosition : public Enumeration {
 public:
  cPEnum_CentrifugalFanDischargePosition();
};
class WRENLIB_API cPEnum_CentrifugalFanRotation : public Enumeration {
 public:
  cPEnum_CentrifugalFanRotation();
};
class WRENLIB_API cPEnum_CentrifugalFanArrangement : public Enumeration {
 public:
  cPEnum_CentrifugalFanArrangement();
};
class WRENLIB_API cPEnum_PumpBaseType : public Enumeration {
 public:
  cPEnum_PumpBaseType();
};
class WRENLIB_API cPEnum_PumpDriveConnectionType : public Enumeration {
 public:
  cPEnum_PumpDriveConnectionType();
};
class WRENLIB_API cPEnum_DamperSizingMethod : public Enumeration {
 public:
  cPEnum_DamperSizingMethod();
};
class WRENLIB_API cPEnum_FlowMeterPurpose : public Enumeration {
 public:
  cPEnum_FlowMeterPurpose();
};
class WRENLIB_API cPEnum_TankComposition : public Enumeration {
 public:
  cPEnum_TankComposition();
};
class WRENLIB_API cPEnum_AirTerminalAirflowType : public Enumeration {
 public:
  cPEnum_AirTerminalAirflowType();
};
class WRENLIB_API cPEnum_AirTerminalLocation : public Enumeration {
 public:
  cPEnum_AirTerminalLocation();
};
class WRENLIB_API cPEnum_SpaceHeaterTemperatureClassification : public Enumeration {
 public:
  cPEnum_SpaceHeaterTemperatureClassification();
};
class WRENLIB_API cPEnum_HeatingSource : public Enumeration {
 public:
  cPEnum_HeatingSource();
};
class WRENLIB_API cPEnum_ElementStatus : public Enumeration {
 public:
  cPEnum_ElementStatus();
};
}  // namespace IFC_Type

#endif  // WRENLIB_IFC_IFCENUMERATION_H_
