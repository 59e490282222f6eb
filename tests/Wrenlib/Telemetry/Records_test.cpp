// The telemetry vocabulary: the text tables of the enumerations and their
// fallbacks, the conversions back from text, the menu types, the sign-in
// labels and the derived or moved contents of the records.
#include "Wrenlib/Telemetry/Records.h"

#include <boost/test/unit_test.hpp>
#include <set>
#include <string>
#include <vector>

#include "Wrenlib/Telemetry/internal/Records.h"

using namespace Telemetrics;

namespace {

// Texts of CommandSource values 0 to 17, indexed by value; the store tests rely on the same
// places, for example 15 is HOTKEY and 0 is TOOLBAR.
const char* const kSources[] = {
    "TOOLBAR",         "RIBBON_MENU",  "POP_MENU",          "DASHBOARD", "STATUS_BAR",
    "TOOLBAR_MENU",    "USER_TOOLBAR", "MACRO_TOOLBAR",     "USER_MENU", "LOCAL_MENU",
    "TOOLBAR_COMMAND", "TOOLBOX",      "PROJECT_NAVIGATOR", "OUT_LINER", "STICKER",
    "HOTKEY",          "SEARCH_FIELD", "RIBBON_MENU_TITLE"};

}  // namespace

BOOST_AUTO_TEST_CASE(CommandSourceTextsAndBack) {
  // Within the table, both directions hold: each value prints as its own text, and that text
  // converts back to the same value.
  for (int32_t value = 0; value < 18; ++value) {
    BOOST_TEST_CONTEXT("value " << value) {
      BOOST_TEST(to_string(static_cast<CommandSource>(value)) == kSources[value]);
      BOOST_TEST(to_command_source(kSources[value]) == value);
    }
  }
  // Every value outside 0..17 prints as "OTHER". That includes 1000, the value of OTHER itself, as
  // well as the extremes -1 and INT32_MAX.
  for (int32_t value : {18, 999, 1000, -1, 2147483647}) {
    BOOST_TEST_CONTEXT("value " << value) {
      BOOST_TEST(to_string(static_cast<CommandSource>(value)) == "OTHER");
    }
  }
  // Exact and case-sensitive; "OTHER" itself is no table text either.
  for (const char* text : {"OTHER", "toolbar", "TOOLBAR ", " TOOLBAR", "", "18"}) {
    BOOST_TEST_CONTEXT("text '" << text << "'") {
      // Any text not exactly in the table gives OTHER, numerically 1000. So for any v outside
      // 0..17, to_command_source(to_string(v)) traces "OTHER" to 1000.
      BOOST_TEST(to_command_source(text) == OTHER);
      BOOST_TEST(static_cast<int32_t>(to_command_source(text)) == 1000);
    }
  }
}

// Values 3 and -1 both print as "UNKNOWN". Yet "UNKNOWN", like every other unlisted text, converts
// to MISC (value 2), so a round trip through text turns an unknown DialogSource into MISC.
BOOST_AUTO_TEST_CASE(DialogSourceTextsAreNotInverseForUnknownValues) {
  const struct {
    int32_t value;
    const char* text;
  } rows[] = {{0, "COMMAND"}, {1, "DIALOG"}, {2, "MISC"}, {3, "UNKNOWN"}, {-1, "UNKNOWN"}};
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("value " << row.value) {
      BOOST_TEST(to_string(static_cast<DialogSource>(row.value)) == row.text);
    }
  }
  const struct {
    const char* text;
    DialogSource source;
  } back[] = {{"COMMAND", COMMAND}, {"DIALOG", DIALOG}, {"MISC", MISC},
              {"UNKNOWN", MISC},    {"", MISC},         {"dialog", MISC}};
  for (const auto& row : back) {
    BOOST_TEST_CONTEXT("text '" << row.text << "'") {
      BOOST_TEST(to_dialog_source(row.text) == row.source);
    }
  }
}

BOOST_AUTO_TEST_CASE(CrashStateTexts) {
  const char* const texts[] = {"NO_CRASH", "DETECTED_CRASH", "UNDETECTED_CRASH",
                               "UPLOADED_DETECTED_CRASH", "UPLOADED_UNDETECTED_CRASH"};
  // Values 0..4 map to the five texts in order. Both 5 and -1 fall to "OTHER", not to the
  // "UNKNOWN" that DialogSource uses.
  for (int32_t value = 0; value < 5; ++value) {
    BOOST_TEST_CONTEXT("value " << value) {
      BOOST_TEST(to_string(static_cast<CrashState>(value)) == texts[value]);
    }
  }
  BOOST_TEST(to_string(static_cast<CrashState>(5)) == "OTHER");
  BOOST_TEST(to_string(static_cast<CrashState>(-1)) == "OTHER");
}

BOOST_AUTO_TEST_CASE(MenuTypesAndSignInLabels) {
  const struct {
    int32_t menuType;
    int32_t source;
  } rows[] = {{0, 2}, {1, 11}, {2, 14}, {3, 9}, {4, 1000}, {-1, 1000}};
  // Menu types 0, 1, 2 and 3 give 2, 11, 14 and 9, which are POP_MENU, TOOLBOX, STICKER and
  // LOCAL_MENU by their places in kSources. Type 4 and negative types give OTHER (1000).
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("menu type " << row.menuType) {
      BOOST_TEST(menuType_to_CommandSource(row.menuType) == row.source);
    }
  }
  // 0 and 2 have labels of their own, distinct from each other and from the
  // common one; every other type is "Sign in".
  const std::set<std::string> own = {sign_in_label(static_cast<SignInType>(0)),
                                     sign_in_label(static_cast<SignInType>(2))};
  // Two entries in the set prove that the two own labels differ; the next check proves that
  // neither of them is the common "Sign in".
  BOOST_TEST(own.size() == 2u);
  BOOST_TEST(own.count("Sign in") == 0u);
  for (const std::string& label : own) BOOST_TEST(!label.empty());
  for (int32_t type : {1, 3, -1}) {
    BOOST_TEST_CONTEXT("type " << type) {
      BOOST_TEST(sign_in_label(static_cast<SignInType>(type)) == "Sign in");
    }
  }
}

// length is plain sessionEnd minus sessionStart, with no special case for the -1 markers: start
// 100 and end -1 give -101, and start -1 and end 50 give 51.
BOOST_AUTO_TEST_CASE(SessionLengthIsEndMinusStart) {
  const struct {
    int64_t start, end, length;
  } rows[] = {{100, -1, -101}, {100, 160, 60}, {-1, -1, 0}, {-1, 50, 51}};
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("start " << row.start << " end " << row.end) {
      const SessionDataRecord record(row.start, row.end, "s", 7, UNDETECTED_CRASH, 42,
                                     {{1, 2}, {3, 4}});
      BOOST_TEST(record.length == row.length);
      BOOST_TEST(record.sessionStart == row.start);
      BOOST_TEST(record.sessionEnd == row.end);
      BOOST_TEST(record.idleTime == 7);
      BOOST_TEST(record.crashState == UNDETECTED_CRASH);
      BOOST_TEST(record.processId == 42);
      BOOST_TEST(record.idleTimes.size() == 2u);
    }
  }
}

// The bundle constructor moves each vector in. The source vectors end empty, and the records keep
// their order.
BOOST_AUTO_TEST_CASE(BundleTakesTheVectorsAndLeavesThemEmpty) {
  std::vector<CommandDataRecord> commands{CommandDataRecord(1, "A", TOOLBAR, 1, 2, "s"),
                                          CommandDataRecord(2, "B", HOTKEY, 3, 4, "s")};
  std::vector<DialogDataRecord> dialogs{DialogDataRecord(3, "D", DIALOG, 5, 6, "s", 1)};
  std::vector<FileOperationDataRecord> files{
      FileOperationDataRecord(4, L"f", 1, true, 7, 8, FileComplexity{}, "s")};
  std::vector<UserDataRecord> users{UserDataRecord("u", "p", "v", L"l", true, "s", "n")};
  std::vector<SessionDataRecord> sessions{SessionDataRecord(1, 9, "s", 0, NO_CRASH, 5, {})};

  const TelemetricRecords bundle(std::move(commands), std::move(dialogs), std::move(files),
                                 std::move(users), std::move(sessions));
  BOOST_TEST(commands.empty());
  BOOST_TEST(dialogs.empty());
  BOOST_TEST(files.empty());
  BOOST_TEST(users.empty());
  BOOST_TEST(sessions.empty());
  BOOST_TEST(bundle.commands.size() == 2u);
  BOOST_TEST(bundle.commands[0].name == "A");
  BOOST_TEST(bundle.commands[1].name == "B");
  BOOST_TEST(bundle.dialogs.at(0).returnId == 1);
  BOOST_TEST(bundle.fileOperations.at(0).fileName == L"f");
  BOOST_TEST(bundle.userData.at(0).license == L"l");
  // The session's length was derived at construction from start 1 and end 9, giving 8.
  BOOST_TEST(bundle.sessions.at(0).length == 8);

  // A default bundle holds five empty vectors.
  const TelemetricRecords empty;
  BOOST_TEST((empty.commands.empty() && empty.dialogs.empty() && empty.fileOperations.empty() &&
              empty.userData.empty() && empty.sessions.empty()));
}

BOOST_AUTO_TEST_CASE(DefaultsOfTheRecords) {
  const CrashedInstance instance;
  BOOST_TEST(!instance.crashed);
  BOOST_TEST(instance.info == L"???");
  BOOST_TEST(instance.sessionId == L"???");
  const FileComplexity complexity;
  BOOST_TEST((complexity.materials == -1 && complexity.solids == -1 && complexity.faces == -1 &&
              complexity.edges == -1));
  BOOST_TEST(DialogDataRecord().returnId == 19999887);
  BOOST_TEST(FileOperationDataRecord().fileSize == -1);
  BOOST_TEST(SessionDataRecord().processId == -1);
}
