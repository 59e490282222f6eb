// The conversion of Revit parameter-type names, some quantity names of walls,
// doors and windows, stairs and roofs, and seven IFC type names to IFC
// value-type names. Filled on first use.
#include <map>

#include "Types/Base/Convert.h"
#include "Types/Base/internal/OrOnException.h"
#include "Wrenlib/IFC/IfcNames.h"
#include "Wrenlib/IFC/Revit.h"
#include "Wrenlib/IFC/internal/RevitTables.h"

namespace Revit {
namespace DB {

namespace tables {

// Grouped by IFC type. Keys are stored as they are written by the host,
// misspellings included ("LENGHT_2", "PIPE_INSUlATION_THICKNESS").
const ConversionRow kConversions[173] = {
    {L"ACCELERATION", &IFC_Type::AccelerationMeasure},
    {L"AREA", &IFC_Type::AreaMeasure},
    {L"REINFORCEMENT_AREA", &IFC_Type::AreaMeasure},
    {L"SECTION_AREA", &IFC_Type::AreaMeasure},
    {L"SURFACE_AREA", &IFC_Type::AreaMeasure},
    {L"NETSIDEAREA_1", &IFC_Type::AreaMeasure},
    {L"NETSIDEAREA_2", &IFC_Type::AreaMeasure},
    {L"GROSSSIDEAREA_1", &IFC_Type::AreaMeasure},
    {L"GROSSSIDEAREA_2", &IFC_Type::AreaMeasure},
    {L"STEPS_UPPER_SURFACE", &IFC_Type::AreaMeasure},
    {L"AVARAGE_SURFACE_ON_ONE_STEP", &IFC_Type::AreaMeasure},
    {L"UPPER_SIDE_AREA", &IFC_Type::AreaMeasure},
    {L"LOWER_SIDE_AREA", &IFC_Type::AreaMeasure},
    {L"TOTAL_SURFACE", &IFC_Type::AreaMeasure},
    {L"YESNO", &IFC_Type::Boolean},
    {L"IfcBoolean", &IFC_Type::Boolean},
    {L"STEP_NUMBER", &IFC_Type::CountMeasure},
    {L"HVAC_VISCOSITY", &IFC_Type::DynamicViscosityMeasure},
    {L"PIPING_VISCOSITY", &IFC_Type::DynamicViscosityMeasure},
    {L"ELECTRICAL_CURRENT", &IFC_Type::ElectricCurrentMeasure},
    {L"ELECTRICAL_RESISTIVITY", &IFC_Type::ElectricResistanceMeasure},
    {L"ELECTRICAL_POTENTIAL", &IFC_Type::ElectricVoltageMeasure},
    {L"ENERGY", &IFC_Type::EnergyMeasure},
    {L"HVAC_ENERGY", &IFC_Type::EnergyMeasure},
    {L"FORCE", &IFC_Type::ForceMeasure},
    {L"UNIT_WEIGHT", &IFC_Type::ForceMeasure},
    {L"WEIGHT", &IFC_Type::ForceMeasure},
    {L"ROTATION", &IFC_Type::FrequencyMeasure},
    {L"STRUCTURAL_FREQUENCY", &IFC_Type::FrequencyMeasure},
    {L"PULSATION", &IFC_Type::FrequencyMeasure},
    {L"HVAC_AIRFLOW_DENSITY", &IFC_Type::FrequencyMeasure},
    {L"HVAC_AIRFLOW_DIVIDED_BY_VOLUME", &IFC_Type::FrequencyMeasure},
    {L"ELECTRICAL_FREQUENCY", &IFC_Type::FrequencyMeasure},
    {L"HVAC_POWER_DENSITY", &IFC_Type::HeatFluxDensityMeasure},
    {L"HVAC_COOLING_LOAD_DIVIDED_BY_AREA", &IFC_Type::HeatFluxDensityMeasure},
    {L"HVAC_HEATING_LOAD_DIVIDED_BY_AREA", &IFC_Type::HeatFluxDensityMeasure},
    {L"ELECTRICAL_POWER_DENSITY", &IFC_Type::HeatFluxDensityMeasure},
    {L"HVAC_SPECIFIC_HEAT_OF_VAPORIZATION", &IFC_Type::HeatingValueMeasure},
    {L"IfcIdentifier", &IFC_Type::Identifier},
    {L"ELECTRICAL_ILLUMINANCE", &IFC_Type::IlluminanceMeasure},
    {L"INTEGER", &IFC_Type::Integer},
    {L"NOOFPOLES", &IFC_Type::Integer},
    {L"ROOF_PLANES", &IFC_Type::Integer},
    {L"EDGES", &IFC_Type::Integer},
    {L"IfcInteger", &IFC_Type::Integer},
    {L"CURRENCY", &IFC_Type::Label},
    {L"MATERIAL", &IFC_Type::Label},
    {L"IMAGE", &IFC_Type::Label},
    {L"IfcLabel", &IFC_Type::Label},
    {L"LENGTH", &IFC_Type::LengthMeasure},
    {L"DISPLACEMENT/DEFLECTION", &IFC_Type::LengthMeasure},
    {L"REINFORCEMENT_LENGTH", &IFC_Type::LengthMeasure},
    {L"REINFORCEMENT_AREA_PER_UNIT_LENGTH", &IFC_Type::LengthMeasure},
    {L"REINFORCEMENT_SPACING", &IFC_Type::LengthMeasure},
    {L"REINFORCEMENT_COVER", &IFC_Type::LengthMeasure},
    {L"BAR_DIAMETER", &IFC_Type::LengthMeasure},
    {L"CRACK_WIDTH", &IFC_Type::LengthMeasure},
    {L"SECTION_DIMENSION", &IFC_Type::LengthMeasure},
    {L"HVAC_DUCT_SIZE", &IFC_Type::LengthMeasure},
    {L"HVAC_CROSS_SECTION", &IFC_Type::LengthMeasure},
    {L"HVAC_ROUGHNESS", &IFC_Type::LengthMeasure},
    {L"HVAC_DUCT_INSULATION_THICKNESS", &IFC_Type::LengthMeasure},
    {L"HVAC_DUCT_LINING_THICKNESS", &IFC_Type::LengthMeasure},
    {L"WIRE_SIZE", &IFC_Type::LengthMeasure},
    {L"CABLETRAY_SIZE", &IFC_Type::LengthMeasure},
    {L"CONDUIT_SIZE", &IFC_Type::LengthMeasure},
    {L"PIPE_SIZE", &IFC_Type::LengthMeasure},
    {L"PIPING_ROUGHNESS", &IFC_Type::LengthMeasure},
    {L"PIPE_INSUlATION_THICKNESS", &IFC_Type::LengthMeasure},
    {L"PIPE_DIMENSION", &IFC_Type::LengthMeasure},
    {L"LENGTH_1", &IFC_Type::LengthMeasure},
    {L"LENGHT_2", &IFC_Type::LengthMeasure},
    {L"ORIGINAL_HEIGHT", &IFC_Type::LengthMeasure},
    {L"FRAME_DEPTH", &IFC_Type::LengthMeasure},
    {L"FRAME_WIDTH", &IFC_Type::LengthMeasure},
    {L"INTERIOR_SILL_THRESHOLD_THICKNESS", &IFC_Type::LengthMeasure},
    {L"INTERIOR_SILL_THRESHOLD_WIDTH", &IFC_Type::LengthMeasure},
    {L"EXTERIOR_SILL_THRESHOLD_THICKNESS", &IFC_Type::LengthMeasure},
    {L"EXTERIOR_SILL_THRESHOLD_WIDTH", &IFC_Type::LengthMeasure},
    {L"AVARAGE_RISER_HEIGHT", &IFC_Type::LengthMeasure},
    {L"AVARAGE_RISER_THICKNESS", &IFC_Type::LengthMeasure},
    {L"COVER_WIDTH", &IFC_Type::LengthMeasure},
    {L"SUPPORT_THICKNESS_ON_RIGHT_SIDE", &IFC_Type::LengthMeasure},
    {L"SUPPORT_WIDTH_ON_RIGHT_SIDE", &IFC_Type::LengthMeasure},
    {L"SUPPORT_THICKNESS_ON_LEFT_SIDE", &IFC_Type::LengthMeasure},
    {L"SUPPORT_WIDTH_ON_LEFT_SIDE", &IFC_Type::LengthMeasure},
    {L"ROOF_WIDTH", &IFC_Type::LengthMeasure},
    {L"HORIZONTAL_RIDGES_LENGTH", &IFC_Type::LengthMeasure},
    {L"NOT_HORIZONTAL_RIDGES_LENGTH", &IFC_Type::LengthMeasure},
    {L"NEGATIVE_RIDGES_LENGTH", &IFC_Type::LengthMeasure},
    {L"INTERNAL_RIDGES_LENGTH", &IFC_Type::LengthMeasure},
    {L"GUTTER_LENGTH", &IFC_Type::LengthMeasure},
    {L"SIDE_EDGES_LENGTH_NO_GUTTER", &IFC_Type::LengthMeasure},
    {L"LINEAR_FORCE", &IFC_Type::LinearForceMeasure},
    {L"POINT_SPRING_COEFFICIENT", &IFC_Type::LinearForceMeasure},
    {L"LINEAR_SPRING_COEFFICIENT", &IFC_Type::LinearForceMeasure},
    {L"AREA_SPRING_COEFFICIENT", &IFC_Type::LinearForceMeasure},
    {L"WEIGHT_PER_UNIT_LENGTH", &IFC_Type::LinearForceMeasure},
    {L"MOMENT", &IFC_Type::LinearMomentMeasure},
    {L"LINEAR_MOMENT", &IFC_Type::LinearMomentMeasure},
    {L"VELOCITY", &IFC_Type::LinearVelocityMeasure},
    {L"HVAC_VELOCITY", &IFC_Type::LinearVelocityMeasure},
    {L"PIPING_VELOCITY", &IFC_Type::LinearVelocityMeasure},
    {L"IfcLogical", &IFC_Type::Logical},
    {L"ELECTRICAL_LUMINOUS_FLUX", &IFC_Type::LuminousFluxMeasure},
    {L"ELECTRICAL_LUMINOUS_INTENSITY", &IFC_Type::LuminousIntensityMeasure},
    {L"MASS_DENSITY", &IFC_Type::MassDensityMeasure},
    {L"HVAC_DENSITY", &IFC_Type::MassDensityMeasure},
    {L"PIPING_DENSITY", &IFC_Type::MassDensityMeasure},
    {L"MASS", &IFC_Type::MassMeasure},
    {L"PIPE_MASS", &IFC_Type::MassMeasure},
    {L"MASS_PER_UNIT_LENGTH", &IFC_Type::MassPerLengthMeasure},
    {L"PIPE_MASS_PER_UNIT_LENGTH", &IFC_Type::MassPerLengthMeasure},
    {L"MOMENT_OF_INERTIA", &IFC_Type::MomentOfInertiaMeasure},
    {L"AREA_FORCE", &IFC_Type::PlanarForceMeasure},
    {L"STRESS", &IFC_Type::PlanarForceMeasure},
    {L"ANGLE", &IFC_Type::PlaneAngleMeasure},
    {L"HVAC_SLOPE", &IFC_Type::PlaneAngleMeasure},
    {L"PIPING_SLOPE", &IFC_Type::PlaneAngleMeasure},
    {L"HVAC_POWER", &IFC_Type::PowerMeasure},
    {L"HVAC_HEAT_GAIN", &IFC_Type::PowerMeasure},
    {L"HVAC_COOLING_LOAD", &IFC_Type::PowerMeasure},
    {L"HVAC_HEATING_LOAD", &IFC_Type::PowerMeasure},
    {L"ELECTRICAL_WATTAGE", &IFC_Type::PowerMeasure},
    {L"ELECTRICAL_POWER", &IFC_Type::PowerMeasure},
    {L"ELECTRICAL_APPARENT_POWER", &IFC_Type::PowerMeasure},
    {L"HVAC_PRESSURE", &IFC_Type::PressureMeasure},
    {L"PIPING_PRESSURE", &IFC_Type::PressureMeasure},
    {L"NUMBER", &IFC_Type::Real},
    {L"SLOPE", &IFC_Type::Real},
    {L"MASS_PER_UNIT_AREA", &IFC_Type::Real},
    {L"SECTION_PROPERTY", &IFC_Type::Real},
    {L"HVAC_FRICTION", &IFC_Type::Real},
    {L"HVAC_COOLING_LOAD_DIVIDED_BY_VOLUME", &IFC_Type::Real},
    {L"HVAC_HEATING_LOAD_DIVIDED_BY_VOLUME", &IFC_Type::Real},
    {L"HVAC_AIRFLOW_DIVIDED_BY_COOLING_LOAD", &IFC_Type::Real},
    {L"HVAC_AREA_DIVIDED_BY_COOLING_LOAD", &IFC_Type::Real},
    {L"HVAC_AREA_DIVIDED_BY_HEATING_LOAD", &IFC_Type::Real},
    {L"HVAC_FACTOR", &IFC_Type::Real},
    {L"ELECTRICAL_LUMINANCE", &IFC_Type::Real},
    {L"ELECTRICAL_EFFICACY", &IFC_Type::Real},
    {L"ELECTRICAL_DEMAND_FACTOR", &IFC_Type::Real},
    {L"PIPING_FRICTION", &IFC_Type::Real},
    {L"HVAC_THERMAL_MASS", &IFC_Type::Real},
    {L"IfcReal", &IFC_Type::Real},
    {L"ROTATIONAL_POINT_SPRING_COEFFICIENT", &IFC_Type::RotationalStiffnessMeasure},
    {L"ROTATIONAL_LINEAR_SPRING_COEFFICIENT", &IFC_Type::RotationalStiffnessMeasure},
    {L"SECTION_MODULUS", &IFC_Type::SectionModulusMeasure},
    {L"HVAC_SPECIFIC_HEAT", &IFC_Type::SpecificHeatCapacityMeasure},
    {L"TEXT", &IFC_Type::Text},
    {L"URL", &IFC_Type::Text},
    {L"LOADCLASSIFICATION", &IFC_Type::Text},
    {L"INVALID", &IFC_Type::Text},
    {L"IfcText", &IFC_Type::Text},
    {L"HVAC_THERMAL_CONDUCTIVITY", &IFC_Type::ThermalConductivityMeasure},
    {L"THERMAL_EXPANSION_COEFFICIENT", &IFC_Type::ThermalExpansionCoefficientMeasure},
    {L"HVAC_THERMAL_RESISTANCE", &IFC_Type::ThermalResistanceMeasure},
    {L"HVAC_COEFFICIENT_OF_HEAT_TRANSFER", &IFC_Type::ThermalTransmittanceMeasure},
    {L"HVAC_TEMPERATURE", &IFC_Type::ThermodynamicTemperatureMeasure},
    {L"COLOR_TEMPERATURE", &IFC_Type::ThermodynamicTemperatureMeasure},
    {L"ELECTRICAL_TEMPERATURE", &IFC_Type::ThermodynamicTemperatureMeasure},
    {L"PIPING_TEMPERATURE", &IFC_Type::ThermodynamicTemperatureMeasure},
    {L"PERIOD", &IFC_Type::TimeMeasure},
    {L"HVAC_PERMEABILITY", &IFC_Type::VaporPermeabilityMeasure},
    {L"VOLUME", &IFC_Type::VolumeMeasure},
    {L"REINFORCEMENT_VOLUME", &IFC_Type::VolumeMeasure},
    {L"PIPING_VOLUME", &IFC_Type::VolumeMeasure},
    {L"THE_STRAIR_SOLID_VOLUME", &IFC_Type::VolumeMeasure},
    {L"ROOF_VOLUME", &IFC_Type::VolumeMeasure},
    {L"HVAC_AIR_FLOW", &IFC_Type::VolumetricFlowRateMeasure},
    {L"PIPING_FLOW", &IFC_Type::VolumetricFlowRateMeasure},
    {L"FIXTUREUNIT", &IFC_Type::VolumetricFlowRateMeasure},
    {L"WARPING_CONSTANT", &IFC_Type::WarpingConstantMeasure},
};

}  // namespace tables

namespace {

// Built on first use, after load, when the name constants exist.
const std::map<std::wstring, std::wstring>& Conversions() {
  // The table is copied into a function-local static, so C++ initializes it once even when several
  // threads make the first call together; if the fill throws (only lack of memory can), the static
  // stays uninitialized and the next call tries again. After that the map is only read, so
  // concurrent look-ups need no lock.
  static const std::map<std::wstring, std::wstring> conversions = [] {
    // The map is filled under a local name and then returned, so the static never becomes visible
    // half-built. With 173 rows it holds up to 173 keys, ordered by std::wstring comparison, one
    // UTF-16 unit at a time.
    std::map<std::wstring, std::wstring> filled;
    // Each row's pointer is dereferenced here, so the map keeps its own copy of the name text
    // rather than the pointer. operator[] inserts or overwrites, so a key listed twice would keep
    // the later row's type.
    for (const tables::ConversionRow& row : tables::kConversions) filled[row.key] = *row.ifcType;
    return filled;
  }();
  // The caller gets a reference to the static itself, not a copy; it stays valid until the library
  // unloads and, since nothing writes to it after the fill, may be read from any thread.
  return conversions;
}

}  // namespace

// The key is matched exactly with std::map::find, so case and spaces count: "LENGTH" finds the
// text of IFC_Type::LengthMeasure, while "length" or "LENGTH " finds nothing. Misspelled host keys
// such as "LENGHT_2" are found only as written. The search takes logarithmic time in the table
// size.
bool FindInConvertedMap(const std::wstring& key, std::wstring& ifcType) {
  // The first call, from any thread, builds the map here; if memory runs out during that fill, the
  // exception reaches the caller and no partial map is kept.
  const auto& conversions = Conversions();
  auto found = conversions.find(key);
  // On a miss `ifcType` is left as the caller passed it, so a caller that pre-fills a default
  // keeps that default when the function returns false.
  if (found == conversions.end()) return false;
  // The found text is copied into the caller's string; the map entry itself is never handed out,
  // so the caller may change or keep the result freely.
  ifcType = found->second;
  return true;
}

// This is the narrow-text front of FindInConvertedMap: the key is decoded from UTF-8 to UTF-16,
// looked up in the same map, and the found type is encoded back to UTF-8. The two versions share
// one map, so they always agree on which keys are listed.
bool FindInConvertedMapUTF8(const std::string& key, std::string& ifcType) {
  // Running out of memory passes to the caller, as it does from the fill: a
  // key that could not be converted is no key missing from the map, and a
  // type that could not be converted no empty one.
  const TypesDll::internal::PassesOutOfMemoryInMemory passes;
  // The conversion stops at a zero byte; a key holding one is no listed key,
  // however its first part reads.
  if (key.find('\0') != std::string::npos) return false;
  // The result goes into a local string first, so `ifcType` changes only after the look-up has
  // succeeded and the type has been encoded; on a miss it is left as the caller passed it.
  std::wstring converted;
  // Decoding happens before the look-up, so a key spelled in UTF-8 matches only if its decoded
  // units equal a listed key exactly; "AREA" as plain ASCII bytes decodes to the same units and is
  // found.
  if (!FindInConvertedMap(TypesDll::Convert::UTF8ToUTF16(key), converted)) return false;
  // Encoding to UTF-8 happens only after a hit. The listed types are IFC name constants, so the
  // result is normally plain ASCII and reads the same in both encodings; an out-of-memory failure
  // here goes to the caller instead of turning into an empty type.
  ifcType = TypesDll::Convert::UTF16ToUTF8(converted);
  // True means `ifcType` now holds the UTF-8 type; a false return at any earlier step leaves it
  // unchanged.
  return true;
}

}  // namespace DB
}  // namespace Revit
