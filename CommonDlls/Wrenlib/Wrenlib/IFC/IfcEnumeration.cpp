/*
 * Implements Enumeration as two parallel vectors of names plus the index of the undefined item,
 * and gives each word-list class its items. Every constructor hands a literal list and one
 * position to AddItems, which calls AddItem once per entry in list order. So an item's index is
 * its position in that list, and the two name vectors grow in step. All look-ups are linear scans
 * or bounds-checked reads, and none of them changes the object.
 */
#include "Wrenlib/IFC/IfcEnumeration.h"

#include <initializer_list>

namespace IFC_Type {

// Both vectors get the same name in the same call, so they always have equal length and index i
// names one item in both. The new item's index is size() - 1 after the push; for the third call it
// is 2. A second isUndefined call moves undefined_ to the newer item, and the return value carries
// no information.
uint64_t Enumeration::AddItem(const std::wstring& name, bool isUndefined) {
  english_.push_back(name);
  national_.push_back(name);
  if (isUndefined) undefined_ = english_.size() - 1;
  return 0;
}

// Scans in index order and stops at the first match, so with duplicate names the lower index wins.
// An empty list returns false at once, and an unmatched text returns false after the full scan.
// The comparison is plain std::wstring equality with no trimming or case folding, so L"unset" does
// not find L"UNSET".
bool Enumeration::SearchItem(const std::wstring& text, uint64_t* index, bool english) const {
  const std::vector<std::wstring>& names = english ? english_ : national_;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) {
      if (index != nullptr) *index = i;
      return true;
    }
  }
  return false;
}

// The bounds check turns any out-of-range index, kNoUndefined included, into an empty string
// instead of undefined behaviour. The name is returned by value, so the caller's copy outlives the
// list.
std::wstring Enumeration::operator[](uint64_t index) const {
  return index < english_.size() ? english_[index] : std::wstring();
}

// Same bound rule as operator[], read from the national vector.
std::wstring Enumeration::GetNationalName(uint64_t index) const {
  return index < national_.size() ? national_[index] : std::wstring();
}

// undefined_ is either kNoUndefined or an index AddItem has just pushed, so once it passes the
// first test the accessor below always finds an item and never falls back to the empty string.
// Passing a null name only asks whether the list has an undefined item.
bool Enumeration::GetUndefinedValue(std::wstring* name, bool national) const {
  if (undefined_ == kNoUndefined) return false;
  if (name != nullptr) *name = national ? GetNationalName(undefined_) : (*this)[undefined_];
  return true;
}

namespace {

// The largest size_t, a position no list here reaches, so i == undefined in AddItems is never true
// and no item is marked. It serves only as an argument of AddItems and is separate from
// Enumeration::kNoUndefined.
constexpr size_t kNoUndefinedItem = ~size_t{0};

// Adds `items` in order; the one at position `undefined` (if any) is marked
// as the undefined item.
void AddItems(Enumeration& list, std::initializer_list<const wchar_t*> items, size_t undefined) {
  // i counts the entries already added, so it equals the index AddItem gives the current one.
  size_t i = 0;
  for (const wchar_t* item : items) {
    // Example: cLogical passes 2, so at the third entry i == 2 and "UNKNOWN" becomes the undefined
    // item, which GetUndefinedValue then reports.
    list.AddItem(item, i == undefined);
    ++i;
  }
}

}  // namespace

cBoxAlignment::cBoxAlignment() {
  AddItems(*this,
           {L"top - left", L"top - middle", L"top - right", L"middle - left", L"center",
            L"middle - right", L"bottom - left", L"bottom - middle", L"bottom - right"},
           kNoUndefinedItem);
}
cFontStyle::cFontStyle() { AddItems(*this, {L"normal", L"italic", L"oblique"}, kNoUndefinedItem); }
cFontVariant::cFontVariant() { AddItems(*this, {L"normal", L"small - caps"}, kNoUndefinedItem); }
cFontWeight::cFontWeight() {
  AddItems(
      *this,
      {L"normal", L"bold", L"100", L"200", L"300", L"400", L"500", L"600", L"700", L"800", L"900"},
      kNoUndefinedItem);
}
cLogical::cLogical() { AddItems(*this, {L"TRUE", L"FALSE", L"UNKNOWN"}, 2); }
cTextAlignment::cTextAlignment() {
  AddItems(*this, {L"left", L"right", L"center", L"justify"}, kNoUndefinedItem);
}
cTextDecoration::cTextDecoration() {
  // Position 0 marks "none", the first entry, as the undefined item.
  AddItems(*this, {L"none", L"underline", L"overline", L"line - through", L"blink"}, 0);
}
// Position 10 is the last of the 11 entries, "Unset".
cPEnum_LightFixtureMountingType::cPEnum_LightFixtureMountingType() {
  AddItems(*this,
           {L"CableSpanned", L"FreeStanding", L"Pole_Side", L"Pole_Top", L"Recessed", L"Surface",
            L"Suspended", L"TrackMounted", L"Other", L"NotKnown", L"Unset"},
           10);
}
cPEnum_LightFixturePlacingType::cPEnum_LightFixturePlacingType() {
  AddItems(*this,
           {L"Ceiling", L"Floor", L"Furniture", L"Pole", L"Wall", L"Other", L"NotKnown", L"Unset"},
           7);
}
cPEnum_LampMountingLocation::cPEnum_LampMountingLocation() {
  AddItems(*this, {L"Unset", L"Ceiling", L"Wall", L"Table", L"Standing", L"Spot"},
           kNoUndefinedItem);
}
cPEnum_LampMountingType::cPEnum_LampMountingType() {
  AddItems(*this, {L"Unset", L"Pendant", L"Surface"}, kNoUndefinedItem);
}
cPEnum_LightDistribution::cPEnum_LightDistribution() {
  AddItems(*this, {L"Point", L"Spot", L"Line", L"Polyline", L"Area"}, kNoUndefinedItem);
}
cPEnum_LightType::cPEnum_LightType() {
  AddItems(*this,
           {L"Incandescent", L"Compact", L"Led", L"Halogen", L"Neon", L"IES",
            L"HighIntensityDischarge", L"LinearFluorescent", L"Varies"},
           kNoUndefinedItem);
}
cPEnum_ToiletType::cPEnum_ToiletType() {
  AddItems(*this,
           {L"BedPanWasher", L"Chemical", L"CloseCoupled", L"LooseCoupled", L"SlopHopper", L"Other",
            L"NotKnown", L"Unset"},
           7);
}
cPEnum_ToiletPanType::cPEnum_ToiletPanType() {
  AddItems(*this, {L"Siphonic", L"Squat", L"WashDown", L"WashOut", L"Other", L"NotKnown", L"Unset"},
           6);
}
cPEnum_SanitaryMounting::cPEnum_SanitaryMounting() {
  AddItems(
      *this,
      {L"BackToWall", L"Pedestal", L"CounterTop", L"WallHung", L"Other", L"NotKnown", L"Unset"}, 6);
}
cPEnum_FanDischargeType::cPEnum_FanDischargeType() {
  AddItems(*this, {L"DUCT", L"SCREEN", L"LOUVER", L"DAMPER", L"OTHER", L"NOTKNOWN", L"UNSET"},
           kNoUndefinedItem);
}
cPEnum_FanApplicationType::cPEnum_FanApplicationType() {
  AddItems(*this,
           {L"SUPPLY", L"RETURN", L"EXHAUST", L"COOLINGTOWER", L"OTHER", L"NOTKNOWN", L"UNSET"},
           kNoUndefinedItem);
}
cPEnum_FanCoilPosition::cPEnum_FanCoilPosition() {
  AddItems(*this, {L"DRAWTHROUGH", L"BLOWTHROUGH", L"OTHER", L"NOTKNOWN", L"UNSET"},
           kNoUndefinedItem);
}
cPEnum_FanMotorPosition::cPEnum_FanMotorPosition() {
  AddItems(*this, {L"INAIRSTREAM", L"OUTOFAIRSTREAM", L"OTHER", L"NOTKNOWN", L"UNSET"},
           kNoUndefinedItem);
}
cPEnum_FanMountingType::cPEnum_FanMountingType() {
  AddItems(*this,
           {L"MANUFACTUREDCURB", L"FIELDERECTEDCURB", L"CONCRETEPAD", L"SUSPENDED", L"WALLMOUNTED",
            L"DUCTMOUNTED", L"OTHER", L"NOTKNOWN", L"UNSET"},
           kNoUndefinedItem);
}
cPEnum_CentrifugalFanDischargePosition::cPEnum_CentrifugalFanDischargePosition() {
  AddItems(
      *this,
      {L"TOPHORIZONTAL", L"TOPANGULARDOWN", L"TOPANGULARUP", L"DOWNBLAST", L"BOTTOMANGULARDOWN",
       L"BOTTOMHORIZONTAL", L"BOTTOMANGULARUP", L"UPBLAST", L"OTHER", L"NOTKNOWN", L"UNSET"},
      kNoUndefinedItem);
}
cPEnum_CentrifugalFanRotation::cPEnum_CentrifugalFanRotation() {
  AddItems(*this, {L"CLOCKWISE", L"COUNTERCLOCKWISE", L"OTHER", L"NOTKNOWN", L"UNSET"},
           kNoUndefinedItem);
}
cPEnum_CentrifugalFanArrangement::cPEnum_CentrifugalFanArrangement() {
  AddItems(*this,
           {L"ARRANGEMENT1", L"ARRANGEMENT2", L"ARRANGEMENT3", L"ARRANGEMENT4", L"ARRANGEMENT7",
            L"ARRANGEMENT8", L"ARRANGEMENT9", L"ARRANGEMENT10", L"OTHER", L"NOTKNOWN", L"UNSET"},
           kNoUndefinedItem);
}
cPEnum_PumpBaseType::cPEnum_PumpBaseType() {
  AddItems(*this, {L"FRAME", L"BASE", L"NONE", L"OTHER", L"NOTKNOWN", L"UNSET"}, kNoUndefinedItem);
}
cPEnum_PumpDriveConnectionType::cPEnum_PumpDriveConnectionType() {
  AddItems(*this, {L"DIRECTDRIVE", L"BELTDRIVE", L"COUPLING", L"OTHER", L"NOTKNOWN", L"UNSET"},
           kNoUndefinedItem);
}
cPEnum_DamperSizingMethod::cPEnum_DamperSizingMethod() {
  AddItems(*this, {L"NOMINAL", L"EXACT", L"NOTKNOWN", L"UNSET"}, kNoUndefinedItem);
}
cPEnum_FlowMeterPurpose::cPEnum_FlowMeterPurpose() {
  AddItems(*this, {L"MASTER", L"SUBMASTER", L"SUBMETER", L"OTHER", L"NOTKNOWN", L"UNSET"},
           kNoUndefinedItem);
}
cPEnum_TankComposition::cPEnum_TankComposition() {
  AddItems(*this, {L"COMPLEX", L"ELEMENT", L"PARTIAL", L"NOTKNOWN", L"UNSET"}, kNoUndefinedItem);
}
cPEnum_AirTerminalAirflowType::cPEnum_AirTerminalAirflowType() {
  AddItems(*this, {L"SUPPLYAIR", L"RETURNAIR", L"EXHAUSTAIR", L"OTHER", L"NOTKNOWN", L"UNSET"},
           kNoUndefinedItem);
}
cPEnum_AirTerminalLocation::cPEnum_AirTerminalLocation() {
  AddItems(*this,
           {L"SIDEWALLHIGH", L"SIDEWALLLOW", L"CEILINGPERIMETER", L"CEILINGINTERIOR", L"FLOOR",
            L"SILL", L"OTHER", L"NOTKNOWN", L"UNSET"},
           kNoUndefinedItem);
}
// Position 4 marks "UNSET", the last of the five entries.
cPEnum_SpaceHeaterTemperatureClassification::cPEnum_SpaceHeaterTemperatureClassification() {
  AddItems(*this, {L"LOWTEMPERATURE", L"HIGHTEMPERATURE", L"OTHER", L"NOTKNOWN", L"UNSET"}, 4);
}
cPEnum_HeatingSource::cPEnum_HeatingSource() {
  AddItems(
      *this,
      {L"FUEL", L"GAS", L"ELECTRICITY", L"HOTWATER", L"STEAM", L"OTHER", L"NOTKNOWN", L"UNSET"}, 7);
}
cPEnum_ElementStatus::cPEnum_ElementStatus() {
  AddItems(*this, {L"NEW", L"EXISTING", L"DEMOLISH", L"TEMPORARY", L"OTHER", L"NOTKNOWN", L"UNSET"},
           kNoUndefinedItem);
}
}  // namespace IFC_Type
