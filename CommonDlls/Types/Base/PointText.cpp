#include "Types/Base/PointText.h"

#include <cstdint>
#include <locale>
#include <sstream>

#include "Types/Base/internal/NumberScan.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/TextStreams.h"
#include "Types/Base/internal/ValueTexts.h"

namespace TypesDll {
namespace Convert {
namespace {

using internal::DoubleOfBits;
using ::TypesDll::internal::OrOnExceptionInMemory;

// The accurate form: three 64-bit fields, with optional white space between.
bool ScanBits(const char* cursor, Point_base& point) {
  std::uint64_t bits[3];
  for (int i = 0; i < 3; ++i) {
    if (i > 0) internal::SkipSpace(cursor);
    if (!internal::ScanUInt64(cursor, bits[i])) return false;
  }
  point.x = DoubleOfBits(bits[0]);
  point.y = DoubleOfBits(bits[1]);
  point.z = DoubleOfBits(bits[2]);
  return true;
}

// The older plain form: three doubles, each but the last followed directly by
// ";".
bool ScanPlain(const char* cursor, Point_base& point) {
  double values[3];
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (*cursor != ';') return false;
      ++cursor;
    }
    if (!internal::ScanDouble(cursor, values[i])) return false;
  }
  point.x = values[0];
  point.y = values[1];
  point.z = values[2];
  return true;
}

}  // namespace

Point_base StringToPoint(const std::string& text, bool* ok) {
  Point_base point;
  bool complete = false;
  // A text the stream cannot take in for want of memory is read as nothing.
  OrOnExceptionInMemory([&] {
    TypesDll::internal::InTextStream in(text);
    in.imbue(std::locale::classic());
    double value = 0.0;
    char separator = 0;
    // A failed extraction may store a clamped value; only values read in
    // full reach the point.
    if (in >> value) {
      point.x = value;
      if (in >> separator >> value) {
        point.y = value;
        if (in >> separator >> value) {
          point.z = value;
          complete = true;
        }
      }
    }
  });
  if (ok != nullptr) *ok = complete;
  return point;
}

Point_base AccurateStringToPoint(const std::string& text, bool* ok) {
  Point_base point;
  const bool read = ScanBits(text.c_str(), point) || ScanPlain(text.c_str(), point);
  if (ok != nullptr) *ok = read;
  return point;
}

namespace internal {

std::string PlainPointText(const Point_base& point) {
  return PlainDoubleText(point.x) + ";" + PlainDoubleText(point.y) + ";" + PlainDoubleText(point.z);
}

std::string AccuratePointText(const Point_base& point) {
  return AccurateDoubleText(point.x) + " " + AccurateDoubleText(point.y) + " " +
         AccurateDoubleText(point.z);
}

}  // namespace internal

std::string PointToString(const Point_base& point) {
  return OrOnExceptionInMemory(std::string(), [&point] { return internal::PlainPointText(point); });
}

std::string PointToAccurateString(const Point_base& point) {
  return OrOnExceptionInMemory(std::string(),
                               [&point] { return internal::AccuratePointText(point); });
}

}  // namespace Convert
}  // namespace TypesDll
