#include "Types/Elements/Unit.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <vector>

#include "Types/Elements/FormulaException.h"
#include "Types/Elements/internal/FormulaInternal.h"

namespace TypesDll {
namespace Property {
namespace {

using Dimension = SingleUnit::DimensionEnum;
using Name = SingleUnit::NameEnum;
using Prefix = SingleUnit::PrefixEnum;

struct NameRow {
  const wchar_t* symbol;
  Dimension dimension;
  double mult;
};

// By NameEnum value. The radian's multiplier is the decimal constant as
// written, not 180/pi computed, so conversions keep their historic rounding.
constexpr NameRow kNames[] = {
    {L"", Dimension::Undefined, 1.0},       {L"m", Dimension::Length, 1.0},
    {L"in", Dimension::Length, 0.0254},     {L"ft", Dimension::Length, 0.3048},
    {L"s", Dimension::Time, 1.0},           {L"g", Dimension::Mass, 1.0},
    {L"K", Dimension::Temperature, 1.0},    {L"\u00B0", Dimension::Angle, 1.0},
    {L"rad", Dimension::Angle, 57.2957795}, {L"sr", Dimension::SolidAngle, 1.0},
    {L"A", Dimension::Current, 1.0},        {L"cd", Dimension::LuminousIntensity, 1.0},
    {L"mol", Dimension::Amount, 1.0},
};

struct PrefixRow {
  const wchar_t* text;
  double mult;
};

// By PrefixEnum value.
constexpr PrefixRow kPrefixes[] = {
    {L"", 1.0},  {L"n", 1e-9},   {L"u", 1e-6}, {L"m", 0.001}, {L"c", 0.01},
    {L"d", 0.1}, {L"k", 1000.0}, {L"M", 1e6},  {L"G", 1e9},
};

const NameRow* FindName(Name name) {
  const auto i = static_cast<int32_t>(name);
  if (i < 0 || i >= static_cast<int32_t>(std::size(kNames))) return nullptr;
  return &kNames[i];
}

const PrefixRow* FindPrefix(Prefix prefix) {
  const auto i = static_cast<int32_t>(prefix);
  if (i < 0 || i >= static_cast<int32_t>(std::size(kPrefixes))) return nullptr;
  return &kPrefixes[i];
}

const NameRow& NameAt(Name name) {
  const NameRow* row = FindName(name);
  if (row == nullptr) throw std::out_of_range("unit name out of range");
  return *row;
}

const PrefixRow& PrefixAt(Prefix prefix) {
  const PrefixRow* row = FindPrefix(prefix);
  if (row == nullptr) throw std::out_of_range("unit prefix out of range");
  return *row;
}

// Exponent arithmetic is done in 64 bits and refused when the result leaves
// the 32-bit range: the power of such a unit cannot be formed.
int32_t CheckedExponent(int64_t exponent) {
  if (exponent < std::numeric_limits<int32_t>::min() ||
      exponent > std::numeric_limits<int32_t>::max()) {
    throw FormulaException(1972);
  }
  return static_cast<int32_t>(exponent);
}

}  // namespace

namespace internal {

double RepeatedPower(double base, int64_t n, uint64_t max_steps) {
  const uint64_t steps = n < 0 ? uint64_t{0} - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  if (steps > max_steps) return std::pow(base, static_cast<double>(n));
  double result = 1.0;
  for (uint64_t i = 0; i < steps; ++i) {
    const double next = n > 0 ? result * base : result / base;
    // With a positive base the product moves one way only, so once a step
    // leaves it unchanged (1, 0, infinity, the smallest subnormal) every
    // further step does too.
    if (base > 0 && next == result) break;
    result = next;
  }
  return result;
}

}  // namespace internal

SingleUnit::SingleUnit(NameEnum name, PrefixEnum prefix, int32_t exponent)
    : name(name), prefix(prefix), exponent(exponent) {}

SingleUnit::DimensionEnum SingleUnit::getDimension() const { return NameAt(name).dimension; }

double SingleUnit::getMult() const {
  const double name_mult = NameAt(name).mult;
  const double prefix_mult = PrefixAt(prefix).mult;
  if (exponent == 0) return 1.0;
  // The bases come from the two tables only; each reaches a fixed point
  // (infinity, zero, one) within a few thousand steps, so no step limit is
  // needed and every exponent gets the step-by-step result.
  return internal::RepeatedPower(prefix_mult * name_mult, exponent,
                                 std::numeric_limits<uint64_t>::max());
}

std::wstring SingleUnit::toString() const {
  if (exponent == 0) return std::wstring();
  std::wstring text;
  if (const PrefixRow* row = FindPrefix(prefix)) text += row->text;
  if (const NameRow* row = FindName(name)) text += row->symbol;
  const int64_t magnitude = std::llabs(static_cast<int64_t>(exponent));
  if (magnitude == 1) return text;
  return L"(" + text + L"^" + std::to_wstring(magnitude) + L")";
}

Unit::Unit(const SingleUnit& single) { units[single.getDimension()] = single; }

SingleUnit& Unit::operator[](const SingleUnit::DimensionEnum& dimension) {
  return units[dimension];
}

double Unit::popMult() {
  const double value = mult;
  mult = 1.0;
  return value;
}

bool Unit::isType(SingleUnit::DimensionEnum dimension, int32_t exponent) const {
  const SingleUnit* found = nullptr;
  for (const auto& [key, single] : units) {
    if (key == Dimension::Undefined) continue;
    if (found != nullptr) return false;
    if (key != dimension) return false;
    found = &single;
  }
  return found != nullptr && found->exponent == exponent;
}

namespace {

using UnitMap = std::map<Dimension, SingleUnit>;

// Steps `it` past an entry under Undefined, which the comparisons ignore.
UnitMap::const_iterator SkipUndefined(UnitMap::const_iterator it, UnitMap::const_iterator end) {
  while (it != end && it->first == Dimension::Undefined) ++it;
  return it;
}

// Walks the entries of two maps other than their Undefined ones in step, in
// dimension order; `visit` sees each pair and returns false to stop. Returns
// false when it stopped or when one map has entries left over.
template <typename Visit>
bool WalkDefined(const UnitMap& a, const UnitMap& b, Visit visit) {
  auto i = SkipUndefined(a.begin(), a.end());
  auto j = SkipUndefined(b.begin(), b.end());
  while (i != a.end() && j != b.end()) {
    if (!visit(*i, *j)) return false;
    i = SkipUndefined(std::next(i), a.end());
    j = SkipUndefined(std::next(j), b.end());
  }
  return i == a.end() && j == b.end();
}

}  // namespace

bool Unit::isSameType(const Unit& other) const {
  return WalkDefined(units, other.units, [](const auto& mine, const auto& theirs) {
    return mine.first == theirs.first && mine.second.exponent == theirs.second.exponent;
  });
}

bool Unit::convertFrom(const Unit& other, double& value) const {
  if (!isSameType(other)) return false;
  double factor = 1.0;
  WalkDefined(units, other.units, [&factor](const auto& mine, const auto& theirs) {
    factor *= theirs.second.getMult() / mine.second.getMult();
    return true;
  });
  value *= factor;
  return true;
}

bool Unit::isUndefined() const {
  return units.size() == 1 && units.begin()->first == Dimension::Undefined;
}

bool Unit::isDimensionless() const { return units.empty(); }

bool Unit::isSquare() const {
  for (const auto& entry : units) {
    if (entry.second.exponent % 2 != 0) return false;
  }
  return true;
}

void Unit::setUndefined() {
  units.clear();
  units[Dimension::Undefined] = SingleUnit();
}

Unit Unit::sqrt() const {
  if (!isSquare()) throw FormulaException(1973);
  Unit root = *this;
  for (auto& entry : root.units) entry.second.exponent /= 2;
  return root;
}

Unit Unit::operator*(const Unit& other) const {
  Unit product;
  // Dimensions of this unit, in order: shared ones combine, the others are
  // copied. Then the other unit's dimensions that this unit lacks. The map
  // orders the result by dimension whatever the order of insertion.
  for (const auto& [key, a] : units) {
    const auto shared = other.units.find(key);
    if (shared == other.units.end()) {
      product.units.emplace(key, a);
      continue;
    }
    const SingleUnit& b = shared->second;
    const SingleUnit same_kind(a.name, a.prefix, b.exponent);
    product.mult = (b.getMult() / same_kind.getMult()) * product.mult;
    const int32_t exponent =
        CheckedExponent(static_cast<int64_t>(a.exponent) + static_cast<int64_t>(b.exponent));
    if (exponent != 0) product.units.emplace(key, SingleUnit(a.name, a.prefix, exponent));
  }
  for (const auto& entry : other.units) {
    if (units.find(entry.first) == units.end()) product.units.insert(entry);
  }
  return product;
}

Unit Unit::operator/(const Unit& other) const { return *this * (other ^ -1); }

Unit Unit::operator^(int32_t power) const {
  Unit raised = *this;
  for (auto& entry : raised.units) {
    entry.second.exponent =
        CheckedExponent(static_cast<int64_t>(entry.second.exponent) * static_cast<int64_t>(power));
  }
  return raised;
}

std::wstring Unit::toString() const {
  if (isUndefined()) return L"?";
  if (units.empty()) return L"1";
  std::vector<std::wstring> numerator;
  std::vector<std::wstring> denominator;
  for (const auto& entry : units) {
    if (entry.second.exponent > 0) numerator.push_back(entry.second.toString());
    if (entry.second.exponent < 0) denominator.push_back(entry.second.toString());
  }
  const auto join = [](const std::vector<std::wstring>& texts) {
    std::wstring joined;
    for (size_t i = 0; i < texts.size(); ++i) {
      if (i > 0) joined += L'*';
      joined += texts[i];
    }
    return joined;
  };
  std::wstring text;
  if (numerator.empty()) {
    text = L"1";
  } else if (numerator.size() == 1) {
    text = numerator.front();
    // A lone power above nothing needs no parentheses: m^2, not (m^2).
    if (denominator.empty() && !text.empty() && text.front() == L'(') {
      text = text.substr(1, text.size() - 2);
    }
  } else {
    text = L"(" + join(numerator) + L")";
  }
  if (denominator.size() == 1) text += L"/" + denominator.front();
  if (denominator.size() > 1) text += L"/(" + join(denominator) + L")";
  return text;
}

}  // namespace Property
}  // namespace TypesDll
