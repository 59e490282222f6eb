// The parameter-type names, indexed by type number so a name is found in
// logarithmic time. Filled on first use.
#include <map>

#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/OrOnException.h"
#include "Wrenlib/IFC/Revit.h"
#include "Wrenlib/IFC/internal/RevitTables.h"

namespace Revit {
namespace DB {

namespace tables {

// One row per type number, in ascending order with gaps: 19 to 106, 126 to 133, 149 and 176 have
// no row. The array bound must match the declaration in RevitTables.h. Each name is returned
// exactly as stored here.
constexpr TypeRow kTypes[127] = {
    {0, L"INVALID"},
    {1, L"TEXT"},
    {2, L"INTEGER"},
    {3, L"NUMBER"},
    {4, L"LENGTH"},
    {5, L"AREA"},
    {6, L"VOLUME"},
    {7, L"ANGLE"},
    {8, L"URL"},
    {9, L"MATERIAL"},
    {10, L"YESNO"},
    {11, L"FORCE"},
    {12, L"LINEAR_FORCE"},
    {13, L"AREA_FORCE"},
    {14, L"MOMENT"},
    {15, L"NOOFPOLES"},
    {16, L"FIXTUREUNIT"},
    {17, L"FAMILYTYPE"},
    {18, L"LOADCLASSIFICATION"},
    {107, L"HVAC_DENSITY"},
    {108, L"HVAC_ENERGY"},
    {109, L"HVAC_FRICTION"},
    {110, L"HVAC_POWER"},
    {111, L"HVAC_POWER_DENSITY"},
    {112, L"HVAC_PRESSURE"},
    {113, L"HVAC_TEMPERATURE"},
    {114, L"HVAC_VELOCITY"},
    {115, L"HVAC_AIR_FLOW"},
    {116, L"HVAC_DUCT_SIZE"},
    {117, L"HVAC_CROSS_SECTION"},
    {118, L"HVAC_HEAT_GAIN"},
    {119, L"ELECTRICAL_CURRENT"},
    {120, L"ELECTRICAL_POTENTIAL"},
    {121, L"ELECTRICAL_FREQUENCY"},
    {122, L"ELECTRICAL_ILLUMINANCE"},
    {123, L"ELECTRICAL_LUMINOUS_FLUX"},
    {124, L"ELECTRICAL_POWER"},
    {125, L"HVAC_ROUGHNESS"},
    {134, L"ELECTRICAL_APPARENT_POWER"},
    {135, L"ELECTRICAL_POWER_DENSITY"},
    {136, L"PIPING_DENSITY"},
    {137, L"PIPING_FLOW"},
    {138, L"PIPING_FRICTION"},
    {139, L"PIPING_PRESSURE"},
    {140, L"PIPING_TEMPERATURE"},
    {141, L"PIPING_VELOCITY"},
    {142, L"PIPING_VISCOSITY"},
    {143, L"PIPE_SIZE"},
    {144, L"PIPING_ROUGHNESS"},
    {145, L"STRESS"},
    {146, L"UNIT_WEIGHT"},
    {147, L"THERMAL_EXPANSION_COEFFICIENT"},
    {148, L"LINEAR_MOMENT"},
    {150, L"POINT_SPRING_COEFFICIENT"},
    {151, L"ROTATIONAL_POINT_SPRING_COEFFICIENT"},
    {152, L"LINEAR_SPRING_COEFFICIENT"},
    {153, L"ROTATIONAL_LINEAR_SPRING_COEFFICIENT"},
    {154, L"AREA_SPRING_COEFFICIENT"},
    {155, L"PIPING_VOLUME"},
    {156, L"HVAC_VISCOSITY"},
    {157, L"HVAC_COEFFICIENT_OF_HEAT_TRANSFER"},
    {158, L"HVAC_AIRFLOW_DENSITY"},
    {159, L"SLOPE"},
    {160, L"HVAC_COOLING_LOAD"},
    {161, L"HVAC_COOLING_LOAD_DIVIDED_BY_AREA"},
    {162, L"HVAC_COOLING_LOAD_DIVIDED_BY_VOLUME"},
    {163, L"HVAC_HEATING_LOAD"},
    {164, L"HVAC_HEATING_LOAD_DIVIDED_BY_AREA"},
    {165, L"HVAC_HEATING_LOAD_DIVIDED_BY_VOLUME"},
    {166, L"HVAC_AIRFLOW_DIVIDED_BY_VOLUME"},
    {167, L"HVAC_AIRFLOW_DIVIDED_BY_COOLING_LOAD"},
    {168, L"HVAC_AREA_DIVIDED_BY_COOLING_LOAD"},
    {169, L"WIRE_SIZE"},
    {170, L"HVAC_SLOPE"},
    {171, L"PIPING_SLOPE"},
    {172, L"CURRENCY"},
    {173, L"ELECTRICAL_EFFICACY"},
    {174, L"ELECTRICAL_WATTAGE"},
    {175, L"COLOR_TEMPERATURE"},
    {177, L"ELECTRICAL_LUMINOUS_INTENSITY"},
    {178, L"ELECTRICAL_LUMINANCE"},
    {179, L"HVAC_AREA_DIVIDED_BY_HEATING_LOAD"},
    {180, L"HVAC_FACTOR"},
    {181, L"ELECTRICAL_TEMPERATURE"},
    {182, L"CABLETRAY_SIZE"},
    {183, L"CONDUIT_SIZE"},
    {184, L"REINFORCEMENT_VOLUME"},
    {185, L"REINFORCEMENT_LENGTH"},
    {186, L"ELECTRICAL_DEMAND_FACTOR"},
    {187, L"HVAC_DUCT_INSULATION_THICKNESS"},
    {188, L"HVAC_DUCT_LINING_THICKNESS"},
    {189, L"PIPE_INSUlATION_THICKNESS"},
    {190, L"HVAC_THERMAL_RESISTANCE"},
    {191, L"HVAC_THERMAL_MASS"},
    {192, L"ACCELERATION"},
    {193, L"BAR_DIAMETER"},
    {194, L"CRACK_WIDTH"},
    {195, L"DISPLACEMENT/DEFLECTION"},
    {196, L"ENERGY"},
    {197, L"STRUCTURAL_FREQUENCY"},
    {198, L"MASS"},
    {199, L"MASS_PER_UNIT_LENGTH"},
    {200, L"MOMENT_OF_INERTIA"},
    {201, L"SURFACE_AREA"},
    {202, L"PERIOD"},
    {203, L"PULSATION"},
    {204, L"REINFORCEMENT_AREA"},
    {205, L"REINFORCEMENT_AREA_PER_UNIT_LENGTH"},
    {206, L"REINFORCEMENT_COVER"},
    {207, L"REINFORCEMENT_SPACING"},
    {208, L"ROTATION"},
    {209, L"SECTION_AREA"},
    {210, L"SECTION_DIMENSION"},
    {211, L"SECTION_MODULUS"},
    {212, L"SECTION_PROPERTY"},
    {213, L"VELOCITY"},
    {214, L"WARPING_CONSTANT"},
    {215, L"WEIGHT"},
    {216, L"WEIGHT_PER_UNIT_LENGTH"},
    {217, L"HVAC_THERMAL_CONDUCTIVITY"},
    {218, L"HVAC_SPECIFIC_HEAT"},
    {219, L"HVAC_SPECIFIC_HEAT_OF_VAPORIZATION"},
    {220, L"HVAC_PERMEABILITY"},
    {221, L"ELECTRICAL_RESISTIVITY"},
    {222, L"MASS_DENSITY"},
    {223, L"MASS_PER_UNIT_AREA"},
    {224, L"IMAGE"},
};

}  // namespace tables

namespace {

// Maps type number to name; the lambda builds it on the first call and it is kept for the process.
// A throw while filling leaves the static unbuilt, so the next call tries again. This Names sits
// in an unnamed namespace, as does the one for groups, so each file's function is its own.
const std::map<int32_t, std::wstring>& Names() {
  static const std::map<int32_t, std::wstring> names = [] {
    std::map<int32_t, std::wstring> filled;
    // Each row's wide text is copied into the map. Numbers are distinct, so every row gets an
    // entry. Example: 4 maps to "LENGTH" and 224 to "IMAGE".
    for (const tables::TypeRow& row : tables::kTypes) filled[row.value] = row.name;
    return filled;
  }();
  return names;
}

// The name of `type`; empty for a type the table lacks.
std::wstring Name(const ParameterType& type) {
  // Only a reference is taken; the map is not copied per call.
  const auto& names = Names();
  // The enum is narrowed to int32_t, the map's key type. Example: 149 is absent, so an empty
  // std::wstring comes back.
  auto found = names.find(static_cast<int32_t>(type));
  return found != names.end() ? found->second : std::wstring();
}

}  // namespace

// A name that cannot be had for want of memory is no name: the empty text.

std::wstring GetParameterName(const ParameterType& type) {
  // The result is empty both for a number the table lacks and for an exception caught by the
  // guard, so an empty result cannot tell the two apart.
  return TypesDll::internal::OrOnExceptionInMemory(std::wstring(), [&] { return Name(type); });
}

// Looks up the wide name through Name, then encodes it as UTF-8. Every name in kTypes is ASCII, so
// the bytes match the characters one for one; for example, "AREA" stays four bytes.
std::string GetParameterNameUTF8(const ParameterType& type) {
  // An exception in the look-up or in the encoding gives the empty std::string instead.
  return TypesDll::internal::OrOnExceptionInMemory(
      std::string(), [&] { return TypesDll::Convert::internal::EncodeUtf8(Name(type).c_str()); });
}

}  // namespace DB
}  // namespace Revit
