// The parameter-group tables: group number to English label, and enumerator
// name to group number. Each map is filled on its own first use.
#include <map>

#include "Types/Base/internal/OrOnException.h"
#include "Wrenlib/IFC/Revit.h"
#include "Wrenlib/IFC/internal/RevitTables.h"

namespace Revit {
namespace DB {

namespace tables {

// Labels are stored as listed; the label of PG_SPLIT_PROFILE_DIMENSIONS keeps
// its five inner blanks and "Supports", "U Grid" and "V Grid" name two groups.
constexpr GroupRow kGroups[108] = {
    {"INVALID", -1, L"Other"},
    {"PG_IDENTITY_DATA", -5000100, L"Identity Data"},
    {"PG_GEOMETRY", -5000101, L"Dimensions"},
    {"PG_CONSTRUCTION", -5000103, L"Construction"},
    {"PG_GRAPHICS", -5000104, L"Graphics"},
    {"PG_MATERIALS", -5000105, L"Materials and Finishes"},
    {"PG_STAIR_TREADS", -5000107, L"Treads"},
    {"PG_STAIR_RISERS", -5000108, L"Risers"},
    {"PG_STAIR_STRINGERS", -5000109, L"Stringers"},
    {"PG_ELECTRICAL", -5000110, L"Electrical Engineering"},
    {"PG_PLUMBING", -5000111, L"Plumbing"},
    {"PG_STRUCTURAL", -5000112, L"Structural"},
    {"PG_MECHANICAL", -5000113, L"Mechanical"},
    {"PG_PHASING", -5000114, L"Phasing"},
    {"PG_CONSTRAINTS", -5000119, L"Constraints"},
    {"PG_PATTERN", -5000120, L"Pattern"},
    {"PG_VIEW_EXTENTS", -5000121, L"Extents"},
    {"PG_VIEW_CAMERA", -5000122, L"Camera"},
    {"PG_TEXT", -5000123, L"Text"},
    {"PG_ELECTRICAL_LIGHTING", -5000124, L"Electrical - Lighting"},
    {"PG_ELECTRICAL_LOADS", -5000125, L"Electrical - Loads"},
    {"PG_MECHANICAL_LOADS", -5000126, L"Mechanical - Loads"},
    {"PG_MECHANICAL_AIRFLOW", -5000127, L"Mechanical - Flow"},
    {"PG_STRUCTURAL_ANALYSIS", -5000128, L"Structural Analysis"},
    {"PG_ENERGY_ANALYSIS", -5000129, L"Energy Analysis"},
    {"PG_AELECTRICAL", -5000130, L"Electrical"},
    {"PG_IFC", -5000131, L"IFC Parameters"},
    {"PG_CURTAIN_GRID_VERT", -5000133, L"Vertical Grid"},
    {"PG_CURTAIN_GRID_1", -5000134, L"Grid 1"},
    {"PG_CURTAIN_GRID_HORIZ", -5000135, L"Horizontal Grid"},
    {"PG_CURTAIN_GRID_2", -5000136, L"Grid 2"},
    {"PG_CURTAIN_MULLION_VERT", -5000137, L"Vertical Mullions"},
    {"PG_CURTAIN_MULLION_1", -5000138, L"Grid 1 Mullions"},
    {"PG_CURTAIN_MULLION_HORIZ", -5000139, L"Horizontal Mullions"},
    {"PG_CURTAIN_MULLION_2", -5000140, L"Grid 2 Mullions"},
    {"PG_CURTAIN_GRID", -5000141, L"Grid"},
    {"PG_REBAR_SYSTEM_LAYERS", -5000143, L"Layers"},
    {"PG_REBAR_ARRAY", -5000144, L"Rebar Set"},
    {"PG_ANALYTICAL_MODEL", -5000145, L"Analytical Model"},
    {"PG_TRANSLATION_IN", -5000146, L"Translation in"},
    {"PG_ROTATION_ABOUT", -5000147, L"Rotation about"},
    {"PG_FIRE_PROTECTION", -5000148, L"Fire Protection"},
    {"PG_TITLE", -5000149, L"Title Text"},
    {"PG_TRUSS_FAMILY_VERT_WEB", -5000150, L"Vertical Webs"},
    {"PG_TRUSS_FAMILY_DIAG_WEB", -5000151, L"Diagonal Webs"},
    {"PG_TRUSS_FAMILY_TOP_CHORD", -5000152, L"Top Chords"},
    {"PG_TRUSS_FAMILY_BOTTOM_CHORD", -5000153, L"Bottom Chords"},
    {"PG_PROFILE", -5000154, L"Profile"},
    {"PG_PROFILE_1", -5000155, L"Profile 1"},
    {"PG_PROFILE_2", -5000156, L"Profile 2"},
    {"PG_GREEN_BUILDING", -5000157, L"Green Building Properties"},
    {"PG_PATTERN_APPLICATION", -5000158, L"Pattern Application"},
    {"PG_LIGHT_PHOTOMETRICS", -5000159, L"Photometrics"},
    {"PG_SLAB_SHAPE_EDIT", -5000160, L"Slab Shape Edit"},
    {"PG_ANALYSIS_RESULTS", -5000161, L"Analysis Results"},
    {"PG_DISPLAY", -5000162, L"Display"},
    {"PG_CURTAIN_GRID_U", -5000163, L"U Grid"},
    {"PG_CURTAIN_GRID_V", -5000164, L"V Grid"},
    {"PG_ADSK_MODEL_PROPERTIES", -5000165, L"Model Properties"},
    {"PG_AREA", -5000166, L"Area"},
    {"PG_CONCEPTUAL_ENERGY_DATA", -5000167, L"Conceptual Energy Data"},
    {"PG_FITTING", -5000168, L"Fittings"},
    {"PG_ENERGY_ANALYSIS_DETAILED_AND_CONCEPTUAL_MODELS", -5000169, L"Common"},
    {"PG_ENERGY_ANALYSIS_DETAILED_MODEL", -5000170, L"Detailed Model"},
    {"PG_ENERGY_ANALYSIS_CONCEPTUAL_MODEL", -5000171, L"Energy Model"},
    {"PG_FLEXIBLE", -5000172, L"Adaptive Component"},
    {"PG_GENERAL", -5000173, L"General"},
    {"PG_ELECTRICAL_CIRCUITING", -5000174, L"Electrical - Circuiting"},
    {"PG_DATA", -5000175, L"Data"},
    {"PG_CONCEPTUAL_ENERGY_DATA_BUILDING_SERVICES", -5000176, L"Energy Model - Building Services"},
    {"PG_RAILING_SYSTEM_FAMILY_TOP_RAIL", -5000177, L"Top Rail"},
    {"PG_RAILING_SYSTEM_FAMILY_HANDRAILS", -5000178, L"Handrail 1"},
    {"PG_RAILING_SYSTEM_FAMILY_SEGMENT_PATTERN", -5000179, L"Segment Pattern (default)"},
    {"PG_RAILING_SYSTEM_SEGMENT_PATTERN_REPEAT", -5000180, L"Pattern Repeat"},
    {"PG_RAILING_SYSTEM_SEGMENT_PATTERN_REMAINDER", -5000181, L"Pattern Remainder"},
    {"PG_RAILING_SYSTEM_SEGMENT_POSTS", -5000182, L"Posts"},
    {"PG_RAILING_SYSTEM_SEGMENT_U_GRID", -5000183, L"U Grid"},
    {"PG_RAILING_SYSTEM_SEGMENT_V_GRID", -5000184, L"V Grid"},
    {"PG_SUPPORT", -5000185, L"Supports"},
    {"PG_VISIBILITY", -5000186, L"Visibility"},
    {"PG_OVERALL_LEGEND", -5000187, L"Overall Legend"},
    {"PG_INSULATION", -5000188, L"Insulation"},
    {"PG_LINING", -5000189, L"Lining"},
    {"PG_SYSTEMTYPE_RISEDROP", -5000190, L"Rise / Drop"},
    {"PG_ANALYTICAL_ALIGNMENT", -5000191, L"Analytical Alignment"},
    {"PG_ANALYTICAL_PROPERTIES", -5000192, L"Analytical Properties"},
    {"PG_NODES", -5000193, L"Nodes"},
    {"PG_LENGTH", -5000194, L"Length"},
    {"PG_SPLIT_PROFILE_DIMENSIONS", -5000195, L"Dimensions     (linear units or % of thickness)"},
    {"PG_STAIRS_CALCULATOR_RULES", -5000196, L"Calculation Rules"},
    {"PG_STAIRS_TREADS_RISERS", -5000197, L"Threads/Risers"},
    {"PG_TERMINTATION", -5000198, L"Terminations"},
    {"PG_RAILING_SYSTEM_SECONDARY_FAMILY_HANDRAILS", -5000199, L"Handrail 2"},
    {"PG_STAIRS_OPEN_END_CONNECTION", -5000200, L"End Connection"},
    {"PG_STAIRS_SUPPORTS", -5000201, L"Supports"},
    {"PG_STAIRS_WINDERS", -5000202, L"Winders"},
    {"PG_CONTINUOUSRAIL_BEGIN_BOTTOM_EXTENSION", -5000203, L"Extension (Beginning/Bottom)"},
    {"PG_CONTINUOUSRAIL_END_TOP_EXTENSION", -5000204, L"Extension (End/Top)"},
    {"PG_SEGMENTS_FITTINGS", -5000205, L"Segments and Fittings"},
    {"PG_DIVISION_GEOMETRY", -5000206, L"Division Geometry"},
    {"PG_GEOMETRY_POSITIONING", -5000207, L"Geometric Position"},
    {"PG_REFERENCE", -5000208, L"Reference"},
    {"PG_FABRICATION_PRODUCT_DATA", -5000210, L"Fabrication Product Data"},
    {"PG_FORCES", -5000211, L"Forces"},
    {"PG_MOMENTS", -5000212, L"Moments"},
    {"PG_PRIMARY_END", -5000213, L"Primary End"},
    {"PG_SECONDARY_END", -5000214, L"Secondary End"},
    {"PG_RELEASES_MEMBER_FORCES", -5000216, L"Releases / Member Forces"},
};

}  // namespace tables

namespace {

// Built once, by the lambda below, on the first call. A static local's initialization is
// thread-safe in C++11, and if the lambda throws, the static stays unbuilt, so the next call runs
// it again. Keys are group numbers, which are distinct in kGroups, so each row gets its own entry
// even where two rows share a label such as "Supports".
const std::map<int64_t, std::wstring>& Labels() {
  static const std::map<int64_t, std::wstring> labels = [] {
    std::map<int64_t, std::wstring> filled;
    // operator[] inserts the key or overwrites it, so a repeated number would keep the later row's
    // label. The wide pointer is copied into a std::wstring here, so the map owns its labels.
    // Example: -5000101 maps to "Dimensions", and the INVALID row makes -1 map to "Other".
    for (const tables::GroupRow& row : tables::kGroups) filled[row.value] = row.label;
    return filled;
  }();
  // Returned by const reference, so callers read the one map in place without copying it.
  return labels;
}

// The reverse direction, enumerator name to group number, is filled the same way on the first call
// and retried the same way after a throw. Names are the char strings in the first column, compared
// by std::string's ordering, so a look-up is exact and case-sensitive.
const std::map<std::string, int64_t>& Names() {
  static const std::map<std::string, int64_t> names = [] {
    std::map<std::string, int64_t> filled;
    // Example: "PG_GEOMETRY" maps to -5000101 and "INVALID" to -1. Names are kept as spelled in
    // the table, so a look-up must use that same spelling.
    for (const tables::GroupRow& row : tables::kGroups) filled[row.name] = row.value;
    return filled;
  }();
  // Each call hands back the same single map.
  return names;
}

}  // namespace

// A table that cannot be filled for want of memory answers as one without
// the row; it is filled again on the next call.

bool FindInParameterGroups(const BuiltInParameterGroup& group, std::wstring& label) {
  // The lambda's bool becomes the result. The false given first is the answer when the guard
  // catches an exception on the way.
  return TypesDll::internal::OrOnExceptionInMemory(false, [&] {
    const auto& labels = Labels();
    // The enum is widened to int64_t to match the map's key type. A value with no row, such as
    // -5000102, which falls in a gap of the table, is not found.
    auto found = labels.find(static_cast<int64_t>(group));
    // On a miss, label keeps whatever the caller put in it; only a hit writes it.
    if (found == labels.end()) return false;
    label = found->second;
    return true;
  });
}

bool GetParameterFromString(const std::string& name, BuiltInParameterGroup& group) {
  // Same guard as above: the answer is false when an exception escapes the look-up.
  return TypesDll::internal::OrOnExceptionInMemory(false, [&] {
    const auto& names = Names();
    // Example: "PG_FORCES" finds -5000211, while "pg_forces" or the name with trailing blanks
    // finds nothing.
    auto found = names.find(name);
    // On a miss, group is left untouched.
    if (found == names.end()) return false;
    // The stored int64_t is cast back to the enum. Every stored value comes from kGroups, so the
    // result is one of the table's group numbers; that includes -1 for "INVALID", which counts as
    // found.
    group = static_cast<BuiltInParameterGroup>(found->second);
    return true;
  });
}

}  // namespace DB
}  // namespace Revit
