// The matcher that answers as std::regex: random small expressions and texts
// compared with the standard facility, long texts and deep nesting on a
// thread with a small stack, the bounds at which a search gives up, and the
// file search when memory runs out.
#include "Types/Base/internal/StandardRegex.h"

#include <algorithm>
#include <boost/test/unit_test.hpp>
#include <boost/thread/thread.hpp>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "Types/Base/File.h"
#include "support/FailingAllocations.h"
#include "support/MappedDrive.h"

using TypesDll::internal::BypassJoins;
using TypesDll::internal::RegexOp;
using TypesDll::internal::RegexSearchLimits;
using TypesDll::internal::RegexSearchResult;
using TypesDll::internal::RegexStarts;
using TypesDll::internal::RegexState;
using TypesDll::internal::StandardRegex;

namespace {

// "found", "not found", "gave up", or "error <code>" when the pattern does
// not compile; `steps`, when given, receives the steps the search took.
std::string Answer(const std::string& pattern, const std::string& text,
                   const RegexSearchLimits& limits = RegexSearchLimits(),
                   RegexStarts starts = RegexStarts::kPossible, std::uint64_t* steps = nullptr) {
  try {
    switch (StandardRegex(pattern).Search(text.data(), text.data() + text.size(), limits, starts,
                                          steps)) {
      case RegexSearchResult::kFound:
        return "found";
      case RegexSearchResult::kNotFound:
        return "not found";
      case RegexSearchResult::kGaveUp:
        return "gave up";
    }
  } catch (const std::regex_error& error) {
    return "error " + std::to_string(static_cast<int>(error.code()));
  }
  return "?";
}

std::string StandardAnswer(const std::string& pattern, const std::string& text) {
  try {
    return std::regex_search(text, std::regex(pattern)) ? "found" : "not found";
  } catch (const std::regex_error& error) {
    return "error " + std::to_string(static_cast<int>(error.code()));
  }
}

// `bytes` with those outside printable ASCII as \xHH, for messages.
std::string Printable(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    }
  }
  return shown;
}

// Pieces of patterns: every construct of the grammar, the standard
// library's quirks, pieces that make a pattern invalid, and bytes past 0x7F.
// No run of digits reaches 19, where the standard compiler's own reading of
// a number overflows a signed 64-bit value (undefined behaviour).
// clang-format off
const char* const kPieces[] = {
    "a", "b", "c", "a", "b", " ", "_", "A", "\xe9",                              // characters
    ".", "^", "$", "|", "-", ",", "0", "1", "2", "]", "}",                       // operators
    "(", ")", "(?:", "(?=", "(?!", "()", "(a)", "(|a)", "(a|)", "((a)|b)",       // groups
    "(?:a|b|)", "(a*)", "(?=^a)", "(?=\\b)", "(?!\\B)", "(?=(a))", "(?!(b))",
    "(?:()|())*", "(?:(a)|b|())+",                                               // empty passes
    "*", "+", "?", "??", "*?", "{", "{2}", "{1,2}", "{0,}", "{,", "{1,3}?",      // quantifiers
    "{3,}?", "{0}", "{4294967297}", "{2147483648}",
    "\\", "\\b", "\\B", "\\d", "\\w", "\\s", "\\D", "\\W", "\\S",                // escapes
    "\\1", "\\2", "\\3", "\\11", "\\4294967297",                                 // back-references
    "\\x41", "\\x6", "\\u0061", "\\u00e9", "\\uffe9", "\\x0a", "\\cJ", "\\c",    // codes
    "\\0", "\\f", "\\n", "\\r", "\\t", "\\v", "\\-", "\\]", "\\[", "\\.",
    "[", "[^", "[a-]", "[-a]", "[a-c]", "[\\d-z]", "[\\b]", "[\\B]", "[^]", "[]", // brackets
    "[\\w\\s]", "[^\\W]", "[\\x80-\\xff]", "[\\x7f-\\x80]", "[\xe0-\xef]",
    "[:alpha:]", "[:w:]", "[=a=]", "[.a.]", "[.hyphen.]", "[:foo:]",             // names
    "[[.NUL.]-a]", "[[:space:]]", "[[:punct:]]"};
// clang-format on
const char kTextBytes[] = "abc _1\nA\xe9";

}  // namespace

BOOST_AUTO_TEST_SUITE(StandardRegexSuite)

// Random patterns of up to ten pieces, each on six random texts of up to
// eight bytes: the same errors and the same answers as std::regex. A search
// that gives up within a small bound, trying every start as the standard
// matcher does, is not handed to it: it walks the same way without a bound.
// Those stay rare.
BOOST_AUTO_TEST_CASE(RandomPatternsAnswerAsTheStandardFacility) {
  std::mt19937 random(20240611);
  auto pick = [&random](std::size_t count) { return static_cast<std::size_t>(random() % count); };
  RegexSearchLimits limits;
  limits.max_steps = 1000000;
  int valid = 0;
  int searches = 0;
  int gave_up = 0;
  for (int round = 0; round < 2500; ++round) {
    std::string pattern;
    for (std::size_t pieces = 1 + pick(10); pieces > 0; --pieces) {
      pattern += kPieces[pick(sizeof kPieces / sizeof kPieces[0])];
    }
    std::regex standard;
    std::string standard_error;
    try {
      standard.assign(pattern);
    } catch (const std::regex_error& error) {
      standard_error = "error " + std::to_string(static_cast<int>(error.code()));
    }
    std::unique_ptr<StandardRegex> regex;
    std::string error;
    try {
      regex = std::make_unique<StandardRegex>(pattern);
    } catch (const std::regex_error& caught) {
      error = "error " + std::to_string(static_cast<int>(caught.code()));
    }
    if (error != standard_error) {
      BOOST_ERROR("pattern [" << pattern << "]: " << error << " where std::regex gives "
                              << standard_error);
      continue;
    }
    if (!error.empty()) continue;
    ++valid;
    for (int texts = 0; texts < 6; ++texts) {
      std::string text;
      for (std::size_t size = pick(9); size > 0; --size) {
        text += kTextBytes[pick(sizeof kTextBytes - 1)];
      }
      const RegexSearchResult result =
          regex->Search(text.data(), text.data() + text.size(), limits, RegexStarts::kEvery);
      if (result == RegexSearchResult::kGaveUp) {
        ++gave_up;
        continue;
      }
      ++searches;
      // The search that passes over impossible starts answers the same.
      const RegexSearchResult skipping = regex->Search(text.data(), text.data() + text.size());
      const bool standard_found = std::regex_search(text, standard);
      if ((result == RegexSearchResult::kFound) != standard_found || skipping != result) {
        BOOST_ERROR("pattern [" << pattern << "] text [" << text << "]: found "
                                << (result == RegexSearchResult::kFound) << ", skipping starts "
                                << (skipping == RegexSearchResult::kFound) << ", std::regex "
                                << standard_found);
      }
    }
  }
  BOOST_TEST_MESSAGE(valid << " valid patterns, " << searches << " searches compared, " << gave_up
                           << " given up");
  BOOST_TEST(valid > 600);
  BOOST_TEST(gave_up * 100 < searches);
}

// Neither a long text nor a deeply nested pattern needs stack: all of it
// runs on a thread with a stack of 512 KiB, where a matcher that recursed
// per character or per level would need tens of megabytes. Searches that
// the missing "c" would answer without a walk try every start, as the
// standard matcher does.
BOOST_AUTO_TEST_CASE(LongTextsAndDeepNestingNeedNoStack) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "ab";
  const std::string nested_groups = std::string(20000, '(') + "a" + std::string(20000, ')');
  std::string nested_lookaheads;
  for (int i = 0; i < 20000; ++i) nested_lookaheads += "(?=";
  nested_lookaheads += "a" + std::string(20000, ')');
  // A chain of 49,000 joining states, one per level: bypassed in one walk.
  std::string nested_plain;
  for (int i = 0; i < 49000; ++i) nested_plain += "(?:";
  nested_plain += "a" + std::string(49000, ')');
  const std::string long_literal(90000, 'a');
  const RegexStarts every = RegexStarts::kEvery;
  const struct {
    std::string pattern;
    const std::string& text;
    std::string expected;
    RegexStarts starts = RegexStarts::kPossible;
  } rows[] = {
      {"^(ab|cd)*$", text, "found"},
      {"^(?:a|b)*$", text, "found"},
      {"^(ab)*c", text, "not found", every},
      {"(?:a(?=b)b)+$", text, "found"},
      {"^(?:(a)|b)*\\1$", text, "not found"},
      {"[ab]*c", std::string(3000, 'a'), "not found", every},
      {nested_groups, std::string("a"), "found"},
      {nested_lookaheads, std::string("xa"), "found"},
      {nested_plain, std::string("xa"), "found"},
      {long_literal, long_literal, "found"},
      // More states than the standard automaton may have.
      {std::string(40000, '(') + std::string(40000, ')'), std::string(), "error 9"},
  };
  std::vector<std::string> answers;
  boost::thread::attributes small_stack;
  small_stack.set_stack_size(512 * 1024);
  boost::thread worker(small_stack, [&] {
    for (const auto& row : rows) {
      answers.push_back(Answer(row.pattern, row.text, RegexSearchLimits(), row.starts));
    }
  });
  worker.join();
  BOOST_TEST_REQUIRE(answers.size() == sizeof rows / sizeof rows[0]);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    BOOST_TEST_CONTEXT("pattern " << rows[i].pattern.substr(0, 40)) {
      BOOST_TEST(answers[i] == rows[i].expected);
    }
  }
}

// A chain of joining states as nested "(?:" leave it, each state leading to
// the next, is bypassed in one walk along it, not one walk from each of its
// states (a billion steps for this one).
BOOST_AUTO_TEST_CASE(JoiningStatesAreBypassedInOneWalk) {
  const std::int32_t joins = 49000;
  std::vector<RegexState> states(static_cast<std::size_t>(joins), RegexState{RegexOp::kJoin});
  for (std::int32_t id = 0; id < joins; ++id) states[static_cast<std::size_t>(id)].next = id + 1;
  states.push_back(RegexState{RegexOp::kAccept});
  BOOST_TEST(BypassJoins(states) <= 3 * states.size());
  const auto past_chain =
      std::count_if(states.begin(), states.end() - 1,
                    [](const RegexState& state) { return state.next == joins; });
  BOOST_TEST(past_chain == joins);
}

// A pattern that starts with a run (".*", "\w+") walks each line about
// once, not once per character of it: on half a mebibyte of long lines of
// which only the last matches, the default bounds let these searches
// through.
BOOST_AUTO_TEST_CASE(LeadingRunsWalkEachLineOnce) {
  std::string line;
  while (line.size() < 2000) line += "request took 12 ms from cache ";
  line += '\n';
  std::string log;
  while (log.size() < (1 << 19)) log += line;
  log += "connection timeout\n";
  const struct {
    const char* pattern;
    const char* expected;
  } rows[] = {
      {".*timeout", "found"},           {"(.*) timeout", "found"}, {".*?timeout", "found"},
      {"[^\\n]*timeout$", "not found"}, {"\\w+ timeout", "found"}, {"[a-z ]+timeouts", "not found"},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("pattern " << row.pattern) {
      BOOST_TEST(Answer(row.pattern, log) == row.expected);
    }
  }
}

// A text that lacks bytes every match contains is answered without a walk:
// a word after a run or an exponential part, one that groups, boundaries
// and look-aheads interrupt. Where the bytes are not required (alternatives,
// optional or repeated parts, a look-ahead's inner expression, a bracket of
// two bytes, a back-reference), the walk still finds the match.
BOOST_AUTO_TEST_CASE(TextsWithoutRequiredBytesAreNotWalked) {
  std::string log;
  while (log.size() < (1 << 16)) log += "12:00:01 INFO request 4821 took 12 ms from cache\n";
  const struct {
    const char* pattern;
    std::string text;
    const char* expected;
    bool walked;
  } rows[] = {
      {".*timeout", log, "not found", false},
      {"(\\w+\\s?)*timeout", log, "not found", false},
      {"(time)(?:out)\\b", log + "time out", "not found", false},
      {"time\\B(?=o)out", log + "time out", "not found", false},
      {".*timeout", log + "timeout", "found", true},
      {".*zebra", log + "zeb zebra", "found", true},
      {".*zebras", log + "zeb zebra", "not found", false},
      {"timeout|refused", "refused", "found", true},
      {"time(?:out)?", "time", "found", true},
      {"(?:out)*x", "x", "found", true},
      {"t{0}x", "x", "found", true},
      {"x(?!timeout)", "x", "found", true},
      {"[tT]ime", "Time", "found", true},
      {"(time)\\1", "timetime", "found", true},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("pattern " << row.pattern) {
      std::uint64_t steps = 0;
      BOOST_TEST(Answer(row.pattern, row.text, RegexSearchLimits(), RegexStarts::kPossible,
                        &steps) == row.expected);
      BOOST_TEST((steps != 0) == row.walked);
    }
  }
}

// The bytes every match contains, looked for before the walk, change no
// answer: zero bytes and bytes past 0x7F among them, joined across group
// marks, assertions and look-aheads, beside back-references, lazy and
// empty repeats and one-byte brackets, in texts that hold them whole, in
// pieces, or not at all. Each pattern on each text answers as the walk from
// every start and as std::regex.
BOOST_AUTO_TEST_CASE(RequiredBytesChangeNoAnswer) {
  // clang-format off
  const std::string patterns[] = {
      "a\\0b", "\\x00\\u0061", "\xe9t[\xe9]", "\\xe9\\u00c9", "(a)\\1b", "(?=(a))\\1b",
      "a(?=b)(b)c", "a(?!bc)b", "^ab\\b", "(?:ab)??c", "(ab){0}c", "(?:ab)+?c", "(?:a|b\\0)ab",
      "[a][^\\x01-\\x60\\x62-\\x7f]"};
  const std::string texts[] = {
      std::string("a\0b", 3), std::string("\0a\0", 3), "\xe9t\xe9", "\xe9\xc9", "aab", "abc",
      "ababc", "ab", "a", "b\xe9"};
  // clang-format on
  for (const std::string& pattern : patterns) {
    for (const std::string& text : texts) {
      BOOST_TEST_CONTEXT("pattern " << Printable(pattern) << " text " << Printable(text)) {
        const std::string every = Answer(pattern, text, RegexSearchLimits(), RegexStarts::kEvery);
        BOOST_TEST(Answer(pattern, text) == every);
        BOOST_TEST(every == StandardAnswer(pattern, text));
      }
    }
  }
}

// A search gives up when it would pass its step or memory bound, and only
// then: the default bounds end an exponential walk quickly and let the same
// pattern through where the walk is short. The default step bound depends
// on the text alone: states that the walk cannot reach, or that it reaches
// only after the exponential part, do not lift it. The walks here try every
// start, as the standard matcher does: passing over starts would answer
// some of them from the missing "y" or "c" without walking.
BOOST_AUTO_TEST_CASE(GivesUpAtItsBounds) {
  const RegexStarts every = RegexStarts::kEvery;
  const std::string forty(40, 'x');
  for (const char* pattern : {"(x*)*y(?:z{3000}){0}", "(x*)*y|z{3000}"}) {
    BOOST_TEST_CONTEXT("pattern " << pattern) {
      std::uint64_t steps = 0;
      BOOST_TEST(Answer(pattern, forty, RegexSearchLimits(), every, &steps) == "gave up");
      BOOST_TEST(steps <= 10100000u);
    }
  }
  for (const char* text : {"xxxxxy", "xxxxx"}) {
    BOOST_TEST_CONTEXT("text " << text) {
      BOOST_TEST(Answer("(x*)*y", text) == StandardAnswer("(x*)*y", text));
    }
  }

  RegexSearchLimits few_steps;
  few_steps.max_steps = 50;
  BOOST_TEST(Answer("a*b", "aab", few_steps) == "found");
  BOOST_TEST(Answer("(?:a|b)*c", std::string(100, 'a'), few_steps, every) == "gave up");

  std::string text;
  for (int i = 0; i < 100000; ++i) text += "ab";
  RegexSearchLimits little_memory;
  little_memory.max_memory = 1 << 20;
  BOOST_TEST(Answer("^(ab)*c", text, little_memory, every) == "gave up");
  BOOST_TEST(Answer("^(ab)*c", text, RegexSearchLimits(), every) == "not found");
  BOOST_TEST(Answer("^(ab)*$", text, little_memory) == "gave up");
  BOOST_TEST(Answer("^[ab]*$", text, little_memory) == "found");
  // The groups that nested look-aheads copy count against the same bound:
  // beside them, a stack that fits alone does not.
  std::string nested;
  for (int i = 0; i < 140; ++i) nested += "(?=(";
  nested += "a" + std::string(280, ')');
  const std::string pairs = text.substr(0, 60000);
  BOOST_TEST(Answer("^(?:ab)*$", pairs, little_memory) == "found");
  BOOST_TEST(Answer(nested, pairs, little_memory) == "found");
  BOOST_TEST(Answer(nested + "(?:ab)*$", pairs, little_memory) == "gave up");
}

// On a short text the default bound allows the square of its length: a
// search that walks the rest of the text once per start (here 12.5 million
// steps on 5 KB, more than 128 a byte) still finds the match that only its
// last start reaches.
BOOST_AUTO_TEST_CASE(ShortTextsMayBeWalkedOncePerStart) {
  const std::string text = std::string(5000, 'a') + "cxac";
  std::uint64_t steps = 0;
  BOOST_TEST(Answer("a[ab]*c$", text, RegexSearchLimits(), RegexStarts::kPossible, &steps) ==
             "found");
  BOOST_TEST(steps > 10000000u + 128u * text.size());
}

// A file search that runs out of memory while it loads, compiles or
// searches gives false: an invalid pattern's error is the only exception it
// raises.
BOOST_AUTO_TEST_CASE(FileSearchOutOfMemoryGivesFalse) {
  tessaron_test::MappedDrive drive;
  tessaron_test::WriteFileBytes(drive.dir.File("f.txt"), "xx abc");
  int failures = 0;
  tessaron_test::FailEachAllocation(
      [] {}, [] { return TypesDll::File::is_contains("D:\\f.txt", "(?:a|b)+[c-e]\\b", 0); },
      [&failures](bool found, bool failed) {
        BOOST_TEST(found == !failed);
        if (failed) ++failures;
      });
  BOOST_TEST(failures > 10);
}

BOOST_AUTO_TEST_SUITE_END()
