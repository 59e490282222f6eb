// Feeds any text to the number, point and time text readers. Invariants:
// nothing crashes, and wherever a writer and a reader form a pair, writing a
// value and reading the text back gives the same value (bit for bit for the
// accurate forms, the same text again for the six-digit plain forms).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Types/Base/Geometry.h"
#include "Types/Base/NumberText.h"
#include "Types/Base/PointText.h"
#include "Types/Base/TimeText.h"

namespace {

using namespace TypesDll::Convert;
using TypesDll::Point_base;

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

std::uint64_t Bits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

bool Finite(const Point_base& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

void CheckDouble(double value) {
  bool ok = false;
  const double back = AccurateStringToDouble(DoubleToAccurateString(value), &ok);
  Check(ok && Bits(back) == Bits(value), "accurate double round trip");

  const boost::optional<double> optional = DoubleToOptional(value);
  Check(optional.has_value() == !std::isnan(value), "optional of not-a-number");
  if (optional) Check(Bits(OptionalToDouble(optional)) == Bits(value), "optional round trip");

  if (std::isfinite(value)) {
    const std::string text = DoubleToString(value);
    const double read = StringToDouble(text, &ok);
    Check(ok, "plain double reads back");
    Check(DoubleToString(read) == text, "plain double text is stable");
  }
}

void CheckPoint(const Point_base& point) {
  bool ok = false;
  const Point_base back = AccurateStringToPoint(PointToAccurateString(point), &ok);
  Check(ok && Bits(back.x) == Bits(point.x) && Bits(back.y) == Bits(point.y) &&
            Bits(back.z) == Bits(point.z),
        "accurate point round trip");
  if (Finite(point)) {
    const std::string text = PointToString(point);
    const Point_base read = StringToPoint(text, &ok);
    Check(ok, "plain point reads back");
    Check(PointToString(read) == text, "plain point text is stable");
  }
}

void CheckInt(int value) {
  bool ok = false;
  Check(StringToInt(IntToString(value), &ok) == value && ok, "decimal int round trip");
  // Hexadecimal text of a negative int is its two's complement, beyond the
  // int range of the reader; only the others come back.
  if (value >= 0) {
    Check(HexStringToInt(IntToHexString(value), &ok) == value && ok, "hex int round trip");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  bool ok = false;

  StringToBool(text, &ok);
  StringToInt64(text, &ok);
  StringToUInt(text, &ok);
  CheckInt(StringToInt(text, &ok));
  CheckInt(HexStringToInt(text, &ok));
  CheckDouble(StringToDouble(text, &ok));
  CheckDouble(AccurateStringToDouble(text, &ok));

  const Point_base plain = StringToPoint(text, &ok);
  CheckPoint(plain);
  const Point_base accurate = AccurateStringToPoint(text, &ok);
  CheckPoint(accurate);
  CheckDouble(accurate.x);
  CheckDouble(accurate.y);
  CheckDouble(accurate.z);

  // The first bytes as raw values: any bit pattern, any time.
  if (size >= sizeof(double)) {
    double raw;
    std::memcpy(&raw, data, sizeof raw);
    CheckDouble(raw);
    std::int64_t seconds;
    std::memcpy(&seconds, data, sizeof seconds);
    const std::string time = TimeToString(seconds);
    Check(time.empty() || time.size() >= 19, "time text has its fields");
    TimeToWString(seconds);
  }
  if (size >= sizeof(int)) {
    int raw;
    std::memcpy(&raw, data, sizeof raw);
    CheckInt(raw);
  }
  return 0;
}
