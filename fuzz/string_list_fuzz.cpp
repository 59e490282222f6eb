// Fuzzes the reading of a separated list ("dll;exe;") into a set, with the
// separator ";".
//
// Input: see WideInput.h.
//
// Invariants: a set that held an entry before holds only the text's pieces
// afterwards; an empty text gives no entry; no entry holds the separator;
// the entries are exactly the pieces a plain split at every separator gives,
// empty ones included.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "FuzzCheck.h"
#include "Types/Base/StringList.h"
#include "WideInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = DecodeWideInput(data, size);
  // A stale entry holding the separator, which no piece can hold.
  std::set<std::wstring> set = {L"stale;"};
  TypesDll::String::List(L';').ParseStringlist(set, text);

  std::set<std::wstring> pieces;
  if (!text.empty()) {
    std::wstring piece;
    for (wchar_t unit : text) {
      if (unit == L';') {
        pieces.insert(piece);
        piece.clear();
      } else {
        piece.push_back(unit);
      }
    }
    pieces.insert(piece);
  }
  for (const std::wstring& entry : set) {
    Check(entry.find(L';') == std::wstring::npos, "an entry holds the separator");
  }
  Check(set == pieces, "the entries are not the text's pieces");
  return 0;
}
