#include "Wrenlib/Stream/RecorderKeywords.h"

namespace {

// Index = position. Never reorder or remove an entry: stored histories rely
// on every index.
const char* const kRecorderKeywords[] = {"c",  "br",   "a",  "t",  "s",  "w",  "b",  "f",
                                         "ti", "cdat", "id", "BX", "BY", "TX", "TY", "CX",
                                         "CY", "CZ",   "SH", "FD", "T",  "P",  "C"};
static_assert(sizeof kRecorderKeywords / sizeof kRecorderKeywords[0] == 23,
              "the recorder table holds 23 keywords");
static_assert(RecorderKeywords::kRecord == 22, "the last index names the last keyword");

}  // namespace

void RecorderKeywords::Init() const { Insert(kRecorderKeywords); }

const char* RecorderKeywords::Key(Index index) { return kRecorderKeywords[index]; }

namespace Wrenlib {
namespace TML {

const RecorderKeywords& CommandHistoryKeywords() {
  static const RecorderKeywords table;
  return table;
}

namespace {
// Built when the library loads, empty until its first look-up.
[[maybe_unused]] const bool recorder_table_built_at_load = (CommandHistoryKeywords(), true);
}  // namespace

}  // namespace TML
}  // namespace Wrenlib
