// Internal to Types: a narrow regular expression read and searched exactly as
// the standard library's facility (std::regex of the GNU C++ library this
// system is built with) does it with its default options: the ECMAScript
// grammar, no flags, the global locale at compile time. Without that
// facility's recursion.
//
// The standard compiler recurses per nesting level and per term of a
// sequence, and the standard matcher once or more per character it consumes,
// so a deeply nested expression or a long text overflows the thread's stack.
// This one compiles the expression into the same automaton, by the same
// steps and with the same errors, and walks it in the same order
// (backtracking, first solution found), with every pending choice and saved
// value on a heap stack of bounded size; neither needs stack in proportion
// to the expression or the text. So it answers what the standard search
// answers, quirks included: "^" and "\b" inside a look-ahead that the first
// attempt reaches take the look-ahead's start for the text's, captures made
// inside a look-ahead outlive backtracking, a loop may enter its body twice
// at one position, "\cX" is X, numbers past 32 bits wrap.
//
// A search that would need more steps or backtracking memory than its limits
// gives up instead (`kGaveUp`): the standard matcher would exhaust the stack
// or run for an unbounded time on the same search. A search for which
// memory runs out below those limits throws std::bad_alloc; the file search
// gives its failure result then.
//
// Compiled expressions are immutable: one may be searched from several
// threads at once. Searching allocates only its own working memory.
#ifndef TYPES_BASE_INTERNAL_STANDARDREGEX_H_
#define TYPES_BASE_INTERNAL_STANDARDREGEX_H_

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace TypesDll {
namespace internal {

enum class RegexOp : std::uint8_t {
  kAlternative,   // try `alt`, then `next`
  kRepeat,        // one more pass through `alt`, or leave by `next`
  kBackref,       // the text of group `arg` again
  kLineBegin,     // "^": where the attempt or look-ahead started, nothing before it
  kLineEnd,       // "$": the end of the text
  kWordBoundary,  // "\b", or "\B" when `negated`
  kLookahead,     // `alt` starts the inner expression
  kGroupBegin,    // group `arg` starts here
  kGroupEnd,      // group `arg` ends here
  kJoin,          // joins states while compiling; bypassed afterwards
  kCharSet,       // one character of set `arg`
  kAccept,
};

struct RegexState {
  RegexOp op;
  bool lazy = false;     // kRepeat: leaves before it passes again
  bool negated = false;  // kWordBoundary: not at a boundary; kLookahead: must not match
  std::int32_t next = -1;
  std::int32_t alt = -1;
  std::int32_t arg = 0;  // group number or character-set index
};

// Whether states of this kind lead on by `alt` as well as by `next`.
inline bool HasAlt(RegexOp op) {
  return op == RegexOp::kAlternative || op == RegexOp::kRepeat || op == RegexOp::kLookahead;
}

// The automaton of one expression. State 0 starts it; `accept` ends the
// whole expression (a look-ahead's inner expression ends at a kAccept of its
// own).
struct RegexProgram {
  std::vector<RegexState> states;
  std::vector<std::bitset<256>> sets;  // bytes each kCharSet state accepts
  std::bitset<256> word;               // the bytes "\b" counts as word characters
  std::size_t groups = 0;              // capture groups, the whole match included
  std::int32_t accept = -1;
};

// Compiles `pattern` as the standard facility does. Throws std::regex_error
// with the code that std::regex(pattern) gives when the pattern is not
// valid, std::bad_alloc when memory runs out.
RegexProgram CompileRegex(const std::string& pattern);

// Points every `next` and `alt` past joining states to the first state that
// is not one. Gives the number of joining states it passed, at most three
// times the number of states however they are chained.
std::size_t BypassJoins(std::vector<RegexState>& states);

// What a search found; `kGaveUp` when it reached one of its limits first.
enum class RegexSearchResult { kFound, kNotFound, kGaveUp };

// Bounds of one search. Zero steps: the default bound, the larger of 128
// steps per byte of text and the square of the text's length (at most
// 10^8), plus 10^7, whatever the expression. Searches that walk the text
// about once take 4 steps per byte or fewer, an alternation of a hundred
// words about 65, patterns that walk each line once per start in it about
// 115 on lines of 90 bytes; the square lets a search in a text of up to
// about 10 KB walk the rest of it from each start. A walk takes 80 to 400
// million steps a second, so a search gives up within about 2 s per
// megabyte of text, within about 1.4 s on a shorter text, and within about
// a tenth of a second on a text of a few hundred bytes.
struct RegexSearchLimits {
  std::uint64_t max_steps = 0;
  std::size_t max_memory = std::size_t{64} << 20;  // bytes of backtracking state
};

// The start positions a search tries: only those where a match can start
// (by the first byte, or by an attempt that failed in a leading run; none
// in a text that lacks bytes every match contains), or every one, as the
// standard matcher does. The answer is the same; with every start the steps
// also bound the standard matcher's work, which tests comparing the two
// rely on.
enum class RegexStarts { kPossible, kEvery };

class StandardRegex {
 public:
  // Compiles `pattern` (CompileRegex) and works out where its matches can
  // start.
  explicit StandardRegex(const std::string& pattern);

  // Whether the expression matches anywhere in [first, last), as
  // std::regex_search with the default match flags.
  RegexSearchResult Search(const char* first, const char* last,
                           const RegexSearchLimits& limits = RegexSearchLimits()) const;

  // The same search from the start positions `starts` names; `steps`, when
  // given, receives the number of steps it took.
  RegexSearchResult Search(const char* first, const char* last, const RegexSearchLimits& limits,
                           RegexStarts starts, std::uint64_t* steps = nullptr) const;

  std::size_t size() const { return program_.states.size(); }

 private:
  friend class RegexMatcher;

  RegexProgram program_;
  // A match can only start at a byte where `first_` is 1, unless
  // `anywhere_`; `only_first_` is that byte when there is only one.
  std::array<std::uint8_t, 256> first_{};
  bool anywhere_ = true;
  int only_first_ = -1;
  std::vector<bool> run_;  // repeats of one character: walked in one step
  // The set of a run that every match starts with (".*", "\w+"), entered
  // only there, in an expression without back-references; -1 when there is
  // none. A later attempt that fails inside such a run has tried every exit
  // that a start further in the same run would try, so those starts fail
  // too and are passed over.
  std::int32_t lead_run_ = -1;
  // Bytes that every match contains one after another; empty when none are
  // known. A text without them has no match.
  std::string literal_;
};

}  // namespace internal
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_STANDARDREGEX_H_
