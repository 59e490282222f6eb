/*
 * Maps each IFC value type, by name or by number, to its TypeData: name, unit symbol, unit kind,
 * base value type and, for enumerated types, a word list. The data sit in the static row table
 * kRows. The first look-up takes the catalogue's mutex, walks the rows once, creates one word-list
 * instance per enumerated type and fills two maps; every later look-up finds the maps non-empty
 * and only searches one of them under the same lock. Each getter returns a copy of the found
 * TypeData, or a default TypeData when nothing matches.
 */
#include "Wrenlib/IFC/IfcTypeCatalogue.h"

#include <map>
#include <memory>
#include <mutex>

#include "Wrenlib/IFC/internal/IfcNames.h"

namespace IFC_Type {

namespace {

// The one instance of word-list class T. Only the catalogue build sets it.
template <class T>
std::shared_ptr<T>& Instance() {
  // Each T gets its own function-local static, initialised on first call without a data race and
  // destroyed with the other statics when the library unloads. The Enumeration pointers stored in
  // TypeData point into these objects and stay valid while they are held here.
  static std::shared_ptr<T> instance;
  return instance;
}

// Makes a new instance of T the held one (releasing any held before) and
// returns it.
template <class T>
const Enumeration* Create() {
  // Assigning releases any earlier instance held for T. Create is reached only through kRows from
  // Build, and Build runs only while the maps are empty, so after a successful build each list has
  // been created once. The raw pointer returned goes into TypeData, while this shared_ptr keeps
  // the object alive.
  Instance<T>() = std::make_shared<T>();
  return Instance<T>().get();
}

// Unit(n) casts n to an IfcUnitEnum value and Derived(n) to an IfcDerivedUnitEnum value before
// building the UnitKind, so each row states which of the two enums its number belongs to.
// UnitKind() in a row stands for a type without a unit.
constexpr UnitKind Unit(int32_t u) { return UnitKind(IfcUnitEnum{u}); }
constexpr UnitKind Derived(int32_t d) { return UnitKind(IfcDerivedUnitEnum{d}); }

// One catalogue entry as written in kRows. Its fields run type, name, unit, unitKind, baseType,
// create. Build passes them to TypeData as type, name, unit, baseType, unitKind, enumeration, so a
// new field has to be placed correctly in both orders.
struct Row {
  eType type;
  // The address of a name constant, which can be taken during static initialisation even while the
  // string itself may not yet be constructed. Only Build dereferences it.
  const std::wstring* name;
  // Wide literal with the display symbol, using Unicode escapes for superscripts, middle dots and
  // the degree sign; it is an empty literal for types without a unit.
  const wchar_t* unit;
  UnitKind unitKind;
  eIfcValueBaseTypes baseType;
  const Enumeration* (*create)();  // null for types without a word list
};

// Read by the first look-up only, after load, when the name constants exist.
const Row kRows[] = {
    {eAbsorbedDoseMeasure, &AbsorbedDoseMeasure, L"Gy", Unit(0), eBaseReal, nullptr},
    {eAccelerationMeasure, &AccelerationMeasure, L"m/s\u00B2", Derived(31), eBaseReal, nullptr},
    {eAmountOfSubstanceMeasure, &AmountOfSubstanceMeasure, L"mol", Unit(1), eBaseReal, nullptr},
    {eAngularVelocityMeasure, &AngularVelocityMeasure, L"rad/s", Derived(0), eBaseReal, nullptr},
    {eAreaMeasure, &AreaMeasure, L"m\u00B2", Unit(2), eBaseReal, nullptr},
    {eBoolean, &Boolean, L"", UnitKind(), eBaseBoolean, nullptr},
    {eBoxAlignment, &BoxAlignment, L"", UnitKind(), eBaseEnumeration, &Create<cBoxAlignment>},
    {eComplexNumber, &ComplexNumber, L"", UnitKind(), eBaseText, nullptr},
    {eCompoundPlaneAngleMeasure, &CompoundPlaneAngleMeasure, L"", Derived(2), eBaseText, nullptr},
    {eContextDependentMeasure, &ContextDependentMeasure, L"", UnitKind(), eBaseReal, nullptr},
    {eCountMeasure, &CountMeasure, L"", UnitKind(), eBaseInteger, nullptr},
    {eCurvatureMeasure, &CurvatureMeasure, L"rad/m", Derived(32), eBaseReal, nullptr},
    {eDayInMonthNumber, &DayInMonthNumber, L"", UnitKind(), eBaseInteger, nullptr},
    {eDaylightSavingHour, &DaylightSavingHour, L"", UnitKind(), eBaseInteger, nullptr},
    {eDescriptiveMeasure, &DescriptiveMeasure, L"", UnitKind(), eBaseText, nullptr},
    {eDimensionCount, &DimensionCount, L"", UnitKind(), eBaseInteger, nullptr},
    {eDoseEquivalentMeasure, &DoseEquivalentMeasure, L"Sv", Unit(3), eBaseReal, nullptr},
    {eDynamicViscosityMeasure, &DynamicViscosityMeasure, L"Pa\u00B7s", Derived(3), eBaseReal,
     nullptr},
    {eElectricCapacitanceMeasure, &ElectricCapacitanceMeasure, L"F", Unit(4), eBaseReal, nullptr},
    {eElectricChargeMeasure, &ElectricChargeMeasure, L"C", Unit(5), eBaseReal, nullptr},
    {eElectricConductanceMeasure, &ElectricConductanceMeasure, L"S", Unit(6), eBaseReal, nullptr},
    {eElectricCurrentMeasure, &ElectricCurrentMeasure, L"A", Unit(7), eBaseReal, nullptr},
    {eElectricResistanceMeasure, &ElectricResistanceMeasure, L"ohm", Unit(8), eBaseReal, nullptr},
    {eElectricVoltageMeasure, &ElectricVoltageMeasure, L"V", Unit(9), eBaseReal, nullptr},
    {eEnergyMeasure, &EnergyMeasure, L"J", Unit(10), eBaseReal, nullptr},
    {eFontStyle, &FontStyle, L"", UnitKind(), eBaseEnumeration, &Create<cFontStyle>},
    {eFontVariant, &FontVariant, L"", UnitKind(), eBaseEnumeration, &Create<cFontVariant>},
    {eFontWeight, &FontWeight, L"", UnitKind(), eBaseEnumeration, &Create<cFontWeight>},
    {eForceMeasure, &ForceMeasure, L"N", Unit(11), eBaseReal, nullptr},
    {eFrequencyMeasure, &FrequencyMeasure, L"Hz", Unit(12), eBaseReal, nullptr},
    {eGloballyUniqueId, &GloballyUniqueId, L"", UnitKind(), eBaseText, nullptr},
    {eHeatFluxDensityMeasure, &HeatFluxDensityMeasure, L"W/m\u00B2", Derived(4), eBaseReal,
     nullptr},
    {eHeatingValueMeasure, &HeatingValueMeasure, L"J/kg", Derived(33), eBaseReal, nullptr},
    {eHourInDay, &HourInDay, L"", UnitKind(), eBaseInteger, nullptr},
    {eIdentifier, &Identifier, L"", UnitKind(), eBaseText, nullptr},
    {eIlluminanceMeasure, &IlluminanceMeasure, L"lx", Unit(13), eBaseReal, nullptr},
    {eInductanceMeasure, &InductanceMeasure, L"H", Unit(14), eBaseReal, nullptr},
    {eInteger, &Integer, L"", UnitKind(), eBaseInteger, nullptr},
    {eIntegerCountRateMeasure, &IntegerCountRateMeasure, L"1/s", Derived(5), eBaseInteger, nullptr},
    {eIonConcentrationMeasure, &IonConcentrationMeasure, L"g/L", Derived(34), eBaseReal, nullptr},
    {eIsothermalMoistureCapacityMeasure, &IsothermalMoistureCapacityMeasure, L"m\u00B3/kg",
     Derived(6), eBaseReal, nullptr},
    {eKinematicViscosityMeasure, &KinematicViscosityMeasure, L"m\u00B2/s", Derived(7), eBaseReal,
     nullptr},
    {eLabel, &Label, L"", UnitKind(), eBaseText, nullptr},
    {eLengthMeasure, &LengthMeasure, L"m", Unit(15), eBaseReal, nullptr},
    {eLinearForceMeasure, &LinearForceMeasure, L"N/m", Derived(24), eBaseReal, nullptr},
    {eLinearMomentMeasure, &LinearMomentMeasure, L"Ns", Derived(23), eBaseReal, nullptr},
    {eLinearStiffnessMeasure, &LinearStiffnessMeasure, L"N/m", Derived(28), eBaseReal, nullptr},
    {eLinearVelocityMeasure, &LinearVelocityMeasure, L"m/s", Derived(8), eBaseReal, nullptr},
    {eLogical, &Logical, L"", UnitKind(), eBaseEnumeration, &Create<cLogical>},
    {eLuminousFluxMeasure, &LuminousFluxMeasure, L"lm", Unit(16), eBaseReal, nullptr},
    {eLuminousIntensityMeasure, &LuminousIntensityMeasure, L"cd", Unit(17), eBaseReal, nullptr},
    {eMagneticFluxDensityMeasure, &MagneticFluxDensityMeasure, L"T", Unit(18), eBaseReal, nullptr},
    {eMagneticFluxMeasure, &MagneticFluxMeasure, L"Wb", Unit(19), eBaseReal, nullptr},
    {eMassDensityMeasure, &MassDensityMeasure, L"kg/m\u00B3", Derived(9), eBaseReal, nullptr},
    {eMassFlowRateMeasure, &MassFlowRateMeasure, L"kg/s", Derived(10), eBaseReal, nullptr},
    {eMassMeasure, &MassMeasure, L"kg", Unit(20), eBaseReal, nullptr},
    {eMassPerLengthMeasure, &MassPerLengthMeasure, L"kg/m", Derived(36), eBaseReal, nullptr},
    {eMinuteInHour, &MinuteInHour, L"", UnitKind(), eBaseInteger, nullptr},
    {eModulusOfElasticityMeasure, &ModulusOfElasticityMeasure, L"N/m\u00B2", Derived(26), eBaseReal,
     nullptr},
    {eModulusOfLinearSubgradeReactionMeasure, &ModulusOfLinearSubgradeReactionMeasure, L"N/m\u00B2",
     Derived(37), eBaseReal, nullptr},
    {eModulusOfRotationalSubgradeReactionMeasure, &ModulusOfRotationalSubgradeReactionMeasure,
     L"Nm/m\u00B7rad", Derived(38), eBaseReal, nullptr},
    {eModulusOfSubgradeReactionMeasure, &ModulusOfSubgradeReactionMeasure, L"N/m\u00B3",
     Derived(30), eBaseReal, nullptr},
    {eMoistureDiffusivityMeasure, &MoistureDiffusivityMeasure, L"m\u00B3/s", Derived(11), eBaseReal,
     nullptr},
    {eMolecularWeightMeasure, &MolecularWeightMeasure, L"g/mol", Derived(12), eBaseReal, nullptr},
    {eMomentOfInertiaMeasure, &MomentOfInertiaMeasure, L"m\u2074", Derived(22), eBaseReal, nullptr},
    {eMonetaryMeasure, &MonetaryMeasure, L"", UnitKind(), eBaseReal, nullptr},
    {eMonthInYearNumber, &MonthInYearNumber, L"", UnitKind(), eBaseInteger, nullptr},
    {eNormalisedRatioMeasure, &NormalisedRatioMeasure, L"", UnitKind(), eBaseReal, nullptr},
    {eNumericMeasure, &NumericMeasure, L"", UnitKind(), eBaseReal, nullptr},
    {eParameterValue, &ParameterValue, L"", UnitKind(), eBaseReal, nullptr},
    {ePHMeasure, &PHMeasure, L"mol/l", Derived(39), eBaseReal, nullptr},
    {ePlanarForceMeasure, &PlanarForceMeasure, L"N/m\u00B2", Derived(25), eBaseReal, nullptr},
    {ePlaneAngleMeasure, &PlaneAngleMeasure, L"\u00B0", Unit(21), eBaseReal, nullptr},
    {ePositiveLengthMeasure, &PositiveLengthMeasure, L"m", Unit(15), eBaseReal, nullptr},
    {ePositivePlaneAngleMeasure, &PositivePlaneAngleMeasure, L"\u00B0", Unit(21), eBaseReal,
     nullptr},
    {ePositiveRatioMeasure, &PositiveRatioMeasure, L"", UnitKind(), eBaseReal, nullptr},
    {ePowerMeasure, &PowerMeasure, L"W", Unit(22), eBaseReal, nullptr},
    {ePresentableText, &PresentableText, L"", UnitKind(), eBaseText, nullptr},
    {ePressureMeasure, &PressureMeasure, L"Pa", Unit(23), eBaseReal, nullptr},
    {eQuantityArea, &QuantityArea, L"m\u00B2", Unit(2), eBaseReal, nullptr},
    {eQuantityCount, &QuantityCount, L"", UnitKind(), eBaseInteger, nullptr},
    {eQuantityLength, &QuantityLength, L"m", Unit(15), eBaseReal, nullptr},
    {eQuantityVolume, &QuantityVolume, L"m\u00B3", Unit(28), eBaseReal, nullptr},
    {eQuantityWeight, &QuantityWeight, L"kg", Unit(20), eBaseReal, nullptr},
    {eQuantityTime, &QuantityTime, L"s", Unit(27), eBaseReal, nullptr},
    {eRadioActivityMeasure, &RadioActivityMeasure, L"Bq", Unit(24), eBaseReal, nullptr},
    {eRatioMeasure, &RatioMeasure, L"", UnitKind(), eBaseReal, nullptr},
    {eReal, &Real, L"", UnitKind(), eBaseReal, nullptr},
    {eRotationalFrequencyMeasure, &RotationalFrequencyMeasure, L"1/s", Derived(20), eBaseReal,
     nullptr},
    {eRotationalMassMeasure, &RotationalMassMeasure, L"kg\u00B7m\u00B2", Derived(40), eBaseReal,
     nullptr},
    {eRotationalStiffnessMeasure, &RotationalStiffnessMeasure, L"Nm/rad", Derived(29), eBaseReal,
     nullptr},
    {eSecondInMinute, &SecondInMinute, L"", UnitKind(), eBaseInteger, nullptr},
    {eSectionModulusMeasure, &SectionModulusMeasure, L"m\u00B3", Derived(42), eBaseReal, nullptr},
    {eSectionalAreaIntegralMeasure, &SectionalAreaIntegralMeasure, L"m\u2075", Derived(41),
     eBaseReal, nullptr},
    {eShearModulusMeasure, &ShearModulusMeasure, L"N/m\u00B2", Derived(27), eBaseReal, nullptr},
    {eSolidAngleMeasure, &SolidAngleMeasure, L"sr", Unit(25), eBaseReal, nullptr},
    {eSoundPowerMeasure, &SoundPowerMeasure, L"W", Derived(44), eBaseReal, nullptr},
    {eSoundPowerLevelMeasure, &SoundPowerLevelMeasure, L"dB", Derived(43), eBaseReal, nullptr},
    {eSoundPressureMeasure, &SoundPressureMeasure, L"Pa", Derived(46), eBaseReal, nullptr},
    {eSoundPressureLevelMeasure, &SoundPressureLevelMeasure, L"dB", Derived(45), eBaseReal,
     nullptr},
    {eSpecificHeatCapacityMeasure, &SpecificHeatCapacityMeasure, L"J/kg\u00B7K", Derived(13),
     eBaseReal, nullptr},
    {eSpecularExponent, &SpecularExponent, L"", UnitKind(), eBaseReal, nullptr},
    {eSpecularRoughness, &SpecularRoughness, L"", UnitKind(), eBaseReal, nullptr},
    {eText, &Text, L"", UnitKind(), eBaseText, nullptr},
    {eTextAlignment, &TextAlignment, L"", UnitKind(), eBaseEnumeration, &Create<cTextAlignment>},
    {eTextDecoration, &TextDecoration, L"", UnitKind(), eBaseEnumeration, &Create<cTextDecoration>},
    {eTextFontName, &TextFontName, L"", UnitKind(), eBaseText, nullptr},
    {eTextTransformation, &TextTransformation, L"", UnitKind(), eBaseText, nullptr},
    {eThermalAdmittanceMeasure, &ThermalAdmittanceMeasure, L"W/m\u00B2\u00B7K", Derived(14),
     eBaseReal, nullptr},
    {eTemperatureGradientMeasure, &TemperatureGradientMeasure, L"K/m", Derived(47), eBaseReal,
     nullptr},
    {eThermalConductivityMeasure, &ThermalConductivityMeasure, L"W/m\u00B7K", Derived(15),
     eBaseReal, nullptr},
    {eThermalExpansionCoefficientMeasure, &ThermalExpansionCoefficientMeasure, L"1/K", Derived(49),
     eBaseReal, nullptr},
    {eThermalResistanceMeasure, &ThermalResistanceMeasure, L"m\u00B2\u00B7K/W", Derived(16),
     eBaseReal, nullptr},
    {eThermalTransmittanceMeasure, &ThermalTransmittanceMeasure, L"W/m\u00B2\u00B7K", Derived(17),
     eBaseReal, nullptr},
    {eThermodynamicTemperatureMeasure, &ThermodynamicTemperatureMeasure, L"K", Unit(26), eBaseReal,
     nullptr},
    {eTimeMeasure, &TimeMeasure, L"s", Unit(27), eBaseReal, nullptr},
    {eTimeStamp, &TimeStamp, L"", UnitKind(), eBaseInteger, nullptr},
    {eTorqueMeasure, &TorqueMeasure, L"Nm", Derived(21), eBaseReal, nullptr},
    {eVaporPermeabilityMeasure, &VaporPermeabilityMeasure, L"kg/s\u00B7m\u00B2\u00B7Pa",
     Derived(18), eBaseReal, nullptr},
    {eVolumeMeasure, &VolumeMeasure, L"m\u00B3", Unit(28), eBaseReal, nullptr},
    {eVolumetricFlowRateMeasure, &VolumetricFlowRateMeasure, L"m\u00B3/s", Derived(19), eBaseReal,
     nullptr},
    {eWarpingConstantMeasure, &WarpingConstantMeasure, L"m\u2076", Derived(50), eBaseReal, nullptr},
    {eWarpingMomentMeasure, &WarpingMomentMeasure, L"N\u00B7m\u00B2", Derived(51), eBaseReal,
     nullptr},
    {eYearNumber, &YearNumber, L"", UnitKind(), eBaseInteger, nullptr},
    {eCalendarDate, &CalendarDate, L"", UnitKind(), eBaseText, nullptr},
    {eLocalTime, &LocalTime, L"", UnitKind(), eBaseText, nullptr},
    {eTESSARONOldVariables, &TESSARONOldVariables, L"", UnitKind(), eBaseText, nullptr},
    {eXML, &XML, L"", UnitKind(), eBaseText, nullptr},
    {eFAMILYTYPE, &FAMILYTYPE, L"", UnitKind(), eBaseText, nullptr},
    {eExternalReference, &ExternalReference, L"", UnitKind(), eBaseText, nullptr},
    {eClassificationReference, &ClassificationReference, L"", UnitKind(), eBaseText, nullptr},
    {ePEnum_LightFixtureMountingType, &PEnum_LightFixtureMountingType, L"", UnitKind(),
     eBaseEnumeration, &Create<cPEnum_LightFixtureMountingType>},
    {ePEnum_LightFixturePlacingType, &PEnum_LightFixturePlacingType, L"", UnitKind(),
     eBaseEnumeration, &Create<cPEnum_LightFixturePlacingType>},
    {ePEnum_LampMountingLocation, &PEnum_LampMountingLocation, L"", UnitKind(), eBaseEnumeration,
     &Create<cPEnum_LampMountingLocation>},
    {ePEnum_LampMountingType, &PEnum_LampMountingType, L"", UnitKind(), eBaseEnumeration,
     &Create<cPEnum_LampMountingType>},
    {ePEnum_LightDistribution, &PEnum_LightDistribution, L"", UnitKind(), eBaseEnumeration,
     &Create<cPEnum_LightDistribution>},
    {ePEnum_LightType, &PEnum_LightType, L"", UnitKind(), eBaseEnumeration,
     &Create<cPEnum_LightType>},
    {ePEnum_ToiletType, &PEnum_ToiletType, L"", UnitKind(), eBaseEnumeration,
     &Create<cPEnum_ToiletType>},
    {ePEnum_ToiletPanType, &PEnum_ToiletPanType, L"", UnitKind(), eBaseEnumeration,
     &Create<cPEnum_ToiletPanType>},
    {ePEnum_SanitaryMounting, &PEnum_SanitaryMounting, L"", UnitKind(), eBaseEnumeration,
     &Create<cPEnum_SanitaryMounting>},
    {ePEnum_FanDischargeType, &PEnum_FanDischargeType, L"", UnitKind(), eBaseEnumeration,
     &Create<cPEnum_FanDischargeType>},
    {ePEnum_FanApplicationType, &PEnum_FanApplicationType, L"", UnitKind(), eBaseEnumeration,
     &Create<cPEnum_FanApplicationType>},
    {ePEnum_FanCoilPosition, &PEnum_FanCoilPosition, L"", UnitKind(), eBaseEnumeration,
     &Create<cPEnum_FanCoilPosition>},
    {ePEnum_FanMotorPosition, &PEnum_FanMotorPosition, L"", UnitKind(), eBaseEnumeration,
     &Create<cPEnum_FanMotorPosition>},
    {ePEnum_FanMountingType, &PEnum_FanMountingType, L"", UnitKind(), eBaseEnumeration,
     &Create<cPEnum_FanMountingType>},
    {ePEnum_CentrifugalFanDischargePosition, &PEnum_CentrifugalFanDischargePosition, L"",
     UnitKind(), eBaseEnumeration, &Create<cPEnum_CentrifugalFanDischargePosition>},
    {ePEnum_CentrifugalFanRotation, &PEnum_CentrifugalFanRotation, L"", UnitKind(),
     eBaseEnumeration, &Create<cPEnum_CentrifugalFanRotation>},
    {ePEnum_CentrifugalFanArrangement, &PEnum_CentrifugalFanArrangement, L"", UnitKind(),
     eBaseEnumeration, &Create<cPEnum_CentrifugalFanArrangement>},
    {ePEnum_PumpBaseType, &PEnum_PumpBaseType, L"", UnitKind(), eBaseEnumeration,
     &Create<cPEnum_PumpBaseType>},
    {ePEnum_PumpDriveConnectionType, &PEnum_PumpDriveConnectionType, L"", UnitKind(),
     eBaseEnumeration, &Create<cPEnum_PumpDriveConnectionType>},
    {ePEnum_DamperSizingMethod, &PEnum_DamperSizingMethod, L"", UnitKind(), eBaseEnumeration,
     &Create<cPEnum_DamperSizingMethod>},
    {ePEnum_FlowMeterPurpose, &PEnum_FlowMeterPurpose, L"", UnitKind(), eBaseEnumeration,
     &Create<cPEnum_FlowMeterPurpose>},
    {ePEnum_TankComposition, &PEnum_TankComposition, L"", UnitKind(), eBaseEnumeration,
     &Create<cPEnum_TankComposition>},
    {ePEnum_AirTerminalAirflowType, &PEnum_AirTerminalAirflowType, L"", UnitKind(),
     eBaseEnumeration, &Create<cPEnum_AirTerminalAirflowType>},
    {ePEnum_AirTerminalLocation, &PEnum_AirTerminalLocation, L"", UnitKind(), eBaseEnumeration,
     &Create<cPEnum_AirTerminalLocation>},
    {eMaterial, &Material, L"", UnitKind(), eBaseText, nullptr},
    {ePEnum_SpaceHeaterTemperatureClassification, &PEnum_SpaceHeaterTemperatureClassification, L"",
     UnitKind(), eBaseEnumeration, &Create<cPEnum_SpaceHeaterTemperatureClassification>},
    {ePEnum_HeatingSource, &PEnum_HeatingSource, L"", UnitKind(), eBaseEnumeration,
     &Create<cPEnum_HeatingSource>},
    {ePEnum_ElementStatus, &PEnum_ElementStatus, L"", UnitKind(), eBaseEnumeration,
     &Create<cPEnum_ElementStatus>},
};

// The built catalogue: both maps hold a TypeData for each row of kRows, one keyed by the name text
// and one by the type number, and the mutex guards both. Keys are compared exactly, and a later
// row with a key already in use would replace the earlier entry in that map.
struct Catalogue {
  std::mutex lock;
  std::map<std::wstring, TypeData> byName;
  std::map<int32_t, TypeData> byNumber;
};

// A function-local static, so the mutex exists before the first lock whatever the static
// initialisation order of other files.
Catalogue& TheCatalogue() {
  static Catalogue catalogue;
  return catalogue;
}

// Fills both maps; the caller holds the lock. Built aside and moved in, so a
// failed build leaves both maps empty for the next look-up to retry.
void Build(Catalogue& catalogue) {
  // Local maps; the catalogue itself is touched only by the two swaps at the end.
  std::map<std::wstring, TypeData> byName;
  std::map<int32_t, TypeData> byNumber;
  for (const Row& row : kRows) {
    // Enumerated rows create their word list here, one new instance per row and build. Rows with a
    // null create get a null enumeration, which GetEnumerationByType later turns into the empty
    // list.
    const Enumeration* enumeration = row.create != nullptr ? row.create() : nullptr;
    // The name constant is copied into TypeData here, so later look-ups never read kRows again.
    TypeData data(row.type, *row.name, row.unit, row.baseType, row.unitKind, enumeration);
    // byName receives a copy first and byNumber then takes data by move. In the other order data's
    // strings would be moved-from before the copy, and byName would map to an emptied entry.
    byName[data.name] = data;
    // The eType value converts to the int32_t key of byNumber.
    byNumber[data.type] = std::move(data);
  }
  // Swapping puts the new maps in the catalogue and the old, empty ones in the locals, to be
  // destroyed on return. An exception from a create call or an insertion leaves the function
  // before this point, so the catalogue stays empty and the next look-up builds again.
  catalogue.byName.swap(byName);
  catalogue.byNumber.swap(byNumber);
}

}  // namespace

// Holds the lock across the build check, the search and the copy, so concurrent first calls build
// only once and readers never see a half-filled map. The found entry is copied out, so the result
// stays valid after the lock is released. An unknown name, the empty name included, gives a
// default TypeData, and an exception from Build reaches the caller with the lock released.
TypeData GetTypeData(const std::wstring& name) {
  Catalogue& catalogue = TheCatalogue();
  std::lock_guard<std::mutex> hold(catalogue.lock);
  if (catalogue.byName.empty()) Build(catalogue);
  auto found = catalogue.byName.find(name);
  return found != catalogue.byName.end() ? found->second : TypeData();
}

// Same as the name look-up, keyed by the type number. byName and byNumber are swapped in together,
// so either test finds both built or both empty.
TypeData GetTypeData(eType type) {
  Catalogue& catalogue = TheCatalogue();
  std::lock_guard<std::mutex> hold(catalogue.lock);
  if (catalogue.byNumber.empty()) Build(catalogue);
  auto found = catalogue.byNumber.find(type);
  return found != catalogue.byNumber.end() ? found->second : TypeData();
}

// An unknown name gives the type field of a default TypeData rather than an error.
eType GetTypeID(const std::wstring& name) { return GetTypeData(name).type; }

// Each of these getters does a full locked look-up and copies the whole TypeData to return one
// field, so reading several fields of one type costs less through a single GetTypeData call.
std::wstring GetTypeName(eType type) { return GetTypeData(type).name; }

std::wstring GetUnit(eType type) { return GetTypeData(type).unit; }

eIfcValueBaseTypes GetBaseType(eType type) { return GetTypeData(type).baseType; }

// Looks up by name rather than number, for a type known only by its text.
eIfcValueBaseTypes GetBaseType(const std::wstring& name) { return GetTypeData(name).baseType; }

// Types without a word list, and unknown types, get the static empty Enumeration, on which
// SearchItem and GetUndefinedValue return false and operator[] returns an empty string. The empty
// list and the created lists both live until the library unloads, so the returned const reference
// may be kept.
const Enumeration& GetEnumerationByType(eType type) {
  static const Enumeration empty;
  const Enumeration* enumeration = GetTypeData(type).enumeration;
  return enumeration != nullptr ? *enumeration : empty;
}

}  // namespace IFC_Type
