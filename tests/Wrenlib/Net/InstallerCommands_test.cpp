// The command-file interpreter over a recording sink: line preparation,
// command words and arguments, texts and placeholders, registry tokens,
// downloads, deletions and programs as the sink receives them, questions and
// the stop, and what is refused before anything reaches the sink.
#include "Wrenlib/Net/internal/InstallerCommands.h"

#include <boost/test/unit_test.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace installer = Wrenlib::Net::Installer::internal;

namespace {

using Calls = std::vector<std::string>;

struct Run {
  bool result = false;
  Calls calls;
  std::set<std::string> downloaded;
};

Run Interpret(const std::string& text, const std::string& language = "en",
              std::vector<bool> answers = {}, bool canDownload = true) {
  Run run;
  installer::RecordingSink sink;
  sink.answers = std::move(answers);
  sink.canDownload = canDownload;
  const installer::RunContext context{"C:\\dl", "C:\\del", language, &run.downloaded};
  run.result = installer::RunCommands(text, context, sink);
  run.calls = sink.calls;
  return run;
}

}  // namespace

BOOST_AUTO_TEST_CASE(LinesAreCleanedBeforeTheirCommandsRun) {
  struct Row {
    const char* text;
    Calls calls;
  };
  const std::vector<Row> rows = {
      {"message Hello\\nWorld", {"message Hello\nWorld"}},
      {"  MESSAGE   text # note", {"message text"}},
      // Tabs are blanks, carriage returns vanish, the last line needs no
      // line feed, empty and comment lines do nothing.
      {"\tmessage\ta\tb\r\n\r\n# all comment\n   \nBubble_Message c", {"message a b", "message c"}},
      // "#" cuts the line also inside quotes: two tokens are left.
      {"write_registry Key \"a # b\" value", {}},
      // The argument keeps its case; unknown words and a bare word without
      // its argument do nothing.
      {"reboot now\nmessage MiXeD\nopen_webpage", {"message MiXeD"}},
      {"message", {"message "}},
      // Carriage returns vanish inside a line too; blanks inside an argument
      // stay; a word longer than any command is none of them.
      {"mes\rsage a\rb\t c\r", {"message ab  c"}},
      {"MESSAGEMESSAGEMESSAGE x\nBUBBLE_MESSAGE\ty", {"message y"}},
      // Of a doubled backslash before n, the second and the n are a line feed.
      {"message a\\\\nb", {"message a\\\nb"}},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.text) {
      const Run run = Interpret(row.text);
      BOOST_TEST(run.result);
      BOOST_TEST(run.calls == row.calls, boost::test_tools::per_element());
    }
  }
}

BOOST_AUTO_TEST_CASE(PlaceholdersTakeTheTextsOfTheHostsLanguage) {
  const std::string file =
      "string [5] en;Update ready|de;Aktualisierung bereit\n"
      "message $(5)\n"
      "message $(6) and $(5\n";
  struct Row {
    const char* language;
    const char* shown;
  };
  // "fr" has no text: the first language in byte order ("de") is used; the
  // host's language counts without case.
  const std::vector<Row> rows = {{"en", "Update ready"},
                                 {"EN", "Update ready"},
                                 {"de", "Aktualisierung bereit"},
                                 {"fr", "Aktualisierung bereit"}};
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.language) {
      const Run run = Interpret(file, row.language);
      BOOST_TEST(run.calls == Calls({std::string("message ") + row.shown, "message $(6) and $(5"}),
                 boost::test_tools::per_element());
    }
  }
}

BOOST_AUTO_TEST_CASE(StringCommandsFillAndReplaceTexts) {
  struct Row {
    const char* text;
    const char* shown;
  };
  const std::vector<Row> rows = {
      // Languages are lower-cased and trimmed, texts trimmed, "\n" a line
      // feed.
      {"string [1]  EN ; one\\ntwo |x\nmessage $(1)", "one\ntwo"},
      // A later command replaces the text of its number and language.
      {"string [1] en;old\nstring [1] en;new\nmessage $(1)", "new"},
      // Pieces are a sorted set, not in file order: of two texts of one
      // language the one last in byte order stays (the first piece keeps the
      // blank after "]").
      {"string [1] x|en;B|en;A\nmessage $(1)", "B"},
      // An empty language code is the first in byte order.
      {"string [1] ;none|de;Text\nmessage $(1)", "none"},
      // Without "[" first or without "]" the line defines nothing.
      {"string 1] en;x\nmessage $(1)", "$(1)"},
      {"string [1 en;x\nmessage $(1)", "$(1)"},
      // The number is read as a decimal, and a placeholder is written back
      // with that number.
      {"string [ 7x] en;seven\nmessage $(7) $(07)", "seven seven"},
      {"message $(abc) $(0012)", "$(0) $(12)"},
      // A text inserted is not scanned again.
      {"string [1] en;$(1)\nmessage $(1)!", "$(1)!"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.text) {
      const Run run = Interpret(row.text);
      BOOST_TEST(run.calls == Calls({std::string("message ") + row.shown}),
                 boost::test_tools::per_element());
    }
  }
}

BOOST_AUTO_TEST_CASE(RegistryArgumentsSplitIntoTokens) {
  struct Row {
    const char* argument;
    std::vector<std::string> tokens;
  };
  const std::vector<Row> rows = {
      {"Key Name Value", {"Key", "Name", "Value"}},
      {"Key  \"Value Name\"   \"a b\"", {"Key", "Value Name", "a b"}},
      // A quote drops the unquoted characters pending before it.
      {"ab\"c d\" e", {"c d", "e"}},
      {"\"\" x", {"", "x"}},
      {"a \"open to the end", {"a", "open to the end"}},
      {"a\"", {""}},
      {"", {}},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.argument) {
      BOOST_TEST(installer::RegistryTokens(row.argument) == row.tokens,
                 boost::test_tools::per_element());
    }
  }

  const Run run = Interpret(
      "write_registry Key \"Value Name\" \"a b\" extra\n"
      "write_registry Key Name\n"
      "write_registry ..\\..\\Up Name v");
  BOOST_TEST(
      run.calls == Calls({"write_registry Key Value Name a b", "write_registry ..\\..\\Up Name v"}),
      boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(DownloadsKeepPlainFileNamesOnly) {
  const Run run = Interpret(
      "download_file https://host.test/files/Setup.EXE\n"
      "download_file http://host.test/readme.txt\n"
      "download_file Setup.exe\n"
      "download_file ftp://host.test/a.exe\n"
      "download_file file:///etc/passwd\n"
      "download_file https://host.test/\n"
      "download_file https://host.test/files/..\n"
      "download_file https://host.test/files/.\n"
      "download_file https://host.test/get?name=x.exe&a=b\n"
      "download_file https://host.test/a:b\n"
      "download_file https://host.test/a\\b");
  BOOST_TEST(run.calls == Calls({"download https://host.test/files/Setup.EXE C:\\dl\\Setup.EXE",
                                 "download http://host.test/readme.txt C:\\dl\\readme.txt"}),
             boost::test_tools::per_element());
  BOOST_TEST(run.downloaded == std::set<std::string>({"setup.exe", "readme.txt"}),
             boost::test_tools::per_element());

  // Without the host's download callback nothing is downloaded or noted.
  const Run without = Interpret("download_file https://host.test/a.exe", "en", {}, false);
  BOOST_TEST(without.calls.empty());
  BOOST_TEST(without.downloaded.empty());

  for (const char* name : {"a.exe", "setup (1).msi", "x..y"}) {
    BOOST_TEST(installer::IsPlainFileName(name), name);
  }
  for (const char* name : {"", ".", "..", "a|b", "a*", "a\"b", "a\x01", "a<b", "a>b", "a/b"}) {
    BOOST_TEST(!installer::IsPlainFileName(name), name);
  }
}

BOOST_AUTO_TEST_CASE(PathsLoseTheirParentStepsAndStayBelowTheirFolder) {
  const Run run = Interpret(
      "delete_file ..\\x.txt\n"
      "delete_file sub\\*.tmp\n"
      "delete_folder ..\n"
      "delete_folder ....\n"
      "delete_folder Sub\\..\\Dir\n"
      "delete_file ...x\n"
      "execute_file ..\\..\\bin\\tool -x ..\\y\n"
      "execute_file Setup.exe /S \"a b\"\n"
      "execute_file \"My Tool.exe\" --flag\n"
      "execute_file \"\"\n"
      "open_webpage javascript:alert(1)\n"
      "open_webpage https://host.test/page?a=1");
  BOOST_TEST(run.calls == Calls({
                              "delete_file C:\\del C:\\del\\\\x.txt",
                              "delete_files C:\\del C:\\del\\sub\\*.tmp",
                              "delete_folder C:\\del C:\\del\\Sub\\\\Dir",
                              "delete_file C:\\del C:\\del\\.x",
                              "execute C:\\dl C:\\dl\\\\\\bin\\tool -x \\y",
                              "execute C:\\dl C:\\dl\\Setup.exe /S \"a b\"",
                              "execute C:\\dl C:\\dl\\My Tool.exe --flag",
                              "open https://host.test/page?a=1",
                          }),
             boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(ProgramsSplitByTheFirstWordRule) {
  struct Row {
    const char* argument;
    const char* program;
    const char* arguments;
  };
  const std::vector<Row> rows = {
      {"setup.exe", "setup.exe", ""},
      {"setup.exe /S", "setup.exe", "/S"},
      {"\"a b\\c.exe\" x \"y z\"", "a b\\c.exe", "x \"y z\""},
      {"a\"b c\"d e", "ab cd", "e"},
      {"\"unterminated x", "unterminated x", ""},
      {"x  y", "x", " y"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.argument) {
      std::string program;
      std::string arguments;
      installer::SplitProgram(row.argument, &program, &arguments);
      BOOST_TEST(program == row.program);
      BOOST_TEST(arguments == row.arguments);
    }
  }
}

BOOST_AUTO_TEST_CASE(ANoAnswerStopsTheFileOnlyWhenAsked) {
  const std::string file = "ask_for_yes Continue?\nresult_no terminate\nmessage after\n";
  struct Row {
    const char* text;
    std::vector<bool> answers;
    bool result;
    Calls calls;
  };
  const std::vector<Row> rows = {
      {file.c_str(), {false}, false, {"ask Continue?"}},
      {file.c_str(), {true}, true, {"ask Continue?", "message after"}},
      // A question that could not be shown counts as No.
      {file.c_str(), {}, false, {"ask Continue?"}},
      // No question before: nothing happens.
      {"result_no terminate\nmessage after", {}, true, {"message after"}},
      // Only the exact argument stops, and only after the last answer No.
      {"ask_for_yes q\nresult_no Terminate\nresult_no\nmessage after",
       {},
       true,
       {"ask q", "message after"}},
      {"ask_for_yes a\nask_for_yes b\nresult_no terminate\nmessage after",
       {false, true},
       true,
       {"ask a", "ask b", "message after"}},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.text) {
      const Run run = Interpret(row.text, "en", row.answers);
      BOOST_TEST(run.result == row.result);
      BOOST_TEST(run.calls == row.calls, boost::test_tools::per_element());
    }
  }
}

namespace {

// A sink whose deletions and registry writes throw, as the file system and
// registry libraries may.
class ThrowingSink : public installer::RecordingSink {
 public:
  void DeleteFolder(const std::string&, const std::string&) override {
    throw std::runtime_error("folder deletion failed");
  }
  void WriteRegistry(const std::string&, const std::string&, const std::string&) override {
    throw std::length_error("registry write failed");
  }
};

}  // namespace

BOOST_AUTO_TEST_CASE(AFailingCommandLetsTheNextLineRun) {
  ThrowingSink sink;
  const installer::RunContext context{"C:\\dl", "C:\\del", "en", nullptr};
  BOOST_TEST(installer::RunCommands("delete_folder x\nwrite_registry a b c\nmessage still here",
                                    context, sink));
  BOOST_TEST(sink.calls == Calls({"message still here"}), boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(AnEmptyFileDoesNothing) {
  const Run run = Interpret("");
  BOOST_TEST(run.result);
  BOOST_TEST(run.calls.empty());
}

BOOST_AUTO_TEST_CASE(PlaceholdersStopGrowingMessagesAtTheBudget) {
  // 2000 placeholders of a 1000-byte text would make 2 MB of messages from
  // a file of 9 KB; the texts fill the budget, later placeholders stay.
  std::string placeholders;
  for (int i = 0; i < 1000; ++i) placeholders += "$(1)";
  const std::string file = "string [1] en;" + std::string(1000, 'x') + "\nmessage " + placeholders +
                           "\nask_for_yes " + placeholders + "\n";
  const Run run = Interpret(file);
  BOOST_TEST_REQUIRE(run.calls.size() == 2u);
  const std::size_t fit = installer::kMessageTextBudget / 1000;
  const std::string& question = run.calls[1];
  const std::size_t standing = (question.size() - 4 - (fit - 1000) * 1000) / 4;
  BOOST_TEST(run.calls[0] == "message " + std::string(1000 * 1000, 'x'));
  BOOST_TEST(standing == 2000 - fit);
  BOOST_TEST(question.compare(question.size() - 4, 4, "$(1)") == 0);
}
