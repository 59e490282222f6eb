// The compact document the downloads read replies into: it accepts exactly
// the texts the property tree's reader accepts (ParseReply), refuses the
// others with the same message and line, and holds the same tree, whether it
// reads wide text or the bytes of a cache file; records read from it are
// those read from the tree.
#include "Wrenlib/bSDD/internal/ReplyDocument.h"

#include <boost/property_tree/exceptions.hpp>
#include <boost/property_tree/json_parser/error.hpp>
#include <boost/test/unit_test.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/Platform/CodePage.h"
#include "Wrenlib/bSDD/ClassRecords.h"
#include "Wrenlib/bSDD/ReplyTree.h"
#include "Wrenlib/bSDD/internal/ReplyReading.h"

namespace {

using boost::property_tree::json_parser::json_parser_error;
using bSDD::ParseReply;
using bSDD::ReplyDocument;
using bSDD::ReplyTree;

// Arrays and objects alternately nested `depth` deep.
std::wstring Nested(int depth) {
  std::wstring open, close;
  for (int i = 0; i < depth; ++i) {
    open += (i % 2 == 0) ? L"[" : L"{\"a\":";
    close.insert(0, (i % 2 == 0) ? L"]" : L"}");
  }
  return open + (depth % 2 == 0 ? L"0" : L"") + close;
}

std::string Shown(const std::wstring& text) {
  std::ostringstream out;
  std::boost_test_print_type(out, text.substr(0, 40));
  return out.str();
}

// Names, texts and children in order.
bool SameTree(const ReplyTree& tree, const ReplyDocument::Node& node) {
  if (tree.data() != node.text() || tree.size() != node.size()) return false;
  auto child = tree.begin();
  bool same = true;
  node.for_each_child([&](const ReplyDocument::Node& document_child) {
    same = same && child->first == document_child.name() && SameTree(child->second, document_child);
    ++child;
  });
  return same;
}

// Parses `document_source` into a document and `text` with ParseReply and
// checks that both accept, or both refuse with the same message, and that
// the trees are the same.
template <typename Source>
void CheckSameAsTree(const Source& document_source, const std::wstring& text) {
  std::string tree_error;
  ReplyTree tree;
  try {
    tree = ParseReply(text);
  } catch (const json_parser_error& error) {
    tree_error = error.what();
  }
  try {
    const ReplyDocument document(document_source);
    BOOST_TEST(tree_error.empty());
    BOOST_TEST(SameTree(tree, document.root()));
  } catch (const json_parser_error& error) {
    BOOST_TEST(error.what() == tree_error);
  }
}

}  // namespace

BOOST_AUTO_TEST_CASE(wide_replies_give_the_tree_and_the_errors_of_the_tree_reader) {
  const wchar_t high = 0xD83D, low = 0xDE00;
  const std::vector<std::wstring> rows = {
      L"{\"s\":\"x y\",\"n\":-12.5e1,\"t\":true,\"f\":false,\"z\":null,"
      L"\"a\":[1,\"b\",{\"c\":2}],\"o\":{\"p\":\"\"}}",
      L" \t\r\n[ 0 , -0.5E+3 , 1e-2 , \"\" , [ ] , { } ] \n",
      L"{\"a\":1,\"a\":2,\"\":3}",
      L"\"top\"",
      L"17",
      L"null",
      L"{\"v\":\"\\u00e9\\u20AC\\ud83d\\ude00 \\\"\\\\\\/\\b\\f\\n\\r\\t\"}",
      L"{\"\\ud83d\\ude00\":\"k\\u0065y\",\"x\\ny\":[\"a\\u0000b\"]}",
      std::wstring{L'"', high, low, wchar_t(0xFFFF), L'"'},
      std::wstring(1, wchar_t{0xFEFF}) + L"{\"a\":1}",
      Nested(bSDD::kMaxReplyDepth),
      // Refused, each with the message and line the tree reader gives.
      L"",
      L"   ",
      L"{",
      L"{\"a\":1",
      L"\n\n{\"a\" 1}",
      L"{\"a\":1,}",
      L"[1 2]",
      L"{\"a\":tru}",
      L"{\"a\":fals}",
      L"{\"a\":nul}",
      L"{\"a\":\"x}",
      L"{a:1}",
      L"{\"a\":1}}",
      L"{\"a\":1} x",
      L"{\"a\":01}",
      L"[-]",
      L"[1.]",
      L"[1e+]",
      L"[+1]",
      L"{\"a\":\"\\x\"}",
      L"{\"a\":\"\\ud83d\"}",
      L"{\"a\":\"\\ude00\"}",
      L"{\"a\":\"\\ud83d\\u0041\"}",
      L"{\"a\":\"\\ud83dx\"}",
      L"{\"a\":\"\\u12\"}",
      L"{\"a\":\"x\ny\"}",
      std::wstring(L"{\"a\":1}\0", 8),
      std::wstring(L"{\"a\":\"x\0\"}", 10),
      std::wstring(1, wchar_t{0xFEFF}) + std::wstring(1, wchar_t{0xFEFF}) + L"1",
      L"\n" + Nested(bSDD::kMaxReplyDepth + 1),
  };
  for (const std::wstring& text : rows) {
    BOOST_TEST_CONTEXT("text " << Shown(text)) { CheckSameAsTree(text, text); }
  }
}

// The bytes of a cache file are read as the wide loader reads them: UTF-8
// when they are UTF-8, else in the ANSI code page.
BOOST_AUTO_TEST_CASE(cache_file_bytes_give_the_tree_of_their_decoded_text) {
  const std::vector<std::string> rows = {
      "{\"name\":\"Gr\xC3\xB6\xC3\x9F"
      "e\",\"k\\u00e9y\":\"\xE2\x82\xAC\\n\",\"\xC3\xA4\":[1]}",
      "\xEF\xBB\xBF{\"a\":\"\xC3\xA9\"}",
      "\xEF\xBB\xBF{\"a\":1}",
      "{\"plain\":\"ascii only\",\"n\":[1,2,{\"x\":null}]}",
      "{\"a\":\"caf\xE9\",\"\xE9\":1}",       // not UTF-8: the ANSI code page
      "{\"a\":\"\xC3\xA9\",\"b\":\"\xE9\"}",  // malformed UTF-8 too
      "{\"a\":\"\xF0\x9F\x98\x80\\ud83d\\ude00\"}",
      "{\"a\":\"\xC0\x80\xED\xA0\x80\xC3\xA9\"}",  // structurally UTF-8, decoded piece by piece
      "{\"a\":\"\xC3\xA9\" x}",
      "{\"a\":\"\xC3\xA9\x01\"}",
      "",
  };
  for (const std::string& bytes : rows) {
    BOOST_TEST_CONTEXT("bytes " << bytes) {
      CheckSameAsTree(bytes, TypesDll::Convert::UTF8ToUTF16(bytes));
    }
  }
}

// In a double-byte code page a trail byte may be a backslash or a quote in
// ASCII; such bytes are decoded before they are read.
BOOST_AUTO_TEST_CASE(ansi_bytes_are_decoded_before_they_are_read) {
  struct Restore {
    ~Restore() { platform::SetAnsiCodePage(platform::kDefaultAnsiCodePage); }
  } restore;
  BOOST_REQUIRE(platform::SetAnsiCodePage(932));
  const std::string bytes = "{\"a\":\"\x95\x5C\",\"b\":\"x\"}";  // 0x95 0x5C is one character
  const ReplyDocument document(bytes);
  ReplyDocument::Node a = document.root();
  BOOST_REQUIRE(document.root().find(L"a", a));
  BOOST_TEST(a.text() == std::wstring(1, wchar_t{0x8868}));
  CheckSameAsTree(bytes, TypesDll::Convert::UTF8ToUTF16(bytes));
}

// A zero byte ends cache file bytes, as it ends the text the wide loader
// decodes: what comes before it is the reply.
BOOST_AUTO_TEST_CASE(a_zero_byte_ends_cache_file_bytes) {
  for (const std::string& bytes :
       {std::string("{\"a\":1}\0{", 9), std::string("[1]\0", 4), std::string("\0[1]", 4),
        std::string("{\"a\":\"\xC3\xA9\0\"}", 11), std::string("{\"a\":\"caf\xE9\"}\0\xC3", 14),
        std::string("{\"a\":\"\xC3\xA9\"}\0\xE9", 12)}) {
    BOOST_TEST_CONTEXT("bytes " << bytes) {
      CheckSameAsTree(bytes, TypesDll::Convert::UTF8ToUTF16(bytes));
    }
  }
  // The document reads the bytes where they stand: they outlive it.
  const std::string bytes("{\"a\":\"\xC3\xA9\"}\0\xE9", 12);
  const ReplyDocument document(bytes);
  ReplyDocument::Node a = document.root();
  BOOST_REQUIRE(document.root().find(L"a", a));
  BOOST_TEST(a.text() == std::wstring(1, wchar_t{0xE9}));
}

BOOST_AUTO_TEST_CASE(records_read_from_the_document_are_those_read_from_the_tree) {
  // The first of two members of one name counts, in both forms.
  const std::wstring reply =
      L"{\"classUri\":\"c\",\"count\":2,\"classUri\":\"later\",\"classProperties\":["
      L"{\"name\":\"first\",\"name\":\"second\",\"dataType\":\"ReAL\",\"isRequired\":\"1\","
      L"\"minInclusive\":\"2.5\",\"units\":[\"m\",\"mm\",\"m\"],"
      L"\"allowedValues\":[{\"value\":\"v\",\"sortNumber\":-7},{\"code\":\"no value\"}]},"
      L"{\"name\":\"x\",\"dimensionLength\":\"007\"}]}";
  bSDD::ClassPropertiesContract_v1 from_tree;
  bSDD::ClassPropertiesContract_v1 from_document;
  BOOST_TEST(from_tree.read(ParseReply(reply)));
  BOOST_TEST(bSDD::readReply(from_document, ReplyDocument(reply).root()));
  for (const bSDD::ClassPropertiesContract_v1* read : {&from_tree, &from_document}) {
    BOOST_TEST(read->classUri == L"c");
    BOOST_TEST(read->count == 2);
    BOOST_REQUIRE(read->classProperties.size() == 2u);
    const bSDD::ClassProperty& first = read->classProperties[0];
    BOOST_TEST(first.name == L"first");
    BOOST_TEST(first.dataType == L"real");
    BOOST_TEST((first.isRequired == std::optional<bool>(true)));
    BOOST_TEST((first.minInclusive == std::optional<double>(2.5)));
    BOOST_TEST(first.units == (std::set<std::wstring>{L"m", L"mm"}));
    BOOST_REQUIRE(first.allowedValues.size() == 2u);
    BOOST_TEST(first.allowedValues[0].sortNumber == -7);
    BOOST_TEST(first.allowedValues[1].code == L"no value");
    BOOST_TEST((read->classProperties[1].dimensionLength == std::optional<int32_t>(7)));
  }

  // Texts that do not convert raise the tree's error from both.
  for (const wchar_t* bad : {L"{\"name\":\"n\",\"isDynamic\":\"yes\"}",
                             L"{\"name\":\"n\",\"dimensionMass\":\"99999999999\"}",
                             L"{\"name\":\"n\",\"maxExclusive\":\"1.5x\"}"}) {
    BOOST_TEST_CONTEXT(Shown(bad)) {
      bSDD::ClassProperty property;
      BOOST_CHECK_THROW(property.read(ParseReply(bad)), boost::property_tree::ptree_bad_data);
      BOOST_CHECK_THROW(bSDD::readReply(property, ReplyDocument(bad).root()),
                        boost::property_tree::ptree_bad_data);
    }
  }
}

// The limit on a reply's size counts the UTF-16 units of its text, also
// when the reply is read from the bytes of a cache file, where a character
// takes up to three bytes for its one unit and four for its two; an
// ill-formed piece that the wide loader replaces is one unit. Shown at the
// limit's boundary with a smaller limit than replies have, so that the
// strings of these replies take more bytes than the limit allows units
// (the document then holds them in its side buffer).
BOOST_AUTO_TEST_CASE(the_size_limit_counts_the_utf16_units_of_the_reply) {
  auto repeat = [](const std::string& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
  };
  const std::string rows[] = {
      "{\"a\":\"" + repeat("\xE2\x82\xAC", 100) + "\",\"\xE2\x82\xAC\":1}",
      "[\"" + repeat("\xF0\x9F\x98\x80", 60) + "\"]",
      "\xEF\xBB\xBF[\"" + repeat("\xC3\xA9\xE2\x82\xAC", 40) + "\"]",
      // An encoded surrogate and an overlong form: three units, then two.
      "[\"" + repeat("\xE2\x82\xAC\xED\xA0\x80\xC0\x80", 30) + "\"]",
      "[\"" + repeat("\xE9", 90) + "\"]",  // not UTF-8: the ANSI code page
      "{\"plain\":\"" + repeat("ascii ", 30) + "\"}",
  };
  auto too_large = [](const json_parser_error& error) {
    return std::string(error.what()).find("reply too large") != std::string::npos;
  };
  for (const std::string& bytes : rows) {
    const std::wstring text = TypesDll::Convert::UTF8ToUTF16(bytes);
    BOOST_TEST_CONTEXT("bytes " << bytes << ", " << text.size() << " units") {
      const ReplyDocument from_bytes(bytes, text.size());
      BOOST_TEST(SameTree(ParseReply(text), from_bytes.root()));
      const ReplyDocument from_text(text, text.size());
      BOOST_TEST(SameTree(ParseReply(text), from_text.root()));
      BOOST_CHECK_EXCEPTION(ReplyDocument(bytes, text.size() - 1), json_parser_error, too_large);
      BOOST_CHECK_EXCEPTION(ReplyDocument(text, text.size() - 1), json_parser_error, too_large);
    }
  }
}
