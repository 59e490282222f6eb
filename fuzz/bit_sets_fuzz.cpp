// Feeds any text to the readers of both bit sets. Invariants: the flag set's
// reader never throws, holds no more bytes than the text has fields, and its
// text reads back to the same bytes; the kind set's reader throws only its
// two documented errors and then leaves the set as it was, and on success its
// text reads back to the same set.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "Wrenlib/API/DynamicFlag.h"
#include "Wrenlib/API/ElemTipusaBitenkent2.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void CheckFlags(const std::string& text) {
  Wrenlib::DynamicFlag flags;
  flags.SetBit(5, true);
  flags.fromString(text);
  const std::string written = flags.toString();
  Wrenlib::DynamicFlag back;
  back.fromString(written);
  Check(back.toString() == written, "flag set text reads back");
  Check(written.size() <= text.size() * 4 + 1, "flag set no larger than its text");
}

void CheckKinds(const std::string& text) {
  Wrenlib::ElemTipusaBitenkent2 kinds;
  kinds.SetBit(77, true);
  const Wrenlib::ElemTipusaBitenkent2 before = kinds;
  try {
    kinds.fromString(text);
  } catch (const std::invalid_argument&) {
    Check(kinds == before, "kind set unchanged on a bad text");
    return;
  } catch (const std::out_of_range&) {
    Check(kinds == before, "kind set unchanged on a number out of range");
    return;
  }
  const std::string written = kinds.toString();
  Check(written.size() == 512, "kind set text has 512 characters");
  Wrenlib::ElemTipusaBitenkent2 back;
  back.fromString(written);
  Check(back == kinds, "kind set text reads back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckFlags(text);
  CheckKinds(text);
  return 0;
}
