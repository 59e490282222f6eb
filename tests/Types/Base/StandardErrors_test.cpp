/*
 * Checks that Stoi reads the leading integer of a text and reports how many characters it used,
 * and that failures carry fixed texts naming the conversion. WithStandardErrorTexts wraps any
 * conversion callable. It gives the callable's result back on success. It replaces the text of an
 * invalid_argument or out_of_range with one built from the name it is given. Other exceptions pass
 * through it unchanged. Thrown turns each outcome into a string the rows can compare.
 */
#include "Types/Base/StandardErrors.h"

#include <boost/test/unit_test.hpp>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace {

using TypesDll::Convert::Stoi;
using TypesDll::Convert::WithStandardErrorTexts;

// The text of the exception `call` throws, prefixed by its kind; "none" when
// it throws nothing.
template <typename Call>
std::string Thrown(Call call) {
  // Only the two conversion kinds are caught; any other exception leaves Thrown and fails the test
  // case.
  try {
    call();
  } catch (const std::invalid_argument& error) {
    return std::string("invalid_argument: ") + error.what();
  } catch (const std::out_of_range& error) {
    return std::string("out_of_range: ") + error.what();
  }
  return "none";
}

}  // namespace

BOOST_AUTO_TEST_SUITE(StandardErrors)

BOOST_AUTO_TEST_CASE(StoiReadsTheLeadingNumber) {
  struct Row {
    std::string text;
    int value;
    std::size_t used;
  };
  // The used count includes leading blanks and the sign, and a stop at a non-digit is not an
  // error: "  -7x" uses 4 (two blanks, '-', '7'). The smallest int is written as -2147483647 - 1
  // because 2147483648 alone does not fit in int.
  const Row rows[] = {
      {"42", 42, 2},
      {"  -7x", -7, 4},
      {"+12;3", 12, 3},
      {"0012", 12, 4},
      {"2147483647", 2147483647, 10},
      {"-2147483648", -2147483647 - 1, 11},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("text \"" << row.text << "\"") {
      std::size_t used = 0;
      BOOST_TEST(Stoi(row.text, &used) == row.value);
      BOOST_TEST(used == row.used);
    }
  }
}

BOOST_AUTO_TEST_CASE(StoiErrorsCarryTheFixedTexts) {
  // The expected texts include the prefix Thrown adds, so a change of exception kind fails as
  // surely as a change of text.
  const std::string invalid = "invalid_argument: invalid stoi argument";
  const std::string range = "out_of_range: stoi argument out of range";
  struct Row {
    std::string text;
    // A reference into invalid or range, both of which outlive rows.
    const std::string& expected;
  };
  // A sign or blanks with no digit count as invalid. One past either end of int gives
  // out_of_range, as does a value far past it.
  const Row rows[] = {{"", invalid},
                      {"abc", invalid},
                      {" +", invalid},
                      {"\r", invalid},
                      {"2147483648", range},
                      {"-2147483649", range},
                      {"99999999999999999999", range}};
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("text \"" << row.text << "\"") {
      BOOST_TEST(Thrown([&] { Stoi(row.text); }) == row.expected);
    }
  }
}

BOOST_AUTO_TEST_CASE(AnyConversionTakesItsOwnName) {
  // The name given is placed into both fixed texts, whatever conversion the callable runs.
  BOOST_TEST(Thrown([] { WithStandardErrorTexts("stoul", [] { return std::stoul("x"); }); }) ==
             "invalid_argument: invalid stoul argument");
  BOOST_TEST(Thrown([] {
               WithStandardErrorTexts("stoll", [] { return std::stoll("99999999999999999999"); });
             }) == "out_of_range: stoll argument out of range");
  // On success the callable's own value comes back, here 2.5 from std::stod.
  BOOST_TEST(WithStandardErrorTexts("stod", [] { return std::stod("2.5"); }) == 2.5);
  // Other exceptions pass unchanged.
  BOOST_CHECK_THROW(
      WithStandardErrorTexts("stoi", []() -> int { throw std::length_error("mine"); }),
      std::length_error);
}

BOOST_AUTO_TEST_SUITE_END()
