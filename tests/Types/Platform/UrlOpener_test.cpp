/*
 * Checks that OpenUrlWith starts the opener with the URL as its one argument, unchanged, and
 * starts nothing for an empty URL, one holding a NUL byte, or a missing opener.
 */
#include "Types/Platform/internal/UrlOpener.h"

#include <boost/test/unit_test.hpp>
#include <string>
#include <vector>

#include "support/ArgvRecord.h"

BOOST_AUTO_TEST_SUITE(UrlOpener)

BOOST_AUTO_TEST_CASE(TheUrlIsTheOpenersOneArgument) {
  tessaron_test::ArgvRecord record;
  const std::string opener = record.InstallRecorder("bin/opener");
  // Blanks, quotes and shell characters reach the opener untouched.
  const std::string url = "https://example.test/a b?x=\"1\"&y=$(id);`z`";
  BOOST_TEST(platform::OpenUrlWith(opener, url));
  std::vector<std::string> args;
  std::string fds;
  BOOST_REQUIRE(record.Wait(&args, &fds));
  // Two entries: the opener's own path first, then the URL.
  BOOST_TEST(args.size() == 2u);
  BOOST_TEST(args.back() == url);
}

BOOST_AUTO_TEST_CASE(NothingStartsForBadInput) {
  tessaron_test::ArgvRecord record;
  const std::string opener = record.InstallRecorder("bin/opener");
  BOOST_TEST(!platform::OpenUrlWith(opener, ""));
  // The explicit length of 11 keeps the NUL and "b" in the string, which the C-string constructor
  // would cut off.
  BOOST_TEST(!platform::OpenUrlWith(opener, std::string("https://a\0b", 11)));
  BOOST_TEST(!platform::OpenUrlWith(record.dir().File("bin/missing"), "https://example.test/"));
  // No call, across all three refusals, started the recorder.
  BOOST_TEST(!record.Recorded());
}

BOOST_AUTO_TEST_SUITE_END()
