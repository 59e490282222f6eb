/*
 * Checks the four lookup tables behind the Revit::DB helpers: parameter groups (name to value,
 * value to label), parameter types (value to wide and UTF-8 name), categories (name to kind) and
 * conversions (key to IFC type name). Each table is checked row by row against the internal table
 * arrays, then with samples and near misses. The first test makes every table's first use happen
 * on eight threads at once. The others pin exact counts and show that matching is exact. They also
 * show that a miss leaves the output as it was, except FindCategories, which writes a kind even on
 * a miss.
 */
#include "Wrenlib/IFC/Revit.h"

#include <boost/test/unit_test.hpp>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Types/Base/Convert.h"
#include "Wrenlib/IFC/IfcTypeCatalogue.h"
#include "Wrenlib/IFC/internal/RevitTables.h"

namespace {

using Revit::DB::BuiltInParameterGroup;
using Revit::DB::ParameterType;

// Casting raw numbers lets the tests probe values no enumerator names, such as the
// 0x7FFFFFFFFFFFFFFF start value used to catch an output that was never written.
BuiltInParameterGroup Group(int64_t value) { return static_cast<BuiltInParameterGroup>(value); }
ParameterType Type(int32_t value) { return static_cast<ParameterType>(value); }

// Everything one caller can ask of the four tables, as one comparable text.
std::string AskAll() {
  // Each lookup appends its success flag and its output, so any thread that saw a partly filled
  // table yields a different string.
  std::string answers;
  std::wstring label;
  answers += Revit::DB::FindInParameterGroups(Group(-5000101), label) ? "1" : "0";
  BuiltInParameterGroup group = Group(0);
  // The group found here (-5000198) is unrelated to the label, which was looked up for -5000101 on
  // the line above.
  answers += Revit::DB::GetParameterFromString("PG_TERMINTATION", group) ? "1" : "0";
  answers += std::to_string(group) + TypesDll::Convert::UTF16ToUTF8(label);
  answers += Revit::DB::GetParameterNameUTF8(Type(224));
  // Starting at -1 means a call that wrote nothing would show up as "-1" in the answer.
  ElemTipusa kind = -1;
  Revit::DB::FindCategories("OST_Walls", kind);
  answers += std::to_string(kind);
  std::string ifc;
  answers += Revit::DB::FindInConvertedMapUTF8("HVAC_AIR_FLOW", ifc) ? "1" : "0";
  return answers + ifc;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(Revit)

// Runs first in this program, while every table is still empty: callers that
// race to make the first use all see full tables.
BOOST_AUTO_TEST_CASE(FirstUseFromManyThreadsSeesFullTables) {
  // Each thread writes only its own slot, and all threads are joined before any slot is read, so
  // the vector needs no lock.
  std::vector<std::string> answers(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < answers.size(); ++i) {
    threads.emplace_back([i, &answers] { answers[i] = AskAll(); });
  }
  for (std::thread& t : threads) t.join();
  for (const std::string& a : answers) {
    // Traced piece by piece: "1" (-5000101 has a label), "1" (the name is found), "-5000198",
    // "Dimensions", "IMAGE" for type 224, "27" for OST_Walls, "1", then the IFC type name.
    BOOST_TEST(a == "11-5000198DimensionsIMAGE271IfcVolumetricFlowRateMeasure");
  }
}

BOOST_AUTO_TEST_CASE(EveryGroupRowIsFoundByNameAndByValue) {
  std::set<std::string> names;
  std::set<int64_t> values;
  // Every row must go from name to value and from that value back to its own label.
  for (const auto& row : Revit::DB::tables::kGroups) {
    BOOST_TEST_INFO("group " << row.name);
    names.insert(row.name);
    values.insert(row.value);
    BuiltInParameterGroup group = Group(0x7FFFFFFFFFFFFFFF);
    BOOST_TEST(Revit::DB::GetParameterFromString(row.name, group));
    BOOST_TEST(static_cast<int64_t>(group) == row.value);
    std::wstring label;
    BOOST_TEST(Revit::DB::FindInParameterGroups(group, label));
    BOOST_TEST(label == row.label);
  }
  // 108 distinct names and 108 distinct values mean the table repeats neither.
  BOOST_TEST(names.size() == 108u);
  BOOST_TEST(values.size() == 108u);
  int labelled = 0;
  // A scan of every value from -5000300 to 100 finds exactly 108 labels, so no value outside the
  // table produces one.
  for (int64_t value = -5000300; value <= 100; ++value) {
    std::wstring label;
    if (Revit::DB::FindInParameterGroups(Group(value), label)) ++labelled;
  }
  BOOST_TEST(labelled == 108);
}

BOOST_AUTO_TEST_CASE(GroupSamplesAndMisses) {
  struct Case {
    const char* name;
    int64_t value;
    const wchar_t* label;
  };
  // Names and values are unique, but labels are not: PG_SUPPORT and PG_STAIRS_SUPPORTS both give
  // "Supports".
  const Case cases[] = {
      {"INVALID", -1, L"Other"},
      {"PG_GEOMETRY", -5000101, L"Dimensions"},
      {"PG_TERMINTATION", -5000198, L"Terminations"},
      {"PG_FIRE_PROTECTION", -5000148, L"Fire Protection"},
      {"PG_SPLIT_PROFILE_DIMENSIONS", -5000195, L"Dimensions     (linear units or % of thickness)"},
      {"PG_SUPPORT", -5000185, L"Supports"},
      {"PG_STAIRS_SUPPORTS", -5000201, L"Supports"},
      {"PG_RELEASES_MEMBER_FORCES", -5000216, L"Releases / Member Forces"},
  };
  for (const Case& c : cases) {
    BOOST_TEST_INFO("group " << c.name);
    BuiltInParameterGroup group = Group(0);
    BOOST_TEST(Revit::DB::GetParameterFromString(c.name, group));
    BOOST_TEST(static_cast<int64_t>(group) == c.value);
    std::wstring label;
    BOOST_TEST(Revit::DB::FindInParameterGroups(Group(c.value), label));
    BOOST_TEST(label == c.label);
  }
  // Values without a group, including -1 seen as 32 bits.
  for (int64_t value : {int64_t{0}, int64_t{-5000102}, int64_t{-5000209}, int64_t{-5000215},
                        int64_t{-5000217}, int64_t{0xFFFFFFFF}}) {
    BOOST_TEST_INFO("value " << value);
    std::wstring label = L"kept";
    // A miss returns false and leaves the caller's label as it was.
    BOOST_TEST(!Revit::DB::FindInParameterGroups(Group(value), label));
    BOOST_TEST(label == L"kept");
  }
  for (const std::string& name :
       {std::string("pg_geometry"), std::string("PG_GEOMETRY "), std::string(""),
        std::string("PG_TERMINATION"), std::string("PG_FIRE_VOREZUZION"),
        std::string("PG_GEOMETRY\0", 12)}) {
    BOOST_TEST_INFO("name " << name);
    BuiltInParameterGroup group = Group(42);
    // The name must match exactly over its full length, so case changes, a trailing space, an
    // empty string, the spelling PG_TERMINATION and a 12-byte string ending in a zero byte all
    // miss, and group stays 42.
    BOOST_TEST(!Revit::DB::GetParameterFromString(name, group));
    BOOST_TEST(static_cast<int64_t>(group) == 42);
  }
}

BOOST_AUTO_TEST_CASE(EveryTypeRowIsNamedInBothForms) {
  std::map<int32_t, std::wstring> listed;
  for (const auto& row : Revit::DB::tables::kTypes) listed[row.value] = row.name;
  // The map keys the 127 table rows by value, so equal sizes also prove the values are distinct.
  BOOST_TEST(listed.size() == 127u);
  int named = 0;
  // Only listed values have a name; every other value in -300..300 must give an empty string.
  for (int32_t value = -300; value <= 300; ++value) {
    BOOST_TEST_INFO("type " << value);
    const std::wstring name = Revit::DB::GetParameterName(Type(value));
    const std::string utf8 = Revit::DB::GetParameterNameUTF8(Type(value));
    auto row = listed.find(value);
    BOOST_TEST(name == (row != listed.end() ? row->second : std::wstring()));
    // The UTF-8 form must equal the wide name copied unit by unit, which holds only while every
    // name is ASCII.
    BOOST_TEST(utf8 == std::string(name.begin(), name.end()));
    if (!name.empty()) ++named;
  }
  BOOST_TEST(named == 127);
  // Names come back exactly as listed, including a lowercase "l" and a slash. The unlisted values
  // 19, 126, 149, 176, 225 and -1 give empty names.
  const std::pair<int32_t, const wchar_t*> samples[] = {
      {0, L"INVALID"},
      {4, L"LENGTH"},
      {115, L"HVAC_AIR_FLOW"},
      {189, L"PIPE_INSUlATION_THICKNESS"},
      {195, L"DISPLACEMENT/DEFLECTION"},
      {224, L"IMAGE"},
      {19, L""},
      {126, L""},
      {149, L""},
      {176, L""},
      {225, L""},
      {-1, L""},
  };
  for (const auto& [value, name] : samples) {
    BOOST_TEST_INFO("type " << value);
    BOOST_TEST(Revit::DB::GetParameterName(Type(value)) == name);
  }
}

BOOST_AUTO_TEST_CASE(EveryCategoryRowGivesItsKind) {
  std::set<std::string> names;
  int with_kind = 0;
  for (const auto& row : Revit::DB::tables::kCategories) {
    BOOST_TEST_INFO("category " << row.name);
    // Every category name in the table starts with "OST_".
    BOOST_TEST(std::strncmp(row.name, "OST_", 4) == 0);
    names.insert(row.name);
    // Starting at -7 shows that the lookup writes each row's kind, 0 included.
    ElemTipusa kind = -7;
    Revit::DB::FindCategories(row.name, kind);
    BOOST_TEST(kind == row.kind);
    if (row.kind != 0) ++with_kind;
  }
  BOOST_TEST(names.size() == 974u);
  // Of 974 distinct names, only 163 carry a nonzero kind.
  BOOST_TEST(with_kind == 163);
}

BOOST_AUTO_TEST_CASE(CategorySamplesAndMissesAlwaysWriteTheKind) {
  const std::pair<std::string, ElemTipusa> cases[] = {
      {"OST_Walls", 27},
      {"OST_Doors", 24},
      {"OST_Windows", 21},
      {"OST_Stairs", 18},
      {"OST_Roofs", 25},
      {"OST_Floors", 22},
      {"OST_Ceilings", 22},
      {"OST_Railings", 34},
      {"OST_BeamAnalytical", 30},
      {"OST_StairsTrisers", 18},
      {"OST_Columns", 0},
      {"OST_StructuralFraming", 0},
      {"OST_Rooms", 0},
      {"ost_walls", 0},
      {"OST_Walls ", 0},
      {"", 0},
      {std::string("OST_Walls\0", 10), 0},
  };
  for (const auto& [name, expected] : cases) {
    BOOST_TEST_INFO("category " << name);
    // Starting at 99 shows that a miss writes 0 rather than leaving the kind alone. A miss
    // therefore looks the same as a listed kind-0 row such as OST_Columns.
    ElemTipusa kind = 99;
    Revit::DB::FindCategories(name, kind);
    BOOST_TEST(kind == expected);
  }
}

BOOST_AUTO_TEST_CASE(EveryConversionRowGivesACatalogueName) {
  std::set<std::wstring> keys;
  std::set<std::wstring> types;
  std::set<std::wstring> parameter_names;
  // Type names are collected so the test can count how many conversion keys are also type names:
  // 126 of the 173.
  for (const auto& row : Revit::DB::tables::kTypes) parameter_names.insert(row.name);
  int parameter_keys = 0;
  for (const auto& row : Revit::DB::tables::kConversions) {
    BOOST_TEST_INFO("key " << TypesDll::Convert::UTF16ToUTF8(row.key));
    keys.insert(row.key);
    // The 173 keys share only 47 distinct IFC type strings.
    types.insert(*row.ifcType);
    std::wstring result;
    BOOST_TEST(Revit::DB::FindInConvertedMap(row.key, result));
    BOOST_TEST(result == *row.ifcType);
    // Each converted name must be known to the IFC type catalogue.
    BOOST_TEST(IFC_Type::GetTypeID(result) != IFC_Type::eNotFound);
    if (parameter_names.count(row.key) != 0) ++parameter_keys;
  }
  BOOST_TEST(keys.size() == 173u);
  BOOST_TEST(types.size() == 47u);
  BOOST_TEST(parameter_keys == 126);
}

BOOST_AUTO_TEST_CASE(ConversionSamplesAndMisses) {
  // Keys include IFC names mapping to themselves, such as "IfcText", and variant spellings such as
  // "LENGHT_2" and "LENGTH_1".
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"LENGTH", L"IfcLengthMeasure"},
      {L"LENGHT_2", L"IfcLengthMeasure"},
      {L"LENGTH_1", L"IfcLengthMeasure"},
      {L"PIPE_INSUlATION_THICKNESS", L"IfcLengthMeasure"},
      {L"DISPLACEMENT/DEFLECTION", L"IfcLengthMeasure"},
      {L"ROTATION", L"IfcFrequencyMeasure"},
      {L"HVAC_AIRFLOW_DENSITY", L"IfcFrequencyMeasure"},
      {L"CURRENCY", L"IfcLabel"},
      {L"IMAGE", L"IfcLabel"},
      {L"UNIT_WEIGHT", L"IfcForceMeasure"},
      {L"MASS_PER_UNIT_AREA", L"IfcReal"},
      {L"REINFORCEMENT_AREA_PER_UNIT_LENGTH", L"IfcLengthMeasure"},
      {L"AREA_SPRING_COEFFICIENT", L"IfcLinearForceMeasure"},
      {L"MOMENT", L"IfcLinearMomentMeasure"},
      {L"STEP_NUMBER", L"IfcCountMeasure"},
      {L"INVALID", L"IfcText"},
      {L"IfcText", L"IfcText"},
      {L"IfcLogical", L"IfcLogical"},
      {L"ELECTRICAL_RESISTIVITY", L"IfcElectricResistanceMeasure"},
  };
  for (const auto& [key, expected] : cases) {
    BOOST_TEST_INFO("key " << TypesDll::Convert::UTF16ToUTF8(key));
    std::wstring result;
    BOOST_TEST(Revit::DB::FindInConvertedMap(key, result));
    BOOST_TEST(result == expected);
  }
  for (const std::wstring& key :
       {std::wstring(L"Length"), std::wstring(L"length"), std::wstring(L"LENGTH_2"),
        std::wstring(L"PIPE_INSULATION_THICKNESS"), std::wstring(L"IfcLengthMeasure"),
        std::wstring(L"FAMILYTYPE"), std::wstring(L""), std::wstring(L"LENGTH\0", 7)}) {
    BOOST_TEST_INFO("key " << TypesDll::Convert::UTF16ToUTF8(key));
    std::wstring result = L"kept";
    // "LENGTH_2", "PIPE_INSULATION_THICKNESS" and "IfcLengthMeasure" miss, even though similar
    // keys hit. Matching is exact, and a miss keeps "kept".
    BOOST_TEST(!Revit::DB::FindInConvertedMap(key, result));
    BOOST_TEST(result == L"kept");
  }
}

BOOST_AUTO_TEST_CASE(ConversionOverUtf8) {
  std::string result = "kept";
  BOOST_TEST(Revit::DB::FindInConvertedMapUTF8("HVAC_SPECIFIC_HEAT", result));
  BOOST_TEST(result == "IfcSpecificHeatCapacityMeasure");
  // Reset, because the successful call above overwrote the value.
  result = "kept";
  // A zero byte would end the decoded key after "LENGTH"; such a key is no
  // listed key.
  for (const std::string& key : {std::string("length"), std::string(""), std::string("LENGTH\0", 7),
                                 std::string("LENGTH\0TEXT", 11), std::string("LENGTH\xC3\xA9")}) {
    BOOST_TEST_INFO("key " << key);
    // "LENGTH\xC3\xA9" decodes to LENGTH followed by one more character, so it is not a listed key
    // either.
    BOOST_TEST(!Revit::DB::FindInConvertedMapUTF8(key, result));
    BOOST_TEST(result == "kept");
  }
}

BOOST_AUTO_TEST_SUITE_END()
