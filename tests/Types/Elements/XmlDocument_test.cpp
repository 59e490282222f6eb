/*
 * Checks the XML reader and writer. Parse fills an Element with name, attributes, text and
 * children, and returns false for a malformed document. Write turns an Element back into text with
 * a declaration, tab indentation and the line end it is given. One table fixes what Parse accepts
 * and rejects, and the writer case reads its own output back.
 */
#include "Types/Elements/internal/XmlDocument.h"

#include <boost/test/unit_test.hpp>
#include <string>

namespace {

using TypesDll::Xml::Element;
using TypesDll::Xml::Parse;
using TypesDll::Xml::Write;

}  // namespace

BOOST_AUTO_TEST_SUITE(XmlDocumentTest)

BOOST_AUTO_TEST_CASE(WhatTheReaderTakes) {
  // Text is joined across comments and instructions, CDATA is taken literally, and CR LF and lone
  // CR become LF. Character references decode to UTF-8, four bytes for &#x10348;, while references
  // to 0, to a surrogate or past 0x10FFFF are refused.
  const struct {
    const char* name;
    std::string document;
    bool ok;
    const char* text;  // the root's text when ok
  } rows[] = {
      {"plain", "<a>x</a>", true, "x"},
      {"byte-order mark and declaration", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<a>x</a>", true,
       "x"},
      {"comments and instructions around", "<!--c--><?p?><a>x<!--in--><?q?>y</a><!--d-->\n", true,
       "xy"},
      {"CDATA kept as it stands", "<a><![CDATA[<&>]]></a>", true, "<&>"},
      {"line ends normalised", "<a>1\r\n2\r3</a>", true, "1\n2\n3"},
      {"references", "<a>&lt;&gt;&amp;&quot;&apos;&#65;&#x10348;</a>", true,
       "<>&\"'A\xF0\x90\x8D\x88"},
      {"self-closing root", "<a/>", true, ""},
      {"empty", "", false, ""},
      {"cut inside a tag", "<a>x</a", false, ""},
      {"unclosed", "<a><b></b>", false, ""},
      {"crossed end tags", "<a><b></a></b>", false, ""},
      {"two roots", "<a/><b/>", false, ""},
      {"text after the root", "<a/>x", false, ""},
      {"unknown entity", "<a>&nbsp;</a>", false, ""},
      {"entity without end", "<a>&amp</a>", false, ""},
      {"character reference zero", "<a>&#0;</a>", false, ""},
      {"character reference surrogate", "<a>&#xD800;</a>", false, ""},
      {"character reference too large", "<a>&#x110000;</a>", false, ""},
      {"unclosed comment", "<a><!-- </a>", false, ""},
      {"unclosed CDATA", "<a><![CDATA[</a>", false, ""},
      {"duplicate attribute", "<a x='1' x='2'/>", false, ""},
      {"attribute without blank", "<a x='1'y='2'/>", false, ""},
      {"unquoted attribute", "<a x=1/>", false, ""},
      {"less-than in attribute", "<a x='<'/>", false, ""},
      {"name starting with a digit", "<1a/>", false, ""},
      {"second document type", "<!DOCTYPE a><!DOCTYPE a><a/>", false, ""},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      Element root;
      BOOST_TEST(Parse(row.document, root) == row.ok);
      // The root's text is compared only for documents that parse.
      if (row.ok) BOOST_TEST(root.text == row.text);
    }
  }
}

BOOST_AUTO_TEST_CASE(AttributesAndChildren) {
  Element root;
  BOOST_REQUIRE(Parse("<r a=\"1\" b='x&quot;\ty\n'><c>one</c><c/><d e=\"&#9;\"/></r>", root));
  BOOST_TEST(root.name == "r");
  BOOST_TEST(*root.attribute("a") == "1");
  // White space in an attribute is a blank; a reference to it stays.
  BOOST_TEST(*root.attribute("b") == "x\" y ");
  BOOST_TEST(root.attribute("z") == nullptr);
  BOOST_REQUIRE(root.children.size() == 3u);
  // Two children are named c; child gives the first, the one with text "one".
  BOOST_TEST(root.child("c")->text == "one");
  BOOST_TEST(*root.child("d")->attribute("e") == "\t");
  BOOST_TEST(root.child("x") == nullptr);
}

BOOST_AUTO_TEST_CASE(WriterForm) {
  Element root;
  root.name = "r";
  // Every special character in the attribute, tab, LF and CR included, must come out as a
  // reference. In text only <, >, & and CR are escaped, and LF stays literal.
  root.attributes = {{"a", "<\"&\t\n\r>"}};
  Element text;
  text.name = "t";
  text.text = "a<b>&\r\nc";
  Element empty;
  empty.name = "e";
  Element nested;
  nested.name = "n";
  nested.children.push_back(empty);
  root.children = {text, empty, nested};
  const std::string written = Write(root, "\n");
  BOOST_TEST(written ==
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
             "<r a=\"&lt;&quot;&amp;&#9;&#10;&#13;&gt;\">\n"
             "\t<t>a&lt;b&gt;&amp;&#13;\nc</t>\n"
             "\t<e/>\n"
             "\t<n>\n"
             "\t\t<e/>\n"
             "\t</n>\n"
             "</r>\n");
  // Reading back relies on those references: a literal tab or LF in an attribute would return as a
  // blank, as the case above shows.
  Element back;
  BOOST_REQUIRE(Parse(written, back));
  BOOST_TEST(*back.attribute("a") == *root.attribute("a"));
  BOOST_TEST(back.child("t")->text == text.text);
}

BOOST_AUTO_TEST_SUITE_END()
