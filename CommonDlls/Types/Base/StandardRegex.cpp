// A compiled expression and what its automaton tells the search before it
// starts: the bytes a match can start with, the repeats that loop over one
// character, and the run that every match starts with.
#include "Types/Base/internal/StandardRegex.h"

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

}  // namespace

StandardRegex::StandardRegex(const std::string& pattern) : program_(CompileRegex(pattern)) {
  run_ = OneCharacterRuns(program_.states);
  lead_run_ = LeadingRun(program_.states, run_);
  std::bitset<256> first;
  anywhere_ = !FirstBytes(program_, first);
  if (anywhere_) return;
  for (std::size_t byte = 0; byte < 256; ++byte) {
    first_[byte] = first[byte] ? 1 : 0;
    if (first[byte]) only_first_ = first.count() == 1 ? static_cast<int>(byte) : -1;
  }
}

}  // namespace internal
}  // namespace TypesDll
