// The catalogue of IFC value types: for each of 159 types its number, its
// name (the text of its IFC_Type name constant, IfcNames.h), the symbol of
// its unit, its place in the IFC unit classification, the kind of value it
// holds and, for enumerated types, its word list (IfcEnumeration.h).
//
// The catalogue is built on the first look-up, under a lock of its own that
// every look-up takes while it searches and copies a row; rows are returned
// by value. Names match exactly: same UTF-16 units, case included, nothing
// trimmed. A name or number without a row gives the not-found row (number
// eNotFound, empty name and unit, no unit kind, base type eBaseUnknown, no
// word list). Look-ups never throw except for lack of memory.
#ifndef WRENLIB_IFC_IFCTYPECATALOGUE_H_
#define WRENLIB_IFC_IFCTYPECATALOGUE_H_

#include <cstdint>
#include <string>
#include <utility>

#include "Wrenlib/IFC/IfcEnumeration.h"
#include "Wrenlib/IFC/IfcNames.h"
#include "Wrenlib/WrenlibExport.h"

namespace IFC_Type {

// The number of a catalogue type. The numbering is that of the catalogue,
// fixed, and not derived from the names.
enum eType : int32_t {
  eAbsorbedDoseMeasure = 0,
  eAccelerationMeasure = 1,
  eAmountOfSubstanceMeasure = 2,
  eAngularVelocityMeasure = 3,
  eAreaMeasure = 4,
  eBoolean = 5,
  eBoxAlignment = 6,
  eComplexNumber = 7,
  eCompoundPlaneAngleMeasure = 8,
  eContextDependentMeasure = 9,
  eCountMeasure = 10,
  eCurvatureMeasure = 11,
  eDayInMonthNumber = 12,
  eDaylightSavingHour = 13,
  eDescriptiveMeasure = 14,
  eDimensionCount = 15,
  eDoseEquivalentMeasure = 16,
  eDynamicViscosityMeasure = 17,
  eElectricCapacitanceMeasure = 18,
  eElectricChargeMeasure = 19,
  eElectricConductanceMeasure = 20,
  eElectricCurrentMeasure = 21,
  eElectricResistanceMeasure = 22,
  eElectricVoltageMeasure = 23,
  eEnergyMeasure = 24,
  eFontStyle = 25,
  eFontVariant = 26,
  eFontWeight = 27,
  eForceMeasure = 28,
  eFrequencyMeasure = 29,
  eGloballyUniqueId = 30,
  eHeatFluxDensityMeasure = 31,
  eHeatingValueMeasure = 32,
  eHourInDay = 33,
  eIdentifier = 34,
  eIlluminanceMeasure = 35,
  eInductanceMeasure = 36,
  eInteger = 37,
  eIntegerCountRateMeasure = 38,
  eIonConcentrationMeasure = 39,
  eIsothermalMoistureCapacityMeasure = 40,
  eKinematicViscosityMeasure = 41,
  eLabel = 42,
  eLengthMeasure = 43,
  eLinearForceMeasure = 44,
  eLinearMomentMeasure = 45,
  eLinearStiffnessMeasure = 46,
  eLinearVelocityMeasure = 47,
  eLogical = 48,
  eLuminousFluxMeasure = 49,
  eLuminousIntensityMeasure = 50,
  eMagneticFluxDensityMeasure = 51,
  eMagneticFluxMeasure = 52,
  eMassDensityMeasure = 53,
  eMassFlowRateMeasure = 54,
  eMassMeasure = 55,
  eMassPerLengthMeasure = 56,
  eMinuteInHour = 57,
  eModulusOfElasticityMeasure = 58,
  eModulusOfLinearSubgradeReactionMeasure = 59,
  eModulusOfRotationalSubgradeReactionMeasure = 60,
  eModulusOfSubgradeReactionMeasure = 61,
  eMoistureDiffusivityMeasure = 62,
  eMolecularWeightMeasure = 63,
  eMomentOfInertiaMeasure = 64,
  eMonetaryMeasure = 65,
  eMonthInYearNumber = 66,
  eNormalisedRatioMeasure = 67,
  eNumericMeasure = 68,
  eParameterValue = 69,
  ePHMeasure = 70,
  ePlanarForceMeasure = 71,
  ePlaneAngleMeasure = 72,
  ePositiveLengthMeasure = 73,
  ePositivePlaneAngleMeasure = 74,
  ePositiveRatioMeasure = 75,
  ePowerMeasure = 76,
  ePresentableText = 77,
  ePressureMeasure = 78,
  eQuantityArea = 79,
  eQuantityCount = 80,
  eQuantityLength = 81,
  eQuantityVolume = 82,
  eQuantityWeight = 83,
  eQuantityTime = 84,
  eRadioActivityMeasure = 85,
  eRatioMeasure = 86,
  eReal = 87,
  eRotationalFrequencyMeasure = 88,
  eRotationalMassMeasure = 89,
  eRotationalStiffnessMeasure = 90,
  eSecondInMinute = 91,
  eSectionModulusMeasure = 92,
  eSectionalAreaIntegralMeasure = 93,
  eShearModulusMeasure = 94,
  eSolidAngleMeasure = 95,
  eSoundPowerMeasure = 96,
  eSoundPowerLevelMeasure = 97,
  eSoundPressureMeasure = 98,
  eSoundPressureLevelMeasure = 99,
  eSpecificHeatCapacityMeasure = 100,
  eSpecularExponent = 101,
  eSpecularRoughness = 102,
  eText = 103,
  eTextAlignment = 104,
  eTextDecoration = 105,
  eTextFontName = 106,
  eTextTransformation = 107,
  eThermalAdmittanceMeasure = 108,
  eTemperatureGradientMeasure = 109,
  eThermalConductivityMeasure = 110,
  eThermalExpansionCoefficientMeasure = 111,
  eThermalResistanceMeasure = 112,
  eThermalTransmittanceMeasure = 113,
  eThermodynamicTemperatureMeasure = 114,
  eTimeMeasure = 115,
  eTimeStamp = 116,
  eTorqueMeasure = 117,
  eVaporPermeabilityMeasure = 118,
  eVolumeMeasure = 119,
  eVolumetricFlowRateMeasure = 120,
  eWarpingConstantMeasure = 121,
  eWarpingMomentMeasure = 122,
  eYearNumber = 123,
  eCalendarDate = 124,
  eLocalTime = 125,
  eTESSARONOldVariables = 126,
  eXML = 127,
  eFAMILYTYPE = 128,
  eExternalReference = 129,
  eClassificationReference = 130,
  ePEnum_LightFixtureMountingType = 131,
  ePEnum_LightFixturePlacingType = 132,
  ePEnum_LampMountingLocation = 133,
  ePEnum_LampMountingType = 134,
  ePEnum_LightDistribution = 135,
  ePEnum_LightType = 136,
  ePEnum_ToiletType = 137,
  ePEnum_ToiletPanType = 138,
  ePEnum_SanitaryMounting = 139,
  ePEnum_FanDischargeType = 140,
  ePEnum_FanApplicationType = 141,
  ePEnum_FanCoilPosition = 142,
  ePEnum_FanMotorPosition = 143,
  ePEnum_FanMountingType = 144,
  ePEnum_CentrifugalFanDischargePosition = 145,
  ePEnum_CentrifugalFanRotation = 146,
  ePEnum_CentrifugalFanArrangement = 147,
  ePEnum_PumpBaseType = 148,
  ePEnum_PumpDriveConnectionType = 149,
  ePEnum_DamperSizingMethod = 150,
  ePEnum_FlowMeterPurpose = 151,
  ePEnum_TankComposition = 152,
  ePEnum_AirTerminalAirflowType = 153,
  ePEnum_AirTerminalLocation = 154,
  eMaterial = 155,
  ePEnum_SpaceHeaterTemperatureClassification = 156,
  ePEnum_HeatingSource = 157,
  ePEnum_ElementStatus = 158,
  eNotFound = 159,  // no row has this number; answered for unknown types
};

// The kind of value a type holds.
enum eIfcValueBaseTypes : int32_t {
  eBaseReal = 0,
  eBaseInteger = 1,
  eBaseText = 2,
  eBaseBoolean = 3,
  eBaseEnumeration = 4,  // the row holds a word list
  eBaseUnknown = 5,      // only in the not-found row
};

// Positions in the IFC4 enumerations IfcUnitEnum and IfcDerivedUnitEnum,
// counted from 0; distinct types tell the two one-value constructors of
// UnitKind apart.
enum class IfcUnitEnum : int32_t {};
enum class IfcDerivedUnitEnum : int32_t {};

// The IFC unit classification of a type: a unit or a derived unit, at most
// one of them set; -1 stands for none. Eight bytes, passed by value.
struct UnitKind {
  constexpr UnitKind() = default;
  constexpr explicit UnitKind(IfcUnitEnum u) : unit(static_cast<int32_t>(u)) {}
  constexpr explicit UnitKind(IfcDerivedUnitEnum d) : derivedUnit(static_cast<int32_t>(d)) {}

  int32_t unit = -1;
  int32_t derivedUnit = -1;
};

// One catalogue row. `enumeration` points to the type's word list, which the
// catalogue owns and keeps until the library unloads; null for types
// without one. A default-constructed row is the not-found row.
class WRENLIB_API TypeData {
 public:
  TypeData() = default;
  TypeData(eType number, std::wstring typeName, std::wstring unitSymbol,
           eIfcValueBaseTypes valueKind, UnitKind classification, const Enumeration* words)
      : type(number),
        name(std::move(typeName)),
        unit(std::move(unitSymbol)),
        unitKind(classification),
        baseType(valueKind),
        enumeration(words) {}

  eType type = eNotFound;
  std::wstring name;
  std::wstring unit;  // unit symbol, e.g. "m"; empty without a unit
  UnitKind unitKind;
  eIfcValueBaseTypes baseType = eBaseUnknown;
  const Enumeration* enumeration = nullptr;
};

// A copy of the row named `name`, else the not-found row.
WRENLIB_API TypeData GetTypeData(const std::wstring& name);
// A copy of the row numbered `type`, else the not-found row.
WRENLIB_API TypeData GetTypeData(eType type);

// The number of the row named `name`; eNotFound when there is none.
WRENLIB_API eType GetTypeID(const std::wstring& name);
// The row's name; empty when there is no row.
WRENLIB_API std::wstring GetTypeName(eType type);
// The row's unit symbol; empty when there is no row or no unit.
WRENLIB_API std::wstring GetUnit(eType type);
// The row's kind of value; eBaseUnknown when there is no row.
WRENLIB_API eIfcValueBaseTypes GetBaseType(eType type);
WRENLIB_API eIfcValueBaseTypes GetBaseType(const std::wstring& name);

// The row's word list, or a process-wide empty list (no items, no undefined
// item) when the row has none or there is no row. Valid until unload.
WRENLIB_API const Enumeration& GetEnumerationByType(eType type);

}  // namespace IFC_Type

#endif  // WRENLIB_IFC_IFCTYPECATALOGUE_H_
