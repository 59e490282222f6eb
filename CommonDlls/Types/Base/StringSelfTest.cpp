/*
 * Self-test checks for the string helpers, each returned as a list of pairs holding an outcome and
 * its message. ResourceLoader loads one host dialog text plain and then with one decoration flag
 * at a time, and checks the character that each flag adds at the front or the end.
 */
#include "Types/Base/internal/StringSelfTest.h"

#include "Types/Base/HostTexts.h"

namespace TypesDll {
namespace String {
namespace SelfTest {
namespace {

constexpr int kResourceTextId = 12579;

bool FirstIs(const std::wstring& text, wchar_t c) { return !text.empty() && text.front() == c; }
bool LastIs(const std::wstring& text, wchar_t c) { return !text.empty() && text.back() == c; }

}  // namespace

std::vector<Check> HelloWorld() {
  std::string message = "HelloWorld is working";
  return {{!message.empty(), message}};
}

std::vector<Check> ResourceLoader() {
  std::vector<Check> checks;
  std::wstring plain = fromDlgW(kResourceTextId, 0);
  checks.push_back({!plain.empty(), "Resource load failed!"});
  // 0x08, 0x10, 0x20 and 0x80 are kColon, kLeadingBlank, kParentheses and kExclamation of
  // ManipulateFlags, one flag per load.
  std::wstring colon = fromDlgW(kResourceTextId, 0x08);
  // An empty result passes here and at the exclamation check. The blank and parentheses checks
  // fail on empty text.
  checks.push_back({colon.empty() || LastIs(colon, L':'), "The last char is not a colon"});
  std::wstring blank = fromDlgW(kResourceTextId, 0x10);
  checks.push_back({FirstIs(blank, L' '), "The first char is not a space"});
  std::wstring brackets = fromDlgW(kResourceTextId, 0x20);
  checks.push_back({FirstIs(brackets, L'('), "The first char is not ("});
  checks.push_back({LastIs(brackets, L')'), "The last char is not )"});
  std::wstring exclamation = fromDlgW(kResourceTextId, 0x80);
  checks.push_back({exclamation.empty() || LastIs(exclamation, L'!'), "The last char is not a !"});
  return checks;
}

}  // namespace SelfTest
}  // namespace String
}  // namespace TypesDll
