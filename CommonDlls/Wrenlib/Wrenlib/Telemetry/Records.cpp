/*
 * Converts the telemetry enumerations to and from their texts, and maps host menu types and
 * sign-in kinds. Each text table is indexed by enum value, so its order must follow the enum's
 * numbering. TextOf bounds-checks that index and gives a fallback outside the table. Nothing keeps
 * state; only constant tables are read.
 */
#include "Wrenlib/Telemetry/Records.h"

#include <iterator>

#include "Wrenlib/Telemetry/internal/Records.h"

namespace Telemetrics {
namespace {

// The texts of CommandSource 0 to 17, by value.
const char* const kCommandSourceTexts[] = {
    "TOOLBAR",         "RIBBON_MENU",  "POP_MENU",          "DASHBOARD", "STATUS_BAR",
    "TOOLBAR_MENU",    "USER_TOOLBAR", "MACRO_TOOLBAR",     "USER_MENU", "LOCAL_MENU",
    "TOOLBAR_COMMAND", "TOOLBOX",      "PROJECT_NAVIGATOR", "OUT_LINER", "STICKER",
    "HOTKEY",          "SEARCH_FIELD", "RIBBON_MENU_TITLE",
};
// 18 entries, so to_command_source tries the values 0 to 17 only.
constexpr int32_t kCommandSourceCount = static_cast<int32_t>(std::size(kCommandSourceTexts));

const char* const kDialogSourceTexts[] = {"COMMAND", "DIALOG", "MISC"};

const char* const kCrashStateTexts[] = {"NO_CRASH", "DETECTED_CRASH", "UNDETECTED_CRASH",
                                        "UPLOADED_DETECTED_CRASH", "UPLOADED_UNDETECTED_CRASH"};

// The table's text of `value`, or `fallback` outside the table.
template <std::size_t N>
std::string TextOf(const char* const (&texts)[N], int32_t value, const char* fallback) {
  // Both ends are checked: OTHER (1000) is past the 18 command texts and gives "OTHER", and -1
  // gives the fallback too.
  if (value < 0 || static_cast<std::size_t>(value) >= N) return fallback;
  return texts[value];
}

}  // namespace

std::string to_string(CommandSource source) { return TextOf(kCommandSourceTexts, source, "OTHER"); }

std::string to_string(DialogSource source) { return TextOf(kDialogSourceTexts, source, "UNKNOWN"); }

std::string to_string(CrashState state) { return TextOf(kCrashStateTexts, state, "OTHER"); }

CommandSource to_command_source(const std::string& text) {
  for (int32_t value = 0; value < kCommandSourceCount; ++value) {
    // A text found in the table gives its index, which is the enum value because of the table's
    // order.
    if (text == kCommandSourceTexts[value]) return static_cast<CommandSource>(value);
  }
  // "OTHER" is not in the table, so it lands here as well.
  return OTHER;
}

DialogSource to_dialog_source(const std::string& text) {
  if (text == "COMMAND") return COMMAND;
  if (text == "DIALOG") return DIALOG;
  // "MISC" needs no test of its own: it falls through with every other text.
  return MISC;
}

CommandSource menuType_to_CommandSource(int32_t menuType) {
  switch (menuType) {
    case 0:
      return POP_MENU;
    case 1:
      return TOOLBOX;
    case 2:
      return STICKER;
    case 3:
      return LOCAL_MENU;
    default:
      return OTHER;
  }
}

std::string sign_in_label(SignInType type) {
  switch (type) {
    case AUTOMATIC_SIGN_IN:
      return "Automatic sign in";
    case BROWSER_SIGN_IN:
      return "Browser sign in";
    // USER_SIGN_IN has no case of its own and gets this label.
    default:
      return "Sign in";
  }
}

}  // namespace Telemetrics
