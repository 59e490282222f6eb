/*
 * Checks Double and rDouble, wrappers whose comparisons treat values within a small tolerance as
 * equal, with rDouble ordering from greatest to least. Table rows give the expected result of all
 * five operators for each pair. Further cases check that the strict orders exclude each other for
 * values apart, and that sorted containers built on these wrappers merge near-equal values.
 */
#include "Types/Base/TolerantSort.h"

#include <algorithm>
#include <boost/test/unit_test.hpp>
#include <functional>
#include <limits>
#include <set>
#include <vector>

namespace {

using TypesDll::Sort::Double;
using TypesDll::Sort::rDouble;

struct Row {
  double a, b;
  // Expected results of a<b, a<=b, a>b, a>=b and a==b, in that order.
  bool less, less_equal, greater, greater_equal, equal;
};

template <typename T>
void CheckRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("a = " << row.a << ", b = " << row.b) {
      const T a(row.a);
      const T b(row.b);
      BOOST_TEST((a < b) == row.less);
      BOOST_TEST((a <= b) == row.less_equal);
      BOOST_TEST((a > b) == row.greater);
      BOOST_TEST((a >= b) == row.greater_equal);
      BOOST_TEST((a == b) == row.equal);
    }
  }
}

// NaN fails every comparison, so both wrappers report all five operators false for it.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

BOOST_AUTO_TEST_SUITE(TolerantSort)

BOOST_AUTO_TEST_CASE(DoubleComparesWithTolerance) {
  // a, b: <, <=, >, >=, ==
  CheckRows<Double>({
      {1.0, 1.000004, false, true, false, true, true},
      {1.000004, 1.0, false, true, false, true, true},
      {1.0, 1.0, false, true, false, true, true},
      {1.0, 1.00001, true, true, false, false, false},
      {1.00001, 1.0, false, false, true, true, false},
      {-2.0, 3.0, true, true, false, false, false},
      {kNaN, 1.0, false, false, false, false, false},
  });
}

// In both wrappers a difference of 0.000004 falls within the tolerance and 0.00001 does not. So
// 1.00001 < 1.0 holds for rDouble, because the left value is clearly greater.
BOOST_AUTO_TEST_CASE(rDoubleOrdersDescending) {
  // "<" holds when the left value is clearly the greater one; ">" and ">="
  // are the converses of "<" and "<=".
  CheckRows<rDouble>({
      {2.0, 1.0, true, true, false, false, false},
      {1.0, 2.0, false, false, true, true, false},
      {1.0, 1.000004, false, true, false, true, true},
      {1.000004, 1.0, false, true, false, true, true},
      {1.00001, 1.0, true, true, false, false, false},
      {kNaN, 1.0, false, false, false, false, false},
  });
}

BOOST_AUTO_TEST_CASE(ExactlyOneStrictOrderHoldsForValuesApart) {
  // Neighbouring values differ by at least 0.00001, outside the tolerance, so no pair is equal and
  // exactly one direction must hold.
  const double values[] = {-1e9, -1.0, 0.0, 1.0, 1.00001, 2.0, 1e9};
  for (double x : values) {
    for (double y : values) {
      if (x == y) continue;
      BOOST_TEST_CONTEXT(x << " vs " << y) {
        BOOST_TEST(((Double(x) < Double(y)) != (Double(x) > Double(y))));
        BOOST_TEST(((rDouble(x) < rDouble(y)) != (rDouble(x) > rDouble(y))));
        BOOST_TEST(((rDouble(x) <= rDouble(y)) != (rDouble(x) >= rDouble(y))));
      }
    }
  }
}

BOOST_AUTO_TEST_CASE(SortedContainersMergeNearlyEqualValues) {
  // 1.000004 and 0.5000001 lie within tolerance of 1.0 and 0.5, which come first. A set keeps the
  // first of equivalent elements, so it holds 1.0 and 0.5 and drops the later near-duplicates.
  const std::vector<double> input = {1.0, 0.5, 1.000004, 1.00001, 0.5000001, 3.0};

  std::set<Double> ascending(input.begin(), input.end());
  std::vector<double> up;
  for (const Double& d : ascending) up.push_back(d.value);
  BOOST_TEST(up == std::vector<double>({0.5, 1.0, 1.00001, 3.0}), boost::test_tools::per_element());

  std::set<rDouble> descending(input.begin(), input.end());
  std::vector<double> down;
  for (const rDouble& d : descending) down.push_back(d.value);
  BOOST_TEST(down == std::vector<double>({3.0, 1.00001, 1.0, 0.5}),
             boost::test_tools::per_element());

  // std::greater uses ">", which must reverse the descending order.
  std::vector<rDouble> sorted(input.begin(), input.end());
  // Sorting by > over rDouble reverses its descending order, so the smallest value comes first and
  // the largest last.
  std::sort(sorted.begin(), sorted.end(), std::greater<rDouble>());
  BOOST_TEST(sorted.front().value == 0.5);
  BOOST_TEST(sorted.back().value == 3.0);
}

BOOST_AUTO_TEST_SUITE_END()
