// Searches with a compiled expression in the order the standard library's
// backtracking matcher walks its automaton, with the same state: the capture
// groups, each repeat's last position and pass count (a loop may pass twice
// through its body at one position), and a look-ahead's own start and its
// copy of the groups. Every step the standard matcher takes by recursion is
// a loop turn here, and everything it would restore on return is an entry
// on a heap stack: a pending choice, or a saved value.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "Types/Base/internal/StandardRegex.h"

namespace TypesDll {
namespace internal {
namespace {

// Thrown inside the matcher when a limit is reached.
struct GiveUp {};

struct Capture {
  std::size_t first = 0;
  std::size_t second = 0;
  bool matched = false;
};

// A repeat's last entry into its body: the position and how many times in a
// row it was entered there.
struct RepeatCount {
  std::size_t position = 0;
  std::uint8_t count = 0;
};

enum class EntryKind : std::uint8_t {
  kChoice,         // resume at a state and position
  kRepeatExit,     // restore a repeat's count, then leave the repeat at a position
  kLazyMore,       // a lazy repeat left at a position: now pass through it once more
  kRestoreRepeat,  // restore a repeat's count
  kRestoreStart,   // restore a group's start
  kRestoreGroup,   // restore a group
  kGreedyRun,      // a one-character repeat left at the end of its run: leave it one earlier
  kLazyRun,        // a one-character repeat left in its run: leave it one later
  kLookahead,      // a look-ahead: the frame of its inner search
};

// One entry of the backtracking stack. Every kind keeps a state or a group,
// up to two positions and a count in the same 24 bytes, so that the memory
// bound holds as many entries as it can; the functions that make an entry
// and those that read it back name what each kind keeps.
class StackEntry {
 public:
  StackEntry() = default;

  // kChoice and kLazyMore: the state and the position to resume at;
  // kLookahead: the look-ahead's state and where its inner search started.
  static StackEntry Resume(EntryKind kind, std::uint32_t state, std::size_t at) {
    return StackEntry(kind, state, at, 0, 0);
  }
  // The repeat, where it is left, and its count before the pass.
  static StackEntry RepeatExit(std::uint32_t repeat, std::size_t at, const RepeatCount& saved) {
    return StackEntry(EntryKind::kRepeatExit, repeat, at, saved.position, saved.count);
  }
  static StackEntry RestoreRepeat(std::uint32_t repeat, const RepeatCount& saved) {
    return StackEntry(EntryKind::kRestoreRepeat, repeat, 0, saved.position, saved.count);
  }
  static StackEntry RestoreStart(std::uint32_t group, std::size_t start) {
    return StackEntry(EntryKind::kRestoreStart, group, start, 0, 0);
  }
  static StackEntry RestoreGroup(std::uint32_t group, const Capture& saved) {
    return StackEntry(EntryKind::kRestoreGroup, group, saved.first, saved.second,
                      saved.matched ? 1 : 0);
  }
  // kGreedyRun and kLazyRun: the repeat, where its run starts, where it is
  // left, and the count of its first pass there.
  static StackEntry Run(EntryKind kind, std::uint32_t repeat, std::size_t start, std::size_t exit,
                        std::uint8_t pass) {
    return StackEntry(kind, repeat, start, exit, pass);
  }

  EntryKind kind() const { return kind_; }
  std::uint32_t state() const { return id_; }
  std::uint32_t group() const { return id_; }
  std::size_t at() const { return position_; }
  RepeatCount saved_count() const { return RepeatCount{other_, count_}; }
  std::size_t saved_start() const { return position_; }
  Capture saved_group() const { return Capture{position_, other_, count_ != 0}; }
  std::size_t run_start() const { return position_; }
  std::size_t run_exit() const { return other_; }
  std::uint8_t run_pass() const { return count_; }
  void set_run_exit(std::size_t exit) { other_ = exit; }
  void set_run_pass(std::uint8_t pass) { count_ = pass; }

 private:
  StackEntry(EntryKind kind, std::uint32_t id, std::size_t position, std::size_t other,
             std::uint8_t count)
      : kind_(kind), count_(count), id_(id), position_(position), other_(other) {}

  EntryKind kind_;
  std::uint8_t count_;
  std::uint32_t id_;
  std::size_t position_;
  std::size_t other_;
};
static_assert(sizeof(StackEntry) == 8 + 2 * sizeof(std::size_t), "an entry holds no more");

// The backtracking stack, in blocks so that it never moves. It and what the
// search holds beside it (the groups of look-aheads) never take more than
// the limit allows.
class BacktrackStack {
 public:
  explicit BacktrackStack(std::size_t max_bytes) : max_bytes_(max_bytes) {}

  bool empty() const { return size_ == 0; }

  // Counts `bytes` held beside the stack against the limit; false when they
  // do not fit beside it.
  bool SetBesideBytes(std::size_t bytes) {
    if (bytes > max_bytes_ - Bytes()) return false;
    beside_bytes_ = bytes;
    return true;
  }

  void Push(const StackEntry& entry) {
    const std::size_t block = size_ / kBlockEntries;
    if (block == blocks_.size()) {
      if (kBlockBytes > max_bytes_ - beside_bytes_ - Bytes()) throw GiveUp();
      // Owned before the list grows, which may fail too.
      std::unique_ptr<StackEntry[]> entries(new StackEntry[kBlockEntries]);
      blocks_.push_back(std::move(entries));
    }
    blocks_[block][size_ % kBlockEntries] = entry;
    ++size_;
  }

  StackEntry& Top() { return blocks_[(size_ - 1) / kBlockEntries][(size_ - 1) % kBlockEntries]; }
  void Pop() { --size_; }

 private:
  static constexpr std::size_t kBlockEntries = 4096;
  static constexpr std::size_t kBlockBytes = kBlockEntries * sizeof(StackEntry);

  std::size_t Bytes() const { return blocks_.size() * kBlockBytes; }

  std::size_t max_bytes_;
  std::size_t beside_bytes_ = 0;
  std::vector<std::unique_ptr<StackEntry[]>> blocks_;
  std::size_t size_ = 0;
};

// The default step bound: steps per byte of text; the square of the text's
// length, up to a cap, so that a short text may be walked once per start;
// and the steps any search may take however short its text.
constexpr std::uint64_t kStepsPerByte = 128;
constexpr std::uint64_t kSquareCap = 100000000;
constexpr std::uint64_t kStepsFloor = 10000000;

std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return a * b;
}

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

// Whether `part` occurs in [first, last); true when it is empty. Its first
// byte is looked for with memchr, which passes over a text where that byte
// is rare many times faster than memmem; once that byte turns out to be
// common (more than one place in 256 bytes where the rest differs), memmem
// searches the rest of the text.
bool Contains(const char* first, const char* last, const std::string& part) {
  const std::size_t size = part.size();
  if (size == 0) return true;
  std::size_t misses = 0;
  for (const char* at = first; static_cast<std::size_t>(last - at) >= size;) {
    const auto left = static_cast<std::size_t>(last - at);
    if (misses > 8 && static_cast<std::size_t>(at - first) < misses * 256) {
      return memmem(at, left, part.data(), size) != nullptr;
    }
    at = static_cast<const char*>(std::memchr(at, part[0], left - size + 1));
    if (at == nullptr) return false;
    if (std::memcmp(at, part.data(), size) == 0) return true;
    ++at;
    ++misses;
  }
  return false;
}

}  // namespace

class RegexMatcher {
 public:
  // `steps` counts the steps taken, also when the search gives up.
  RegexMatcher(const StandardRegex& regex, const char* text, std::size_t length,
               const RegexSearchLimits& limits, RegexStarts starts, std::uint64_t& steps)
      : regex_(regex),
        program_(regex.program_),
        states_(program_.states),
        text_(reinterpret_cast<const unsigned char*>(text)),
        length_(length),
        stack_(limits.max_memory),
        max_steps_(limits.max_steps != 0 ? limits.max_steps : DefaultSteps()),
        every_start_(starts == RegexStarts::kEvery),
        steps_(steps),
        repeats_(states_.size()),
        contexts_(1, std::vector<Capture>(program_.groups)),
        begins_(1, 0) {}

  // Every start position in turn, as the standard search does; one where no
  // match can start is passed over, and so is the rest of a leading run in
  // which a later attempt failed (StandardRegex::lead_run_): without that, a
  // pattern such as ".*x" would walk each line once per character of it.
  bool Search() {
    for (std::size_t start = 0;; ++start) {
      if (!regex_.anywhere_ && !every_start_) {
        start = NextStart(start);
        if (start == length_) return false;
      }
      // The first attempt sees no character before its start; every later
      // one does.
      previous_available_ = start > 0;
      if (Attempt(start)) return true;
      if (start == length_) return false;
      if (start > 0 && regex_.lead_run_ >= 0 && !every_start_) {
        while (start < length_ && InSet(regex_.lead_run_, start)) ++start;
        if (start == length_) return false;
      }
    }
  }

 private:
  // What one step leads to: the walk goes on from the state and position it
  // set, or this path failed and the walk backtracks, or the whole
  // expression matched.
  enum class StepResult { kGoOn, kBacktrack, kMatched };

  static StepResult GoOnIf(bool can_go_on) {
    return can_go_on ? StepResult::kGoOn : StepResult::kBacktrack;
  }

  // The larger of 128 steps per byte and the square of the text's length
  // (at most 10^8), plus 10^7 (see RegexSearchLimits).
  std::uint64_t DefaultSteps() const {
    const std::uint64_t per_byte = SaturatingMultiply(length_, kStepsPerByte);
    const std::uint64_t square = std::min(SaturatingMultiply(length_, length_), kSquareCap);
    return SaturatingAdd(std::max(per_byte, square), kStepsFloor);
  }

  // The first position from `start` where a match can start, or the end.
  std::size_t NextStart(std::size_t start) const {
    if (regex_.only_first_ >= 0) {
      const void* found = std::memchr(text_ + start, regex_.only_first_, length_ - start);
      return found == nullptr
                 ? length_
                 : static_cast<std::size_t>(static_cast<const unsigned char*>(found) - text_);
    }
    while (start < length_ && regex_.first_[text_[start]] == 0) ++start;
    return start;
  }

  void Count(std::uint64_t steps) {
    steps_ += steps;
    if (steps_ > max_steps_) throw GiveUp();
  }

  const RegexState& State(std::uint32_t id) const { return states_[id]; }
  std::uint32_t Next(std::uint32_t id) const { return static_cast<std::uint32_t>(State(id).next); }
  std::vector<Capture>& Groups() { return contexts_[depth_]; }
  bool InSet(std::int32_t set, std::size_t at) const {
    return program_.sets[static_cast<std::size_t>(set)][text_[at]];
  }
  bool IsWord(std::size_t at) const { return program_.word[text_[at]]; }

  // Sets the repeat's count as a pass through a one-character body that
  // starts at `start` leaves it, the repeat now at `at`.
  void SetRunCount(std::uint32_t id, std::size_t start, std::size_t at, std::uint8_t first) {
    repeats_[id] = RepeatCount{at - 1, at - 1 == start ? first : std::uint8_t{1}};
  }

  // The count of a repeat's first pass at `at`: 1 at a new position, one
  // more at the same position, 0 when it may not pass again there.
  std::uint8_t NextPass(std::uint32_t id, std::size_t at) const {
    const RepeatCount& count = repeats_[id];
    if (count.count == 0 || count.position != at) return 1;
    return count.count < 2 ? static_cast<std::uint8_t>(count.count + 1) : 0;
  }

  // One attempt from `start`: the walk from the first state until the
  // accepting one (true) or until every choice is spent (false).
  bool Attempt(std::size_t start) {
    depth_ = 0;
    begins_[0] = start;
    if (leaked_) {
      // A look-ahead's captures stay after backtracking; an attempt starts
      // with none.
      std::fill(contexts_[0].begin(), contexts_[0].end(), Capture());
      leaked_ = false;
    }
    std::uint32_t id = 0;
    std::size_t at = start;
    for (;;) {
      const StepResult result = Step(id, at);
      if (result == StepResult::kGoOn) continue;
      if (result == StepResult::kMatched) return true;
      if (!Backtrack(id, at)) return false;
    }
  }

  // Takes the step of state `id` at `at`, setting the state and position
  // the walk goes on from.
  StepResult Step(std::uint32_t& id, std::size_t& at) {
    Count(1);
    const RegexState& state = State(id);
    switch (state.op) {
      case RegexOp::kCharSet:
        if (at == length_ || !InSet(state.arg, at)) return StepResult::kBacktrack;
        ++at;
        id = Next(id);
        return StepResult::kGoOn;
      case RegexOp::kRepeat:
        if (regex_.run_[id]) {
          StartRun(id, at);
        } else {
          StepRepeat(id, at);
        }
        return StepResult::kGoOn;
      case RegexOp::kAlternative:
        stack_.Push(StackEntry::Resume(EntryKind::kChoice, Next(id), at));
        id = static_cast<std::uint32_t>(state.alt);
        return StepResult::kGoOn;
      case RegexOp::kGroupBegin: {
        const auto group_id = static_cast<std::uint32_t>(state.arg);
        Capture& group = Groups()[group_id];
        stack_.Push(StackEntry::RestoreStart(group_id, group.first));
        group.first = at;
        id = Next(id);
        return StepResult::kGoOn;
      }
      case RegexOp::kGroupEnd: {
        const auto group_id = static_cast<std::uint32_t>(state.arg);
        Capture& group = Groups()[group_id];
        stack_.Push(StackEntry::RestoreGroup(group_id, group));
        group.second = at;
        group.matched = true;
        id = Next(id);
        return StepResult::kGoOn;
      }
      case RegexOp::kLineBegin:
        // Only at the start of the attempt or of the look-ahead, and only
        // when nothing precedes it there.
        if (at != begins_[depth_] || previous_available_) return StepResult::kBacktrack;
        id = Next(id);
        return StepResult::kGoOn;
      case RegexOp::kLineEnd:
        if (at != length_) return StepResult::kBacktrack;
        id = Next(id);
        return StepResult::kGoOn;
      case RegexOp::kWordBoundary: {
        const bool left = (at != begins_[depth_] || previous_available_) && IsWord(at - 1);
        const bool right = at != length_ && IsWord(at);
        if ((left != right) == state.negated) return StepResult::kBacktrack;
        id = Next(id);
        return StepResult::kGoOn;
      }
      case RegexOp::kLookahead:
        EnterLookahead(id, at);
        id = static_cast<std::uint32_t>(state.alt);
        return StepResult::kGoOn;
      case RegexOp::kBackref:
        return GoOnIf(StepBackref(state, id, at));
      case RegexOp::kAccept:
        if (depth_ == 0) return StepResult::kMatched;
        return GoOnIf(LeaveLookahead(id, at));
      case RegexOp::kJoin:
        id = Next(id);
        return StepResult::kGoOn;
    }
    return StepResult::kBacktrack;
  }

  // A repeat whose body is more than one character: it always goes on, into
  // its body or past it.
  void StepRepeat(std::uint32_t& id, std::size_t& at) {
    const RegexState& state = State(id);
    if (state.lazy) {
      // Leave first, pass once more when that fails.
      stack_.Push(StackEntry::Resume(EntryKind::kLazyMore, id, at));
      id = Next(id);
      return;
    }
    const std::uint8_t pass = NextPass(id, at);
    if (pass != 0) {
      RepeatCount& count = repeats_[id];
      stack_.Push(StackEntry::RepeatExit(id, at, count));
      count = RepeatCount{at, pass};
      id = static_cast<std::uint32_t>(state.alt);
    } else {
      id = Next(id);
    }
  }

  // A repeat of one character: every pass consumes one, so the walk through
  // the run is known at once. Greedy leaves after the longest run first,
  // then one character earlier each time it backtracks; lazy leaves at once,
  // then one character later each time. The repeat's count is what the pass
  // before the exit left, as when walking pass by pass.
  void StartRun(std::uint32_t& id, std::size_t& at) {
    const RegexState& state = State(id);
    const RepeatCount saved = repeats_[id];
    if (state.lazy) {
      stack_.Push(StackEntry::RestoreRepeat(id, saved));
      stack_.Push(StackEntry::Run(EntryKind::kLazyRun, id, at, at, 0));
      id = Next(id);
      return;
    }
    const std::uint8_t pass = NextPass(id, at);
    const std::int32_t set = State(static_cast<std::uint32_t>(state.alt)).arg;
    std::size_t end = at;
    if (pass != 0) {
      while (end < length_ && InSet(set, end)) ++end;
      Count(end - at);
      end = LastUsefulExit(id, at, end);
    }
    if (end == at) {
      // Only the exit at the start is left, with the count as it was.
      id = Next(id);
      return;
    }
    stack_.Push(StackEntry::RepeatExit(id, at, saved));
    stack_.Push(StackEntry::Run(EntryKind::kGreedyRun, id, at, end, pass));
    SetRunCount(id, at, end, pass);
    id = Next(id);
    at = end;
  }

  // The last exit from `start` up to `end` after which the walk can go on:
  // when the repeat is followed by one character, an exit before a byte
  // that it refuses fails at the next step, so it is passed over. `start`
  // when none after it is left.
  std::size_t LastUsefulExit(std::uint32_t id, std::size_t start, std::size_t end) const {
    const RegexState& next = State(Next(id));
    if (next.op != RegexOp::kCharSet) return end;
    while (end > start && (end == length_ || !InSet(next.arg, end))) --end;
    return end;
  }

  bool StepBackref(const RegexState& state, std::uint32_t& id, std::size_t& at) {
    const Capture& group = Groups()[static_cast<std::size_t>(state.arg)];
    if (!group.matched || group.second < group.first) return false;
    const std::size_t size = group.second - group.first;
    if (length_ - at < size) return false;
    Count(size);
    if (size != 0 && std::memcmp(text_ + group.first, text_ + at, size) != 0) return false;
    at += size;
    id = Next(id);
    return true;
  }

  // The look-ahead's inner search starts with a copy of the groups and its
  // own start position, above a frame entry that ends it. Each group copied
  // counts as a step.
  void EnterLookahead(std::uint32_t id, std::size_t at) {
    Count(program_.groups);
    stack_.Push(StackEntry::Resume(EntryKind::kLookahead, id, at));
    ++depth_;
    if (contexts_.size() == depth_) {
      if (!stack_.SetBesideBytes((depth_ + 1) * program_.groups * sizeof(Capture))) {
        throw GiveUp();
      }
      contexts_.emplace_back();
      begins_.push_back(0);
    }
    contexts_[depth_] = contexts_[depth_ - 1];
    begins_[depth_] = at;
  }

  // The inner search matched: its choices are dropped (a look-ahead matches
  // once), the repeats restored as its unwinding would, the groups it
  // matched kept in the outer ones whatever happens later, and the outer
  // walk goes on after the look-ahead unless it was negated.
  bool LeaveLookahead(std::uint32_t& id, std::size_t& at) {
    for (;;) {
      const StackEntry entry = stack_.Top();
      stack_.Pop();
      if (entry.kind() == EntryKind::kLookahead) {
        id = entry.state();
        at = entry.at();
        break;
      }
      if (entry.kind() == EntryKind::kRepeatExit || entry.kind() == EntryKind::kRestoreRepeat) {
        repeats_[entry.state()] = entry.saved_count();
      }
    }
    KeepMatchedGroups();
    const RegexState& look = State(id);
    if (look.negated) return false;
    id = Next(id);
    return true;
  }

  void KeepMatchedGroups() {
    const std::vector<Capture>& inner = contexts_[depth_];
    std::vector<Capture>& outer = contexts_[depth_ - 1];
    for (std::size_t group = 0; group < inner.size(); ++group) {
      if (inner[group].matched) outer[group] = inner[group];
    }
    --depth_;
    if (depth_ == 0) leaked_ = true;
  }

  // Undoes the last steps up to the latest pending choice and takes it:
  // true with its state and position; false when no choice is left.
  bool Backtrack(std::uint32_t& id, std::size_t& at) {
    while (!stack_.empty()) {
      StackEntry& entry = stack_.Top();
      switch (entry.kind()) {
        case EntryKind::kChoice:
          id = entry.state();
          at = entry.at();
          stack_.Pop();
          return true;
        case EntryKind::kRepeatExit:
          repeats_[entry.state()] = entry.saved_count();
          id = Next(entry.state());
          at = entry.at();
          stack_.Pop();
          return true;
        case EntryKind::kLazyMore: {
          const std::uint32_t repeat = entry.state();
          at = entry.at();
          stack_.Pop();
          const std::uint8_t pass = NextPass(repeat, at);
          if (pass == 0) break;
          RepeatCount& count = repeats_[repeat];
          stack_.Push(StackEntry::RestoreRepeat(repeat, count));
          count = RepeatCount{at, pass};
          id = static_cast<std::uint32_t>(State(repeat).alt);
          return true;
        }
        case EntryKind::kRestoreRepeat:
          repeats_[entry.state()] = entry.saved_count();
          stack_.Pop();
          break;
        case EntryKind::kRestoreStart:
          Groups()[entry.group()].first = entry.saved_start();
          stack_.Pop();
          break;
        case EntryKind::kRestoreGroup:
          Groups()[entry.group()] = entry.saved_group();
          stack_.Pop();
          break;
        case EntryKind::kGreedyRun:
          entry.set_run_exit(
              LastUsefulExit(entry.state(), entry.run_start(), entry.run_exit() - 1));
          if (entry.run_exit() > entry.run_start()) {
            SetRunCount(entry.state(), entry.run_start(), entry.run_exit(), entry.run_pass());
            id = Next(entry.state());
            at = entry.run_exit();
            return true;
          }
          stack_.Pop();
          break;
        case EntryKind::kLazyRun:
          if (ExtendLazyRun(entry)) {
            id = Next(entry.state());
            at = entry.run_exit();
            return true;
          }
          stack_.Pop();
          break;
        case EntryKind::kLookahead: {
          // The inner search failed.
          const std::uint32_t look = entry.state();
          at = entry.at();
          stack_.Pop();
          --depth_;
          if (State(look).negated) {
            id = Next(look);
            return true;
          }
          break;
        }
      }
    }
    return false;
  }

  // One more character for a lazy run; false when the next one is not in
  // its set or the repeat may not pass again at the run's start.
  bool ExtendLazyRun(StackEntry& entry) {
    Count(1);
    const std::uint32_t repeat = entry.state();
    const std::size_t start = entry.run_start();
    const std::size_t exit = entry.run_exit();
    if (exit == start) {
      entry.set_run_pass(NextPass(repeat, start));
      if (entry.run_pass() == 0) return false;
    }
    const std::int32_t set = State(static_cast<std::uint32_t>(State(repeat).alt)).arg;
    if (exit == length_ || !InSet(set, exit)) return false;
    entry.set_run_exit(exit + 1);
    SetRunCount(repeat, start, exit + 1, entry.run_pass());
    return true;
  }

  const StandardRegex& regex_;
  const RegexProgram& program_;
  const std::vector<RegexState>& states_;
  const unsigned char* text_;
  std::size_t length_;
  BacktrackStack stack_;
  std::uint64_t max_steps_;
  bool every_start_;
  std::uint64_t& steps_;
  std::vector<RepeatCount> repeats_;
  // The groups of the attempt and of each look-ahead being searched, and
  // where each of those started.
  std::vector<std::vector<Capture>> contexts_;
  std::vector<std::size_t> begins_;
  std::size_t depth_ = 0;
  bool previous_available_ = false;
  bool leaked_ = false;
};

RegexSearchResult StandardRegex::Search(const char* first, const char* last,
                                        const RegexSearchLimits& limits) const {
  return Search(first, last, limits, RegexStarts::kPossible);
}

RegexSearchResult StandardRegex::Search(const char* first, const char* last,
                                        const RegexSearchLimits& limits, RegexStarts starts,
                                        std::uint64_t* steps) const {
  std::uint64_t taken = 0;
  RegexSearchResult result = RegexSearchResult::kNotFound;
  if (starts == RegexStarts::kEvery || Contains(first, last, literal_)) {
    result = RegexSearchResult::kGaveUp;
    try {
      RegexMatcher matcher(*this, first, static_cast<std::size_t>(last - first), limits, starts,
                           taken);
      result = matcher.Search() ? RegexSearchResult::kFound : RegexSearchResult::kNotFound;
    } catch (const GiveUp&) {
    }
  }
  if (steps != nullptr) *steps = taken;
  return result;
}

}  // namespace internal
}  // namespace TypesDll
