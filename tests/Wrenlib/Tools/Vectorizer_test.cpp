#include "Wrenlib/Tools/Vectorizer.h"

#include <boost/test/unit_test.hpp>
#include <string>
#include <vector>

#include "Types/Platform/PathMapper.h"
#include "support/ArgvRecord.h"
#include "support/MappedDrive.h"

namespace {

using Wrenlib::AI::Vectorizer;

struct VectorizerRun : tessaron_test::MappedDrive {
  tessaron_test::ArgvRecord record;
  std::string program = record.InstallRecorder("vector tools/vec tor");
  std::wstring programPath = platform::FromNativePathW(program);

  // The arguments the program received; Vectorize waits for the program, so
  // they are there once it has returned.
  std::vector<std::string> Received() const {
    BOOST_TEST_REQUIRE(record.Recorded());
    std::vector<std::string> args;
    std::string fds;
    BOOST_TEST_REQUIRE(record.Wait(&args, &fds));
    return args;
  }
};

}  // namespace

BOOST_FIXTURE_TEST_SUITE(VectorizerTest, VectorizerRun)

BOOST_AUTO_TEST_CASE(PathsArriveWholeAsOneArgumentEach) {
  struct Row {
    const char* name;
    std::wstring input;
    std::wstring output;
    std::string native_input;
    std::string native_output;
  };
  const std::string d = dir.path();
  const Row rows[] = {
      {"blanks", L"D:\\my pictures\\plan 1.png", L"D:\\out put\\plan 1.svg",
       d + "/my pictures/plan 1.png", d + "/out put/plan 1.svg"},
      // A quote cannot end the argument and add others of its own.
      {"quotes", L"D:\\in\" --output \"D:\\evil.svg", L"D:\\a\"b.svg",
       d + "/in\" --output \"D:/evil.svg", d + "/a\"b.svg"},
      // Native paths keep their backslashes; those before a quote or the end
      // of the argument stay what they are.
      {"backslashes", L"/tmp/odd\\\" x\\\\", L"/tmp/trailing\\", "/tmp/odd\\\" x\\\\",
       "/tmp/trailing\\"},
      {"beyond ASCII", L"D:\\\u00FCber\\bild.png", L"D:\\\u00FCber\\bild.svg",
       d + "/\xC3\xBC"
           "ber/bild.png",
       d + "/\xC3\xBC"
           "ber/bild.svg"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      BOOST_TEST_REQUIRE(Vectorizer::Vectorize(programPath, row.input, row.output));
      const std::vector<std::string> expected = {program,    "--input",         row.native_input,
                                                 "--output", row.native_output, "--colormode",
                                                 "bw",       "--mode",          "polygon"};
      BOOST_TEST(Received() == expected, boost::test_tools::per_element());
    }
  }
}

BOOST_AUTO_TEST_CASE(ProgramThatCannotStartGivesFalse) {
  const std::wstring in = L"D:\\in.png";
  const std::wstring out = L"D:\\out.svg";
  BOOST_TEST(!Vectorizer::Vectorize(L"D:\\no such folder\\vec.exe", in, out));
  BOOST_TEST(!Vectorizer::Vectorize(L"Q:\\unmapped drive\\vec.exe", in, out));
  // A quote would end the program's place and let the rest become arguments.
  BOOST_TEST(!Vectorizer::Vectorize(programPath + L"\" --input \"x", in, out));
  // Paths that map to nothing reach no program.
  BOOST_TEST(!Vectorizer::Vectorize(programPath, L"Q:\\in.png", out));
  BOOST_TEST(!Vectorizer::Vectorize(programPath, in, std::wstring(L"D:\\o\0ut.svg", 11)));
  BOOST_TEST(!record.Recorded());
}

BOOST_AUTO_TEST_CASE(FailingProgramStillCounts) {
  // A program that starts and fails still gives true: the exit code is not
  // looked at.
  const std::wstring in = L"D:\\in.png";
  BOOST_TEST(Vectorizer::Vectorize(platform::FromNativePathW("/bin/false"), in, L"D:\\o.svg"));
}

BOOST_AUTO_TEST_SUITE_END()
