/*
 * Tests the IFC type catalogue. Lookups by eType number and by name return value rows carrying the
 * name, unit, unit kind, base type and a pointer to a shared word list. The first case races eight
 * threads through the first lookup, so it must stay first for that check to mean anything. Later
 * cases walk all 159 numbers and check sample rows. They also check that unknown names and numbers
 * give the not-found row and that non-enumerated types share one empty list.
 */
#include "Wrenlib/IFC/IfcTypeCatalogue.h"

#include <boost/test/unit_test.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Types/Base/Convert.h"

namespace {

using IFC_Type::eType;

// Casts any int to eType, including numbers outside the catalogue, so the out-of-range paths can
// be reached.
eType Type(int32_t number) { return static_cast<eType>(number); }

// Lists every field a not-found row must have: eNotFound, empty texts, -1 for both unit kinds, an
// unknown base and no list.
void CheckNotFound(const IFC_Type::TypeData& row) {
  BOOST_TEST(row.type == IFC_Type::eNotFound);
  BOOST_TEST(row.name.empty());
  BOOST_TEST(row.unit.empty());
  BOOST_TEST(row.unitKind.unit == -1);
  BOOST_TEST(row.unitKind.derivedUnit == -1);
  BOOST_TEST(row.baseType == IFC_Type::eBaseUnknown);
  BOOST_TEST(row.enumeration == nullptr);
}

}  // namespace

BOOST_AUTO_TEST_SUITE(IfcTypeCatalogue)

// Runs first in this program: the catalogue is not built yet. Threads that
// race to make the first look-up, by name and by number, all see one
// catalogue with one set of word lists.
BOOST_AUTO_TEST_CASE(FirstLookUpsFromManyThreadsBuildOneCatalogue) {
  // Each thread writes only its own slot, so no lock is needed. Even threads look up by name and
  // odd ones by number.
  std::vector<const IFC_Type::Enumeration*> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([i, &seen] {
      seen[i] = i % 2 == 0 ? IFC_Type::GetTypeData(L"IfcLogical").enumeration
                           : IFC_Type::GetTypeData(IFC_Type::eLogical).enumeration;
    });
  }
  // Joining all threads before reading makes their writes visible here.
  for (std::thread& t : threads) t.join();
  for (const IFC_Type::Enumeration* list : seen) {
    BOOST_TEST(list != nullptr);
    // One pointer for all eight threads means the word lists were built once, whichever lookup
    // path came first.
    BOOST_TEST(list == seen[0]);
  }
  BOOST_TEST(&IFC_Type::GetEnumerationByType(IFC_Type::eLogical) == seen[0]);
}

BOOST_AUTO_TEST_CASE(EveryNumberHasOneRowFoundAgainByItsName) {
  std::set<std::wstring> names;
  int enumerated = 0;
  // Numbers 0 to 158 are all in use, and each row's name must find the same row again.
  for (int32_t n = 0; n < 159; ++n) {
    BOOST_TEST_INFO("eType " << n);
    const IFC_Type::TypeData row = IFC_Type::GetTypeData(Type(n));
    BOOST_TEST(row.type == n);
    BOOST_TEST(!row.name.empty());
    names.insert(row.name);
    const IFC_Type::TypeData by_name = IFC_Type::GetTypeData(row.name);
    BOOST_TEST(by_name.type == n);
    BOOST_TEST(by_name.unit == row.unit);
    BOOST_TEST(by_name.enumeration == row.enumeration);
    BOOST_TEST(IFC_Type::GetTypeID(row.name) == n);
    BOOST_TEST(IFC_Type::GetTypeName(Type(n)) == row.name);
    BOOST_TEST(IFC_Type::GetUnit(Type(n)) == row.unit);
    BOOST_TEST(IFC_Type::GetBaseType(Type(n)) == row.baseType);
    BOOST_TEST(IFC_Type::GetBaseType(row.name) == row.baseType);
    // A row names at most one kind: either a base unit or a derived unit, never both.
    BOOST_TEST((row.unitKind.unit == -1 || row.unitKind.derivedUnit == -1));
    // A word list is present exactly when the base type is enumeration.
    BOOST_TEST((row.baseType == IFC_Type::eBaseEnumeration) == (row.enumeration != nullptr));
    if (row.enumeration != nullptr) {
      ++enumerated;
      BOOST_TEST(&IFC_Type::GetEnumerationByType(Type(n)) == row.enumeration);
    }
  }
  // There are 159 distinct names, so no two numbers share a name. The 34 enumerated types match
  // one list each in the enumeration tests.
  BOOST_TEST(names.size() == 159u);
  BOOST_TEST(enumerated == 34);
}

struct RowCase {
  int32_t type;
  const wchar_t* name;
  const wchar_t* unit;
  int32_t unitKind;  // IfcUnitEnum position, or -1
  int32_t derived;   // IfcDerivedUnitEnum position, or -1
  IFC_Type::eIfcValueBaseTypes base;
};

// Rows with the same unit text can differ in kind: IfcPowerMeasure has W as base unit 22, while
// IfcSoundPowerMeasure has W as derived unit 44. Row 8 names a derived kind yet has no unit text
// and a text base type.
BOOST_AUTO_TEST_CASE(SampleRowsAreAsListed) {
  const RowCase cases[] = {
      {0, L"IfcAbsorbedDoseMeasure", L"Gy", 0, -1, IFC_Type::eBaseReal},
      {1, L"IfcAccelerationMeasure", L"m/s\u00B2", -1, 31, IFC_Type::eBaseReal},
      {5, L"IfcBoolean", L"", -1, -1, IFC_Type::eBaseBoolean},
      {6, L"IfcBoxAlignement", L"", -1, -1, IFC_Type::eBaseEnumeration},
      {8, L"IfcCompoundPlaneAngleMeasure", L"", -1, 2, IFC_Type::eBaseText},
      {17, L"IfcDynamicViscosityMeasure", L"Pa\u00B7s", -1, 3, IFC_Type::eBaseReal},
      {22, L"IfcElectricResistanceMeasure", L"ohm", 8, -1, IFC_Type::eBaseReal},
      {38, L"IfcIntegerCountRateMeasure", L"1/s", -1, 5, IFC_Type::eBaseInteger},
      {41, L"KinematicViscosityMeasure", L"m\u00B2/s", -1, 7, IFC_Type::eBaseReal},
      {43, L"IfcLengthMeasure", L"m", 15, -1, IFC_Type::eBaseReal},
      {48, L"IfcLogical", L"", -1, -1, IFC_Type::eBaseEnumeration},
      {64, L"IfcMomentOfInertiaMeasure", L"m\u2074", -1, 22, IFC_Type::eBaseReal},
      {72, L"IfcPlaneAngleMeasure", L"\u00B0", 21, -1, IFC_Type::eBaseReal},
      {73, L"IfcPositiveLengthMeasure", L"m", 15, -1, IFC_Type::eBaseReal},
      {74, L"IfcPositivePlanceAngleMeasure", L"\u00B0", 21, -1, IFC_Type::eBaseReal},
      {76, L"IfcPowerMeasure", L"W", 22, -1, IFC_Type::eBaseReal},
      {81, L"IfcQuantityLength", L"m", 15, -1, IFC_Type::eBaseReal},
      {88, L"IfcRotationalFrequencyMeasure", L"1/s", -1, 20, IFC_Type::eBaseReal},
      {93, L"IfcSectionalAreaIntegralMeasure", L"m\u2075", -1, 41, IFC_Type::eBaseReal},
      {96, L"IfcSoundPowerMeasure", L"W", -1, 44, IFC_Type::eBaseReal},
      {97, L"IfcSoundPowerLevelMeasure", L"dB", -1, 43, IFC_Type::eBaseReal},
      {99, L"IfcSoundPressureLevelMeasure", L"dB", -1, 45, IFC_Type::eBaseReal},
      {112, L"IfcThermalResistanceMeasure", L"m\u00B2\u00B7K/W", -1, 16, IFC_Type::eBaseReal},
      {116, L"IfcTimeStamp", L"", -1, -1, IFC_Type::eBaseInteger},
      {118, L"IfcVaporPermeabilityMeasure", L"kg/s\u00B7m\u00B2\u00B7Pa", -1, 18,
       IFC_Type::eBaseReal},
      {121, L"IfcWarpingConstantMeasure", L"m\u2076", -1, 50, IFC_Type::eBaseReal},
      {122, L"IfcWarpingMomentMeasure", L"N\u00B7m\u00B2", -1, 51, IFC_Type::eBaseReal},
      {124, L"IfcCalendarDate", L"", -1, -1, IFC_Type::eBaseText},
      {125, L"IfcLocalTime", L"", -1, -1, IFC_Type::eBaseText},
      {126, L"TESSARONOldVariables", L"", -1, -1, IFC_Type::eBaseText},
      {130, L"ClassificationReference", L"", -1, -1, IFC_Type::eBaseText},
      {135, L"PEnum_LightDistributionType", L"", -1, -1, IFC_Type::eBaseEnumeration},
      {155, L"IfcMaterial", L"", -1, -1, IFC_Type::eBaseText},
      {158, L"PEnum_ElementStatus", L"", -1, -1, IFC_Type::eBaseEnumeration},
  };
  for (const RowCase& c : cases) {
    BOOST_TEST_INFO("eType " << c.type);
    // The lookup is by name, so each name must be exactly as stored, odd spellings included.
    const IFC_Type::TypeData row = IFC_Type::GetTypeData(std::wstring(c.name));
    BOOST_TEST(row.type == c.type);
    BOOST_TEST(row.name == c.name);
    BOOST_TEST(row.unit == c.unit);
    BOOST_TEST(row.unitKind.unit == c.unitKind);
    BOOST_TEST(row.unitKind.derivedUnit == c.derived);
    BOOST_TEST(row.baseType == c.base);
  }
}

BOOST_AUTO_TEST_CASE(UnknownNamesAndNumbersGiveTheNotFoundRow) {
  // Lookup is exact. Wrong case, a leading or trailing space, the empty name, and near spellings
  // of stored names all miss; for example, IfcBoxAlignment misses the stored IfcBoxAlignement.
  for (const wchar_t* name :
       {L"IfcBoxAlignment", L"IfcKinematicViscosityMeasure", L"ifclengthmeasure",
        L"IfcLengthMeasure ", L" IfcLengthMeasure", L"", L"IfcPositivePlaneAngleMeasure"}) {
    BOOST_TEST_INFO("name " << TypesDll::Convert::UTF16ToUTF8(name));
    CheckNotFound(IFC_Type::GetTypeData(std::wstring(name)));
    BOOST_TEST(IFC_Type::GetTypeID(name) == IFC_Type::eNotFound);
    BOOST_TEST(IFC_Type::GetBaseType(std::wstring(name)) == IFC_Type::eBaseUnknown);
  }
  // A name with a zero unit inside is not cut at the zero.
  CheckNotFound(IFC_Type::GetTypeData(std::wstring(L"IfcLengthMeasure\0x", 18)));
  // 159 is one past the last number, and the extremes of int32_t also give the not-found row.
  for (int32_t number : {159, -1, 1000, INT32_MIN, INT32_MAX}) {
    BOOST_TEST_INFO("number " << number);
    CheckNotFound(IFC_Type::GetTypeData(Type(number)));
    BOOST_TEST(IFC_Type::GetTypeName(Type(number)).empty());
    BOOST_TEST(IFC_Type::GetUnit(Type(number)).empty());
    BOOST_TEST(IFC_Type::GetBaseType(Type(number)) == IFC_Type::eBaseUnknown);
  }
}

BOOST_AUTO_TEST_CASE(TypesWithoutWordListGiveTheEmptyList) {
  // eLengthMeasure has no word list, so it gets the shared empty list, the same object as for
  // eNotFound and -1.
  const IFC_Type::Enumeration& none = IFC_Type::GetEnumerationByType(IFC_Type::eLengthMeasure);
  BOOST_TEST(&IFC_Type::GetEnumerationByType(IFC_Type::eNotFound) == &none);
  BOOST_TEST(&IFC_Type::GetEnumerationByType(Type(-1)) == &none);
  BOOST_TEST(none[0].empty());
  BOOST_TEST(none.GetNationalName(0).empty());
  // The empty list finds nothing, not even the empty text, and leaves the output text alone.
  BOOST_TEST(!none.SearchItem(L"", nullptr, true));
  std::wstring kept = L"kept";
  BOOST_TEST(!none.GetUndefinedValue(&kept, false));
  BOOST_TEST(kept == L"kept");
}

BOOST_AUTO_TEST_CASE(LogicalHasUnknownAsItsUndefinedItem) {
  const IFC_Type::Enumeration& logical = IFC_Type::GetEnumerationByType(IFC_Type::eLogical);
  BOOST_TEST(logical.GetUndefinedValue(nullptr, false));
  for (bool national : {false, true}) {
    std::wstring name;
    BOOST_TEST(logical.GetUndefinedValue(&name, national));
    BOOST_TEST(name == L"UNKNOWN");
  }
  uint64_t index = 0;
  BOOST_TEST(logical.SearchItem(L"UNKNOWN", &index, true));
  // UNKNOWN is the third and last of Logical's three items.
  BOOST_TEST(index == 2u);
}

BOOST_AUTO_TEST_CASE(RowsAreValuesThatOutliveTheirCopies) {
  // Rows are returned by value. The copy keeps its name and list pointer after the original is
  // reset, and a default row has type eNotFound.
  IFC_Type::TypeData row = IFC_Type::GetTypeData(IFC_Type::eFontStyle);
  IFC_Type::TypeData copy = row;
  row = IFC_Type::TypeData();
  BOOST_TEST(copy.name == L"IfcFontStyle");
  BOOST_TEST(copy.enumeration == &IFC_Type::GetEnumerationByType(IFC_Type::eFontStyle));
  BOOST_TEST(row.type == IFC_Type::eNotFound);
  static_assert(sizeof(IFC_Type::UnitKind) == 8, "a unit kind travels as one 64-bit value");
}

BOOST_AUTO_TEST_SUITE_END()
