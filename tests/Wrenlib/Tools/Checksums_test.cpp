#include "Wrenlib/Tools/Checksums.h"

#include <sys/stat.h>
#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "support/NonFileEntries.h"
#include "support/ScratchTree.h"

namespace {

namespace Check = Wrenlib::Check;
using Tree = tessaron_test::ScratchTree;
using TypesDll::File;

// The numbers of the files below: CRC-32, byte sum and size back to back.
const std::string kEmpty = "000";
const std::string kA = "3904355907971";    // "a"
const std::string kAb = "26594038851952";  // "ab"
const std::string kAbc = "8915685782943";  // "abc"

std::string Checksum(const std::wstring& folder, const std::set<std::wstring>& extensions) {
  std::string result = "stale";
  BOOST_TEST(Check::createChecksum(folder, extensions, result));
  return result;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The report's form of a path: lower-cased, in the ANSI code page.
std::string Reported(const Tree& tree, const std::string& relative) {
  return TypesDll::Convert::UTF16ToASCII(File::to_lower(tree.Path(relative)));
}

}  // namespace

BOOST_AUTO_TEST_SUITE(Checksums)

BOOST_AUTO_TEST_CASE(WorkedExamples) {
  Tree tree;
  tree.Write("one/abc.def", "abc");
  tree.Write("two/empty.def", "");
  BOOST_TEST(Checksum(tree.Path("one"), {}) == "8915685782943");
  BOOST_TEST(Checksum(tree.Path("two"), {}) == "000");
  tree.Folder("none");
  BOOST_TEST(Checksum(tree.Path("none"), {}) == "");
}

BOOST_AUTO_TEST_CASE(FilesInOrderOfTheirUtf16Paths) {
  Tree tree;
  tree.Write("a.def", "a");
  tree.Write("B.def", "ab");
  tree.Write("sub/z.def", "");
  tree.Write("\xEF\xBC\xA1.def", "abc");   // U+FF21
  tree.Write("\xF0\x9F\x98\x80.def", "");  // U+1F600: surrogates sort below U+FF21
  // Ordinal order of the units: "B" < "a" < "sub" < U+D83D... < U+FF21.
  BOOST_TEST(Checksum(tree.Path(), {}) == kAb + kA + kEmpty + kEmpty + kAbc);
}

BOOST_AUTO_TEST_CASE(ExtensionSetSelectsByLowerCaseExtension) {
  Tree tree;
  tree.Write("a.def", "a");
  tree.Write("b.SET", "ab");
  tree.Write("deep/er/c.Def", "abc");
  tree.Write("d.txt", "");
  tree.Write("noext", "");
  tree.Write("e.def.bak", "");
  struct Row {
    const char* name;
    std::set<std::wstring> extensions;
    std::string expected;
  };
  const Row rows[] = {
      {"every file", {}, kA + kAb + kEmpty + kAbc + kEmpty + kEmpty},
      {"one extension", {L"def"}, kA + kAbc},
      {"template set", {L"def", L"set"}, kA + kAb + kAbc},
      {"upper case selects none", {L"DEF"}, ""},
      {"with dot selects none", {L".def"}, ""},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      BOOST_TEST(Checksum(tree.Path(), row.extensions) == row.expected);
    }
  }
  std::string result = "stale";
  BOOST_TEST(Check::createTemplatesChecksum(tree.Path(), result));
  BOOST_TEST(result == kA + kAb + kAbc);
}

BOOST_AUTO_TEST_CASE(UnreadableFilesAreReportedFirst) {
  Tree tree;
  tree.Write("a.def", "abc");
  tree.Write("sub/z.def", "a");
  // A link to nothing is listed as a file but cannot be opened.
  BOOST_REQUIRE(::symlink("/nonexistent/target", tree.Native("sub/gone.def").c_str()) == 0);
  const std::string expected =
      "Cannot open file: " + TypesDll::Convert::UTF16ToASCII(tree.Path("sub/gone.def")) + "\n" +
      kAbc + kA;
  BOOST_TEST(Checksum(tree.Path(), {L"def"}) == expected);
  BOOST_TEST(Checksum(tree.Path(), {L"set"}) == "");
}

BOOST_AUTO_TEST_CASE(EntriesThatAreNoFilesAreReportedWithoutWaiting) {
  // The walk lists a named pipe, a socket and a device as files. Opening
  // the pipe the plain way would wait for a writer that never comes; each
  // is reported as a file that cannot be opened, and the job returns.
  Tree tree;
  tree.Write("a.def", "abc");
  tree.Folder("sub");
  std::set<std::string> expected;
  for (const std::string& name : tessaron_test::MakeNonFileEntries(tree.Native("sub"), ".def")) {
    expected.insert("Cannot open file: " +
                    TypesDll::Convert::UTF16ToASCII(tree.Path("sub/" + name)));
  }
  // A file that cannot be read to the end of its measured size: a kernel
  // attribute file, reached through a link, measures 4096 bytes and holds
  // a few.
  const char* attribute = "/sys/devices/system/cpu/online";
  struct stat info {};
  if (::stat(attribute, &info) == 0 && info.st_size > 64) {
    BOOST_REQUIRE(::symlink(attribute, tree.Native("sub/online.def").c_str()) == 0);
    expected.insert("Cannot open file: " +
                    TypesDll::Convert::UTF16ToASCII(tree.Path("sub/online.def")));
  }
  for (const std::set<std::wstring>& extensions :
       {std::set<std::wstring>{}, std::set<std::wstring>{L"def", L"set"}}) {
    BOOST_TEST_CONTEXT(extensions.size() << " extensions") {
      const std::optional<std::string> result = tessaron_test::RunWithDeadline([&] {
        std::string text;
        return Check::createChecksum(tree.Path(), extensions, text) ? text : "false";
      });
      BOOST_REQUIRE_MESSAGE(result.has_value(), "the checksum did not return");
      // The failures come first, in walk order, then the numbers.
      const std::vector<std::string> lines = Lines(*result);
      BOOST_REQUIRE(lines.size() == expected.size() + 1);
      const std::set<std::string> reported(lines.begin(), lines.end() - 1);
      BOOST_TEST(reported == expected, boost::test_tools::per_element());
      BOOST_TEST(lines.back() == kAbc);
    }
  }
  // The duplicate-set check looks at names only.
  const std::optional<std::string> report = tessaron_test::RunWithDeadline([&] {
    std::string text;
    return Check::checkDuplicatedDefaultSets(tree.Path("sub"), text) ? text : "false";
  });
  BOOST_REQUIRE_MESSAGE(report.has_value(), "the duplicate-set check did not return");
  BOOST_TEST(Lines(*report).size() == 2 * (expected.size() - 1));
}

BOOST_AUTO_TEST_CASE(DuplicateDefaultSets) {
  Tree tree;
  tree.Write("T1/One.def", "");
  tree.Write("T1/two.DEF", "");
  tree.Write("T1/three.def", "");
  tree.Write("T1/notes.set", "");
  tree.Write("T2/single.def", "");
  tree.Write("T2/deeper/single.def", "");
  tree.Folder("T3");
  std::string report = "stale";
  BOOST_TEST(Check::checkDuplicatedDefaultSets(tree.Path(), report));
  const std::vector<std::string> lines = Lines(report);
  BOOST_REQUIRE(lines.size() == 4u);
  BOOST_TEST(report.back() == '\n');
  // The first file the walk met in T1 is paired with each of the others.
  BOOST_TEST(lines[0] == lines[2]);
  const std::set<std::string> found = {lines[0], lines[1], lines[3]};
  const std::set<std::string> expected = {
      Reported(tree, "T1/One.def"), Reported(tree, "T1/two.DEF"), Reported(tree, "T1/three.def")};
  BOOST_TEST(found == expected, boost::test_tools::per_element());

  BOOST_TEST(Check::checkDuplicatedDefaultSets(tree.Path("T2"), report));
  BOOST_TEST(report == "");
  BOOST_TEST(Check::checkDuplicatedDefaultSets(tree.Path("T3"), report));
  BOOST_TEST(report == "");
}

BOOST_AUTO_TEST_SUITE_END()
