/*
 * Tests the process-wide hook through which message boxes reach a provider. ShowMessageBox and
 * AskMessageBox forward to the installed provider and return 0 when none is set.
 * SetMessageBoxProvider returns the provider it replaces, so a caller can tell which was active.
 * Tests that install a provider reset it to nullptr before their providers go out of scope.
 */
#include "Types/Platform/MessageBox.h"

#include <boost/test/unit_test.hpp>
#include <string>
#include <vector>

namespace {

// Records each box as "title|text" and answers OK. It does not override Ask.
class Recording : public platform::MessageBoxProvider {
 public:
  int Show(const std::string& text, const std::string& title) override {
    shown.push_back(title + "|" + text);
    return platform::kMessageBoxOk;
  }
  std::vector<std::string> shown;
};

}  // namespace

// This test relies on no provider being installed when it starts.
BOOST_AUTO_TEST_CASE(WithoutProviderNothingIsShownAndNothingBlocks) {
  BOOST_TEST(platform::ShowMessageBox("text", "title") == 0);
}

BOOST_AUTO_TEST_CASE(ProviderReceivesTheBoxesUntilReplaced) {
  Recording first;
  Recording second;
  // The first Set returns nullptr because no provider was installed.
  BOOST_TEST(platform::SetMessageBoxProvider(&first) == nullptr);
  BOOST_TEST(platform::ShowMessageBox("one", "A") == platform::kMessageBoxOk);
  BOOST_TEST(platform::SetMessageBoxProvider(&second) == &first);
  platform::ShowMessageBox("two", "B");
  BOOST_TEST(platform::SetMessageBoxProvider(nullptr) == &second);
  BOOST_TEST(platform::ShowMessageBox("three", "C") == 0);
  BOOST_TEST(first.shown == std::vector<std::string>{"A|one"}, boost::test_tools::per_element());
  BOOST_TEST(second.shown == std::vector<std::string>{"B|two"}, boost::test_tools::per_element());
}

namespace {

// Overrides Ask, records "title?text" and always answers No, so the answer can be told apart from
// OK.
class Answering : public platform::MessageBoxProvider {
 public:
  int Show(const std::string&, const std::string&) override { return platform::kMessageBoxOk; }
  int Ask(const std::string& text, const std::string& title) override {
    asked.push_back(title + "?" + text);
    return platform::kMessageBoxNo;
  }
  std::vector<std::string> asked;
};

}  // namespace

BOOST_AUTO_TEST_CASE(QuestionsReachOnlyProvidersThatAnswerThem) {
  // Without a desktop a question is not shown.
  BOOST_TEST(platform::AskMessageBox("Continue?", "T") == 0);
  Answering answering;
  platform::SetMessageBoxProvider(&answering);
  BOOST_TEST(platform::AskMessageBox("Continue?", "T") == platform::kMessageBoxNo);
  BOOST_TEST(answering.asked == std::vector<std::string>{"T?Continue?"},
             boost::test_tools::per_element());
  // A provider that knows only OK boxes shows no question.
  Recording recording;
  platform::SetMessageBoxProvider(&recording);
  // Recording overrides only Show, so a question must give 0 without falling back to Show, leaving
  // `shown` empty.
  BOOST_TEST(platform::AskMessageBox("Continue?", "T") == 0);
  BOOST_TEST(recording.shown.empty());
  // Resets the hook so later tests start with no provider and none points at these locals once
  // they are destroyed.
  platform::SetMessageBoxProvider(nullptr);
}
