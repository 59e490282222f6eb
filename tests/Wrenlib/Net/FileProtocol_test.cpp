/*
 * Tests the answer record of the file protocol: the key table, reading a tagged text into
 * QueryResponse and writing it back, clearing it, and masking passwords in raw answer text. Each
 * record is "{KEY:length}value". A read starts from an empty response, so fields preset before
 * fromStream vanish unless the text sets them. Writing emits only filled fields in a fixed key
 * order, so the written text can differ from the text read.
 */
#include "Wrenlib/Net/FileProtocol.h"

#include <boost/test/unit_test.hpp>
#include <optional>
#include <string>

#include "Wrenlib/Net/internal/FileProtocol.h"
#include "support/KeywordChecks.h"

using Wrenlib::CRM::Keywords;
using Wrenlib::CRM::FileProtocol::QueryResponse;
using Wrenlib::CRM::FileProtocol::detail::MaskPassword;
using Wrenlib::TML::Stream;

BOOST_AUTO_TEST_SUITE(FileProtocolTest)

BOOST_AUTO_TEST_CASE(TableHoldsThirtyFourKeysWithTheAnswerKeysAtTheirPositions) {
  const tessaron_test::ExposedKeywords<Keywords> table;
  tessaron_test::CheckDense(table, 34);
  BOOST_TEST(table.GetIndex(std::string("PR")) == 13);
  BOOST_TEST(table.GetIndex(std::string("SV")) == 14);
  BOOST_TEST(table.GetIndex(std::string("ACC")) == 15);
  BOOST_TEST(table.GetIndex(std::string("PW")) == 16);
  // Look-ups are case-sensitive: lower-case "pw" is not a key and gives -1.
  BOOST_TEST(table.GetIndex(std::string("pw")) == -1);
  // Key and GetIndex are inverses over every index from 0 to kCount - 1.
  for (int i = 0; i < Keywords::kCount; ++i) BOOST_TEST(table.GetIndex(Keywords::Key(i)) == i);
}

// Reading a text and writing the response again.
BOOST_AUTO_TEST_CASE(ReadsAndWritesTheAnswerRecord) {
  struct Row {
    const char* name;
    std::string text;
    std::string protocol;
    std::string server;
    std::optional<std::string> account;
    std::optional<std::string> password;
    std::string written;
  };
  // In "a value cut short", "{SV:9}" announces 9 bytes but only "host" follows. The read keeps
  // those 4 bytes, and the write measures the value again, giving "{SV:4}host".
  const Row rows[] = {
      {"protocol and server only", "{PR:3}ftp{SV:4}host", "ftp", "host", std::nullopt, std::nullopt,
       "{PR:3}ftp{SV:4}host"},
      {"all four", "{PR:4}sftp{SV:4}host{ACC:4}user{PW:6}secret", "sftp", "host", "user", "secret",
       "{PR:4}sftp{SV:4}host{ACC:4}user{PW:6}secret"},
      {"written in key order", "{PW:1}p{ACC:1}a{SV:1}s{PR:1}r", "r", "s", "a", "p",
       "{PR:1}r{SV:1}s{ACC:1}a{PW:1}p"},
      {"empty optionals are present but not written", "{PR:3}ftp{ACC:0}{PW:0}", "ftp", "",
       std::string(), std::string(), "{PR:3}ftp"},
      {"a later record wins", "{SV:1}a{SV:1}b", "", "b", std::nullopt, std::nullopt, "{SV:1}b"},
      {"unknown keys and tags are skipped", "{X:2}zz{crm0:1}q{tag}{PR:3}ftp", "ftp", "",
       std::nullopt, std::nullopt, "{PR:3}ftp"},
      {"values are not escaped", "{PW:5}{a:}b", "", "", std::nullopt, "{a:}b", "{PW:5}{a:}b"},
      {"a value cut short reads as the bytes present", "{SV:9}host", "", "host", std::nullopt,
       std::nullopt, "{SV:4}host"},
      {"no records", "garbage", "", "", std::nullopt, std::nullopt, ""},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      QueryResponse response;
      // The preset "old" values show that fields missing from the text are reset. The "no records"
      // row still reads as success and leaves every field empty.
      response.protocol = "old";
      response.account = "old";
      BOOST_TEST(response.fromStream(Stream(row.text)));
      BOOST_TEST(response.protocol == row.protocol);
      BOOST_TEST(response.server == row.server);
      BOOST_TEST((response.account == row.account));
      BOOST_TEST((response.password == row.password));
      // Output always runs PR, SV, ACC, PW whatever the input order, and it drops values that are
      // empty or absent.
      BOOST_TEST(response.toStream().GetText() == row.written);
    }
  }
}

BOOST_AUTO_TEST_CASE(ClearEmptiesEverything) {
  QueryResponse response;
  response.fromStream(Stream("{PR:1}a{SV:1}b{ACC:1}c{PW:1}d"));
  response.clear();
  BOOST_TEST(response.protocol.empty());
  BOOST_TEST(response.server.empty());
  BOOST_TEST(!response.account.has_value());
  BOOST_TEST(!response.password.has_value());
  BOOST_TEST(response.toStream().GetText().empty());
}

// Every PW value becomes "{PW:3}***" whatever its length. A declared length running past the end
// masks only the bytes present. In "{PW:1 {x}yz" the header runs to the first "}", the leading "1"
// is the length, so "y" is masked and "z" is kept.
BOOST_AUTO_TEST_CASE(MaskHidesEveryPasswordAndKeepsTheRest) {
  const struct {
    std::string answer;
    std::string masked;
  } rows[] = {
      {"{PR:3}ftp{SV:4}host", "{PR:3}ftp{SV:4}host"},
      {"{PR:3}ftp{PW:6}secret{ACC:1}a", "{PR:3}ftp{PW:3}***{ACC:1}a"},
      {"{PW:2}ab{PW:12}longersecret", "{PW:3}***{PW:3}***"},
      {"noise {PW:4}abcd tail", "noise {PW:3}*** tail"},
      {"{PW:40}cut", "{PW:3}***"},
      {"{PW:1 {x}yz", "{PW:3}***z"},  // a "{" inside the length text
      {"", ""},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.answer) { BOOST_TEST(MaskPassword(row.answer) == row.masked); }
  }
}

BOOST_AUTO_TEST_SUITE_END()
