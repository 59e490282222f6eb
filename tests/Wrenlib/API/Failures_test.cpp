/*
 * Checks how a failure code maps to severity: codes below 10000, negatives included, are errors,
 * 10000 to 19999 warnings and 20000 and up info. Only 10001 to 10005 have a fixed text here.
 * getCode joins letter, code, ": " and that text, then " Message: " and the message when one is
 * given, so 9999 with "x" shows two spaces.
 */
#include "Wrenlib/API/Failures.h"

#include <boost/test/unit_test.hpp>
#include <string>

namespace {

using API::Failure;
using API::Failures;

// One row per code and message: the expected letter, word, fixed text and full code form.
struct FailureRow {
  int code;
  const char* message;
  const char* letter;
  const char* word;
  const char* text;
  const char* full;
};

// Severity ranges, their edges, the fixed texts and codes without text.
const FailureRow kRows[] = {
    {42, "", "E", "Error", "", "E42: "},
    {-7, "", "E", "Error", "", "E-7: "},
    {9999, "x", "E", "Error", "", "E9999:  Message: x"},
    {10000, "", "W", "Warning", "", "W10000: "},
    {10001, "", "W", "Warning", "No view found with the given conditions",
     "W10001: No view found with the given conditions"},
    {10002, "x", "W", "Warning", "Building not found", "W10002: Building not found Message: x"},
    {10003, "", "W", "Warning", "No such item found", "W10003: No such item found"},
    {10004, "", "W", "Warning", "No items on this building", "W10004: No items on this building"},
    {10005, "lvl 3", "W", "Warning", "No items on this level",
     "W10005: No items on this level Message: lvl 3"},
    {10006, "", "W", "Warning", "", "W10006: "},
    {10008, "", "W", "Warning", "", "W10008: "},
    {19999, "", "W", "Warning", "", "W19999: "},
    {20000, "", "I", "Info", "", "I20000: "},
    {2147483647, "", "I", "Info", "", "I2147483647: "},
    {-2147483647 - 1, "", "E", "Error", "", "E-2147483648: "},
};

BOOST_AUTO_TEST_CASE(letters_words_texts_and_code_forms) {
  for (const FailureRow& row : kRows) {
    BOOST_TEST_CONTEXT("code " << row.code << " message '" << row.message << "'") {
      const Failure failure(row.code, row.message);
      BOOST_TEST(Failures::getType(failure, true) == row.letter);
      BOOST_TEST(Failures::getType(failure, false) == row.word);
      BOOST_TEST(Failures::getTypeText(failure) == row.text);
      BOOST_TEST(Failures::getCode(failure) == row.full);
    }
  }
}

}  // namespace
