// The keyword table of the command-history records: one command of the
// recorder (its argument lines, flags, location and time, a selection's
// element numbers, a check item's element and saved text) and the whole
// history file. 23 keywords, "c" (0) to "C" (22); the indices are fixed, so
// histories written by any version read back the same.
//
// One table object exists, built when the library loads and filled on its
// first look-up. Threads and failure: see Types/Elements/KeywordTable.h.
#ifndef WRENLIB_STREAM_RECORDERKEYWORDS_H_
#define WRENLIB_STREAM_RECORDERKEYWORDS_H_

#include "Types/Elements/KeywordTable.h"
#include "Wrenlib/WrenlibExport.h"

class WRENLIB_API RecorderKeywords : public Wrenlib::TML::KeywordsA {
 public:
  // The indices the readers dispatch on: the keyword's position.
  enum Index : int {
    kArgument = 0,       // "c"
    kBreak = 1,          // "br"
    kActive = 2,         // "a"
    kType = 3,           // "t"
    kSelected = 4,       // "s"
    kFileID = 5,         // "w"
    kBuildingID = 6,     // "b"
    kFloorID = 7,        // "f"
    kTime = 8,           // "ti"
    kCheckData = 9,      // "cdat"
    kElementID = 10,     // "id"
    kBx = 11,            // "BX"
    kBy = 12,            // "BY"
    kTx = 13,            // "TX"
    kTy = 14,            // "TY"
    kCursorX = 15,       // "CX"
    kCursorY = 16,       // "CY"
    kCursorZ = 17,       // "CZ"
    kShiftDown = 18,     // "SH"
    kFixDirection = 19,  // "FD"
    kRecordType = 20,    // "T"
    kText = 21,          // "P"
    kRecord = 22         // "C"
  };

  void Init() const override;
  // The keyword at `index` (one of Index).
  static const char* Key(Index index);
};

namespace Wrenlib {
namespace TML {
// The one object of the table, which every command-history reader uses.
WRENLIB_API const RecorderKeywords& CommandHistoryKeywords();
}  // namespace TML
}  // namespace Wrenlib

#endif  // WRENLIB_STREAM_RECORDERKEYWORDS_H_
