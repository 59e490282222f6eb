/*
 * Tests reading a translation service's JSON answer and making translation calls through a faked
 * general bridge. ReadTranslation takes the text of the first element of the translations array
 * that has one. It returns false and leaves the out text alone when there is none, and lets the
 * JSON reader's error escape on text that does not parse. The fixture stores the service key in
 * the registry under a test root. Each translator call then appears as one bridge call carrying
 * the text, the target language, "1" and that key.
 */
#include "Wrenlib/Tools/Translator.h"

#include <sys/stat.h>

#include <boost/property_tree/json_parser/error.hpp>
#include <boost/test/unit_test.hpp>
#include <string>
#include <vector>

#include "Types/Base/Registry.h"
#include "Types/Platform/Com.h"
#include "Types/Platform/RegistryStore.h"
#include "Wrenlib/Tools/internal/Translator.h"
#include "support/FakeBridges.h"

namespace {

using Wrenlib::AI::internal::ReadTranslation;

// A text no answer yields, so a test can tell that the out text was left as it was.
const wchar_t kUnchanged[] = L"as it was";

// An answer nested `depth` arrays deep inside "translations".
std::wstring Nested(int depth) {
  // Nested(2) gives {"translations":[[{"text":"deep"}]]}; each element is an array, not an object,
  // so no depth yields a translation.
  return L"{\"translations\":" + std::wstring(depth, L'[') + L"{\"text\":\"deep\"}" +
         std::wstring(depth, L']') + L"}";
}

}  // namespace

BOOST_AUTO_TEST_CASE(AnswerReaderTakesTheFirstText) {
  struct Row {
    const char* name;
    std::wstring reply;
    const wchar_t* translation;  // null: none found, the out text unchanged
  };
  // A first element without text is skipped for the next one. Escaped surrogates stay as two
  // UTF-16 units. A top-level text outside translations is ignored. Going past the nesting limit
  // gives false rather than an error.
  const Row rows[] = {
      {"two translations",
       L"{\"translations\":[{\"detected_source_language\":\"DE\",\"text\":\"Hello\"},"
       L"{\"text\":\"second\"}]}",
       L"Hello"},
      {"first element without text",
       L"{\"translations\":[{\"detected_source_language\":\"DE\"},{\"text\":\"Next\"}]}", L"Next"},
      {"empty text", L"{\"translations\":[{\"text\":\"\"}]}", L""},
      {"escaped surrogate pair stays two units",
       L"{\"translations\":[{\"text\":\"\\ud83d\\ude00\"}]}", L"\xD83D\xDE00"},
      {"empty array", L"{\"translations\":[]}", nullptr},
      {"no text anywhere", L"{\"translations\":[{\"detected_source_language\":\"DE\"}]}", nullptr},
      {"no translations", L"{\"message\":\"Quota exceeded\",\"text\":\"top\"}", nullptr},
      {"translations not an array", L"{\"translations\":\"plain\"}", nullptr},
      {"elements not objects", L"{\"translations\":[\"text\",[\"text\"]]}", nullptr},
      {"answer is an array", L"[{\"translations\":[{\"text\":\"x\"}]}]", nullptr},
      {"within the nesting limit", Nested(250), nullptr},
      {"deeper than the nesting limit", Nested(300), nullptr},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      std::wstring translation = kUnchanged;
      // The result must be true exactly when a translation is expected, and the out text must be
      // either that translation or the untouched marker.
      BOOST_TEST(ReadTranslation(row.reply, translation) == (row.translation != nullptr));
      BOOST_TEST(translation == (row.translation ? row.translation : kUnchanged));
    }
  }
}

BOOST_AUTO_TEST_CASE(AnswerThatIsNotJsonRaisesTheReadersError) {
  // An empty reply, HTML, truncated JSON and valid JSON followed by extra text each make the
  // reader throw.
  for (const std::wstring reply : {L"", L"<html>Forbidden</html>", L"{\"translations\":[{\"text\":",
                                   L"{\"translations\":[]} trailing"}) {
    // Narrows each wide character to one byte for the failure context, which suits these
    // ASCII-only replies.
    BOOST_TEST_CONTEXT(std::string(reply.begin(), reply.end())) {
      std::wstring translation = kUnchanged;
      BOOST_CHECK_THROW(ReadTranslation(reply, translation),
                        boost::property_tree::json_parser::json_parser_error);
      BOOST_TEST(translation == kUnchanged);
    }
  }
}

namespace {

using tessaron_test::BridgeAnswer;
using Wrenlib::AI::Translator;
namespace GeneralSlot = tessaron_test::GeneralSlot;

// The key as stored in the registry; kKeyW is the same text in wide form, as it appears among the
// bridge call's arguments.
const char kKey[] = "0f1e2d3c-key-of-this-installation:fx";
const wchar_t kKeyW[] = L"0f1e2d3c-key-of-this-installation:fx";
// The registry root for these tests, set by the fixture and cleared again afterwards.
const char kRoot[] = "Software\\Velorin\\TranslatorTest\\";

const wchar_t kTwoTranslations[] =
    L"{\"translations\":[{\"detected_source_language\":\"DE\",\"text\":\"House\"},"
    L"{\"detected_source_language\":\"DE\",\"text\":\"Home\"}]}";

// The general bridge faked, with the service key set as an installation
// provides it.
struct TranslatorRun : tessaron_test::BridgeCallFixture {
  // Records each call and returns the answer queued for its slot.
  tessaron_test::FakeGeneralBridge bridge;

  TranslatorRun() {
    TypesDll::Registry::setRegistryRoot(kRoot);
    // The key is written where the translator reads it: kKeySubKey under the test root, in the
    // kKeyValue value.
    BOOST_REQUIRE(TypesDll::Registry::WriteString(
        platform::HKEY_CURRENT_USER, std::string(kRoot) + Wrenlib::AI::internal::kKeySubKey,
        Wrenlib::AI::internal::kKeyValue, kKey, TypesDll::Registry::getRegSamModifier()));
  }
  ~TranslatorRun() { TypesDll::Registry::setRegistryRoot(""); }

  // Queues the reply the faked bridge gives on the translation slot.
  void Answer(BridgeAnswer answer) { bridge.Answer(GeneralSlot::kDeepLTranslate, answer); }

  // The arguments of the one bridge call made since the last look.
  std::vector<std::wstring> OneCall() {
    // The calls are cleared after being taken, so each check sees only the calls made since the
    // previous check.
    const std::vector<tessaron_test::BridgeCall> calls = bridge.Calls();
    bridge.ClearCalls();
    BOOST_TEST_REQUIRE(calls.size() == 1u);
    BOOST_TEST(calls[0].slot == GeneralSlot::kDeepLTranslate);
    return calls[0].args;
  }

  // The main log does not hold the key.
  void KeyNeverLogged() const { BOOST_TEST(MainLog().find(kKey) == std::string::npos); }
};

}  // namespace

BOOST_FIXTURE_TEST_SUITE(TranslatorTest, TranslatorRun)

BOOST_AUTO_TEST_CASE(TranslationGoesThroughTheBridgeWithTheKey) {
  // kTwoTranslations holds House then Home; only the first is taken.
  Answer({platform::S_OK, kTwoTranslations, 1});
  std::wstring translation;
  // The arguments are the text, the target language, "1" and the key, in that order.
  BOOST_TEST(Translator::DeepLTranslate(L"Haus", L"EN-US", translation));
  BOOST_TEST(translation == L"House");
  BOOST_TEST(OneCall() == (std::vector<std::wstring>{L"Haus", L"EN-US", L"1", kKeyW}),
             boost::test_tools::per_element());

  translation.clear();
  BOOST_TEST(Translator::Translate(L"Maison", L"DE", translation));
  BOOST_TEST(translation == L"House");
  BOOST_TEST(OneCall() == (std::vector<std::wstring>{L"Maison", L"DE", L"1", kKeyW}),
             boost::test_tools::per_element());

  translation.clear();
  // This call asks for EN-GB as the target language.
  BOOST_TEST(Translator::TranslateAnyToEnglish(L"Casa", translation));
  BOOST_TEST(translation == L"House");
  BOOST_TEST(OneCall() == (std::vector<std::wstring>{L"Casa", L"EN-GB", L"1", kKeyW}),
             boost::test_tools::per_element());
  KeyNeverLogged();
}

BOOST_AUTO_TEST_CASE(FailedTranslationLeavesTheTextAlone) {
  struct Row {
    const char* name;
    BridgeAnswer answer;
    platform::HRESULT creation;
    bool lack_interface;
  };
  // Every row must fail: answers that parse but hold no translation, a refusal flag of 0, a
  // failing call result, an unregistered class, and an object lacking the interface.
  const Row rows[] = {
      {"empty array", {platform::S_OK, L"{\"translations\":[]}", 1}, platform::S_OK, false},
      {"no text",
       {platform::S_OK, L"{\"translations\":[{\"x\":\"y\"}]}", 1},
       platform::S_OK,
       false},
      {"no translations",
       {platform::S_OK, L"{\"message\":\"Forbidden\"}", 1},
       platform::S_OK,
       false},
      {"nested too deep",
       {platform::S_OK,
        L"{\"translations\":" + std::wstring(300, L'[') + std::wstring(300, L']') + L"}", 1},
       platform::S_OK,
       false},
      {"service refused", {platform::S_OK, kTwoTranslations, 0}, platform::S_OK, false},
      {"failed call", {platform::E_FAIL, kTwoTranslations, 1}, platform::S_OK, false},
      {"missing assembly", {}, platform::REGDB_E_CLASSNOTREG, false},
      {"object without the interface", {}, platform::S_OK, true},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      Answer(row.answer);
      // Both creation settings are set on every row, so no failure mode from an earlier row
      // carries over.
      bridge.FailCreation(row.creation);
      bridge.LackInterface(row.lack_interface);
      std::wstring translation = kUnchanged;
      BOOST_TEST(!Translator::DeepLTranslate(L"Haus", L"EN-GB", translation));
      BOOST_TEST(translation == kUnchanged);
    }
  }
  KeyNeverLogged();
}

BOOST_AUTO_TEST_CASE(AnswerThatIsNotJsonReachesTheCaller) {
  // Unlike a parsable answer without a translation, text that is not JSON throws through the
  // translator to the caller.
  Answer({platform::S_OK, L"<html>502 Bad Gateway</html>", 1});
  std::wstring translation = kUnchanged;
  BOOST_CHECK_THROW(Translator::TranslateAnyToEnglish(L"Haus", translation),
                    boost::property_tree::json_parser::json_parser_error);
  BOOST_TEST(translation == kUnchanged);
}

BOOST_AUTO_TEST_CASE(KeyLivesInAFileOnlyItsUserCanRead) {
  // Reads only the permission bits of the current user's registry store file.
  const auto mode = [this] {
    struct stat info {};
    BOOST_TEST_REQUIRE(::stat(registry.CurrentUserFile().c_str(), &info) == 0);
    return info.st_mode & 0777;
  };
  BOOST_TEST(mode() == 0600u);
  // A store made readable by others before is kept to its owner again when
  // it is next opened.
  platform::ResetRegistryStores();
  // Loosens the store to 0644 after the stores are reset, so the next call has to reopen the file.
  BOOST_TEST_REQUIRE(::chmod(registry.CurrentUserFile().c_str(), 0644) == 0);
  Answer({platform::S_OK, kTwoTranslations, 1});
  std::wstring translation;
  BOOST_TEST(Translator::DeepLTranslate(L"Haus", L"EN-GB", translation));
  BOOST_TEST(OneCall().at(3) == kKeyW);
  // Opening the store again narrows it back to owner read and write.
  BOOST_TEST(mode() == 0600u);

  // Without a key the bridge is asked with an empty one (the service refuses).
  BOOST_TEST_REQUIRE(TypesDll::Registry::DeleteValue(
      platform::HKEY_CURRENT_USER, std::string(kRoot) + Wrenlib::AI::internal::kKeySubKey,
      Wrenlib::AI::internal::kKeyValue));
  // Still true, because the queued answer holds translations even though the key sent with the
  // call is empty.
  BOOST_TEST(Translator::DeepLTranslate(L"Haus", L"EN-GB", translation));
  BOOST_TEST(OneCall().at(3) == L"");
}

BOOST_AUTO_TEST_SUITE_END()
