#include "Wrenlib/Tools/Translator.h"

#include <boost/property_tree/json_parser/error.hpp>
#include <boost/test/unit_test.hpp>
#include <string>

namespace {

using Wrenlib::AI::internal::ReadTranslation;

const wchar_t kUnchanged[] = L"as it was";

// An answer nested `depth` arrays deep inside "translations".
std::wstring Nested(int depth) {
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
      BOOST_TEST(ReadTranslation(row.reply, translation) == (row.translation != nullptr));
      BOOST_TEST(translation == (row.translation ? row.translation : kUnchanged));
    }
  }
}

BOOST_AUTO_TEST_CASE(AnswerThatIsNotJsonRaisesTheReadersError) {
  for (const std::wstring reply : {L"", L"<html>Forbidden</html>", L"{\"translations\":[{\"text\":",
                                   L"{\"translations\":[]} trailing"}) {
    BOOST_TEST_CONTEXT(std::string(reply.begin(), reply.end())) {
      std::wstring translation = kUnchanged;
      BOOST_CHECK_THROW(ReadTranslation(reply, translation),
                        boost::property_tree::json_parser::json_parser_error);
      BOOST_TEST(translation == kUnchanged);
    }
  }
}
