// A compiled expression and what its automaton tells the search before it
// starts: the bytes a match can start with, the repeats that loop over one
// character, the run that every match starts with, and the longest text
// that every match contains.
#include "Types/Base/internal/StandardRegex.h"

#include <algorithm>

namespace TypesDll {
namespace internal {
namespace {

// Which repeats loop over one character: their body is a single character
// state that leads straight back to them.
std::vector<bool> OneCharacterRuns(const std::vector<RegexState>& states) {
  std::vector<bool> run(states.size(), false);
  for (std::size_t id = 0; id < states.size(); ++id) {
    const RegexState& state = states[id];
    if (state.op != RegexOp::kRepeat || state.alt < 0) continue;
    const RegexState& body = states[static_cast<std::size_t>(state.alt)];
    run[id] = body.op == RegexOp::kCharSet && body.next == static_cast<std::int32_t>(id);
  }
  return run;
}

// The set of the run that every match starts with, or -1: from the first
// state, past group starts, either a one-character repeat or one character
// whose repeat follows ("\w+"); the repeat not reachable again from where it
// leaves, and no back-reference in the expression. Then what follows the
// run depends only on where the run is left, not on where the attempt
// started (the groups are never read back), for every attempt but the first.
std::int32_t LeadingRun(const std::vector<RegexState>& states, const std::vector<bool>& run) {
  const auto at = [&states](std::int32_t id) -> const RegexState& {
    return states[static_cast<std::size_t>(id)];
  };
  for (const RegexState& state : states) {
    if (state.op == RegexOp::kBackref) return -1;
  }
  std::int32_t id = 0;
  while (id >= 0 && at(id).op == RegexOp::kGroupBegin) id = at(id).next;
  if (id < 0) return -1;
  if (at(id).op == RegexOp::kCharSet) {
    const std::int32_t repeat = at(id).next;
    if (repeat < 0 || !run[static_cast<std::size_t>(repeat)] || at(repeat).alt != id) return -1;
    id = repeat;
  }
  if (at(id).op != RegexOp::kRepeat || !run[static_cast<std::size_t>(id)]) return -1;
  std::vector<bool> seen(states.size(), false);
  std::vector<std::int32_t> pending{at(id).next};
  while (!pending.empty()) {
    const std::int32_t next = pending.back();
    pending.pop_back();
    if (next < 0 || seen[static_cast<std::size_t>(next)]) continue;
    if (next == id) return -1;
    seen[static_cast<std::size_t>(next)] = true;
    pending.push_back(at(next).next);
    if (HasAlt(at(next).op)) pending.push_back(at(next).alt);
  }
  return at(at(id).alt).arg;
}

// The bytes a match can start with, or none when it can start anywhere:
// when the accepting state or a back-reference (which may match nothing)
// can be reached before any character is consumed.
bool FirstBytes(const RegexProgram& program, std::bitset<256>& first) {
  std::vector<bool> seen(program.states.size(), false);
  std::vector<std::int32_t> pending{0};
  while (!pending.empty()) {
    const std::int32_t id = pending.back();
    pending.pop_back();
    if (id < 0 || seen[static_cast<std::size_t>(id)]) continue;
    seen[static_cast<std::size_t>(id)] = true;
    const RegexState& state = program.states[static_cast<std::size_t>(id)];
    switch (state.op) {
      case RegexOp::kCharSet:
        first |= program.sets[static_cast<std::size_t>(state.arg)];
        break;
      case RegexOp::kAccept:
      case RegexOp::kBackref:
        return false;
      case RegexOp::kAlternative:
      case RegexOp::kRepeat:
        pending.push_back(state.alt);
        pending.push_back(state.next);
        break;
      default:  // assertions, look-aheads and group marks consume nothing
        pending.push_back(state.next);
        break;
    }
  }
  return true;
}

// The states that lead on from `state` in the walk of the whole expression:
// a look-ahead goes on after itself (its inner expression is a walk of its
// own, with an accepting state of its own), the accepting state nowhere.
template <typename Visit>
void ForEachNext(const RegexState& state, Visit visit) {
  if (state.op == RegexOp::kAccept) return;
  if (state.next >= 0) visit(state.next);
  if ((state.op == RegexOp::kAlternative || state.op == RegexOp::kRepeat) && state.alt >= 0) {
    visit(state.alt);
  }
}

// The states that every walk from the first state to the accepting one
// passes, in the order it passes them. They all lie on any one such walk;
// one of its states is passed by every walk unless some walk leaves it
// before that state and comes back after it, which a search from each of
// its states in turn tells, every state off it searched once.
std::vector<std::int32_t> StatesEveryMatchPasses(const RegexProgram& program) {
  const std::vector<RegexState>& states = program.states;
  const auto index = [](std::int32_t id) { return static_cast<std::size_t>(id); };
  // The shortest walk, found breadth first; none when the accepting state
  // cannot be reached. `pending` holds the states still to visit, here as a
  // queue and below as a stack.
  constexpr std::int32_t kUnseen = -2;
  std::vector<std::int32_t> before(states.size(), kUnseen);
  std::vector<std::int32_t> pending;
  pending.reserve(states.size());
  pending.push_back(0);
  before[0] = -1;
  for (std::size_t head = 0; head < pending.size(); ++head) {
    const std::int32_t id = pending[head];
    ForEachNext(states[index(id)], [&](std::int32_t next) {
      if (before[index(next)] != kUnseen) return;
      before[index(next)] = id;
      pending.push_back(next);
    });
  }
  if (program.accept < 0 || before[index(program.accept)] == kUnseen) return {};
  std::size_t length = 0;
  for (std::int32_t id = program.accept; id >= 0; id = before[index(id)]) ++length;
  std::vector<std::int32_t> path(length);
  for (std::int32_t id = program.accept; id >= 0; id = before[index(id)]) path[--length] = id;
  // Each state's place on the path; a state off it is kOff until searched.
  constexpr std::int32_t kOff = -1;
  constexpr std::int32_t kSearched = -2;
  std::vector<std::int32_t> place(states.size(), kOff);
  for (std::size_t i = 0; i < path.size(); ++i) {
    place[index(path[i])] = static_cast<std::int32_t>(i);
  }
  // `rejoin`: the furthest place on the path that the states searched so
  // far lead to, directly or through states off it.
  std::vector<std::int32_t> passed;
  passed.reserve(path.size());
  pending.clear();
  std::int32_t rejoin = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (rejoin <= static_cast<std::int32_t>(i)) passed.push_back(path[i]);
    pending.push_back(path[i]);
    while (!pending.empty()) {
      const std::int32_t id = pending.back();
      pending.pop_back();
      ForEachNext(states[index(id)], [&](std::int32_t next) {
        std::int32_t& at = place[index(next)];
        if (at >= 0) {
          rejoin = std::max(rejoin, at);
        } else if (at == kOff) {
          at = kSearched;
          pending.push_back(next);
        }
      });
    }
  }
  return passed;
}

// The one byte `set` holds, or -1 when it holds none or several. A walk of
// at most 256 bits, made only while an expression is compiled.
int OnlyByte(const std::bitset<256>& set) {
  if (set.count() != 1) return -1;
  int byte = 0;
  while (!set[static_cast<std::size_t>(byte)]) ++byte;
  return byte;
}

// Whether a state consumes nothing and always leads to its `next` when the
// walk goes on: group marks and assertions (a look-ahead goes on at the
// position where it started).
bool PassesThrough(RegexOp op) {
  switch (op) {
    case RegexOp::kGroupBegin:
    case RegexOp::kGroupEnd:
    case RegexOp::kLineBegin:
    case RegexOp::kLineEnd:
    case RegexOp::kWordBoundary:
    case RegexOp::kLookahead:
    case RegexOp::kJoin:
      return true;
    default:
      return false;
  }
}

// The longest text that every match contains: a state of one byte that
// every match passes, and the states of one byte that follow it with only
// group marks and assertions between them, consume those bytes one after
// another. Empty when there is none.
std::string RequiredLiteral(const RegexProgram& program) {
  const std::vector<RegexState>& states = program.states;
  std::string longest;
  std::vector<bool> walked(states.size(), false);
  for (std::int32_t id : StatesEveryMatchPasses(program)) {
    std::string literal;
    for (; id >= 0 && !walked[static_cast<std::size_t>(id)];
         id = states[static_cast<std::size_t>(id)].next) {
      const RegexState& state = states[static_cast<std::size_t>(id)];
      if (state.op == RegexOp::kCharSet) {
        const int byte = OnlyByte(program.sets[static_cast<std::size_t>(state.arg)]);
        if (byte < 0) break;
        literal += static_cast<char>(byte);
      } else if (!PassesThrough(state.op)) {
        break;
      }
      walked[static_cast<std::size_t>(id)] = true;
    }
    if (literal.size() > longest.size()) longest = literal;
  }
  return longest;
}

}  // namespace

StandardRegex::StandardRegex(const std::string& pattern) : program_(CompileRegex(pattern)) {
  run_ = OneCharacterRuns(program_.states);
  lead_run_ = LeadingRun(program_.states, run_);
  literal_ = RequiredLiteral(program_);
  std::bitset<256> first;
  anywhere_ = !FirstBytes(program_, first);
  if (anywhere_) return;
  for (std::size_t byte = 0; byte < 256; ++byte) first_[byte] = first[byte] ? 1 : 0;
  only_first_ = OnlyByte(first);
}

}  // namespace internal
}  // namespace TypesDll
